// Which part of the photograph the engine reads for a lens area: the geometry alone, as a table.
#include "pipeline/reading_region.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
// A lens of 960 x 270 at 2x: its source is 480 x 135.
constexpr ScreenRect kShown{0, 0, 960, 270};

struct RegionCase {
  const char* name;
  ScreenRect source;
  ScreenRect window;
  bool fromPhotograph;
  ScreenRect region;   // when read from the photograph
  ScreenRect blanked;  // in the region's pixels
  bool cut[4];         // left, top, right, bottom
};

// The rectangle as "{left, top, right, bottom}", so that a difference shows all four.
std::string Text(const ScreenRect& r) {
  char text[64];
  std::snprintf(text, sizeof text, "{%d, %d, %d, %d}", r.left, r.top, r.right, r.bottom);
  return text;
}

TEST(ReadingRegionTest, RegionBlankedPartAndCutSidesForEachLayout) {
  const ScreenRect noWindow{};
  const RegionCase cases[] = {
      {"middle of the screen",
       {700, 400, 1180, 535},
       noWindow,
       true,
       {604, 384, 1276, 551},
       {},
       {false, false, false, false}},
      {"top-left screen corner: nothing beyond the edges, so nothing is cut",
       {0, 0, 480, 135},
       noWindow,
       true,
       {0, 0, 576, 151},
       {},
       {false, false, false, false}},
      {"bottom-right screen corner",
       {1440, 945, 1920, 1080},
       noWindow,
       true,
       {1344, 929, 1920, 1080},
       {},
       {false, false, false, false}},
      {"our window ending 60 px left of the source: only its part of the strip is blanked",
       {700, 400, 1180, 535},
       {0, 300, 640, 700},
       true,
       {604, 384, 1276, 551},
       {0, 0, 36, 167},
       {false, false, false, false}},
      {"our window beside the upper half of the left strip",
       {700, 400, 1180, 535},
       {0, 0, 680, 467},
       true,
       {604, 384, 1276, 551},
       {0, 0, 76, 83},
       {false, false, false, false}},
      {"our window just right of the source",
       {700, 400, 1180, 535},
       {1184, 0, 1920, 1080},
       true,
       {604, 384, 1276, 551},
       {580, 0, 672, 167},
       {false, false, false, false}},
      {"our window 6 px above the source",
       {700, 400, 1180, 535},
       {500, 0, 1400, 394},
       true,
       {604, 384, 1276, 551},
       {0, 0, 672, 10},
       {false, false, false, false}},
      {"our window over the source: the cut-out, cut wherever the page goes on",
       {700, 400, 1180, 535},
       {1000, 500, 1920, 1080},
       false,
       {},
       {},
       {true, true, true, true}},
      {"our window over a source in the top-left corner",
       {0, 0, 480, 135},
       {0, 0, 960, 540},
       false,
       {},
       {},
       {false, false, true, true}},
      {"source reaching past the photograph (on another monitor)",
       {1700, 400, 2180, 535},
       noWindow,
       false,
       {},
       {},
       {true, true, false, true}},
  };
  for (const RegionCase& c : cases) {
    const ReadingRegion r = ChooseReadingRegion({kShown, c.source, c.window}, kWidth, kHeight,
                                                kShown.right, kShown.bottom);
    SCOPED_TRACE(c.name);
    ASSERT_EQ(r.fromPhotograph, c.fromPhotograph);
    const bool cut[4] = {r.cutLeft, r.cutTop, r.cutRight, r.cutBottom};
    for (int side = 0; side < 4; ++side) EXPECT_EQ(cut[side], c.cut[side]) << "side " << side;
    if (!c.fromPhotograph) {
      EXPECT_EQ(Text(r.visible), Text({0, 0, kShown.right, kShown.bottom}));
      EXPECT_EQ(Text(r.hidden), Text({}));
      continue;
    }
    EXPECT_EQ(Text(r.region), Text(c.region));
    EXPECT_EQ(Text(r.blanked), Text(c.blanked));
    // At 2x the engine's image is the region doubled; the source sits where it sat in it.
    EXPECT_EQ(Text(r.hidden), Text({2 * c.blanked.left, 2 * c.blanked.top, 2 * c.blanked.right,
                                    2 * c.blanked.bottom}));
    EXPECT_EQ(Text(r.visible),
              Text({2 * (c.source.left - c.region.left), 2 * (c.source.top - c.region.top),
                    2 * (c.source.right - c.region.left), 2 * (c.source.bottom - c.region.top)}));
  }
}

// An unknown source leaves the cut-out as it is, with nothing cut, wherever our window stands.
TEST(ReadingRegionTest, UnknownSourceReadsTheCutOutUncut) {
  for (const ScreenRect& window : {ScreenRect{}, ScreenRect{0, 0, 960, 540}}) {
    const ReadingRegion r = ChooseReadingRegion({kShown, {}, window}, kWidth, kHeight, 960, 270);
    EXPECT_FALSE(r.fromPhotograph);
    EXPECT_FALSE(r.cutLeft || r.cutTop || r.cutRight || r.cutBottom);
    EXPECT_EQ(Text(r.visible), Text({0, 0, 960, 270}));
  }
}

}  // namespace
