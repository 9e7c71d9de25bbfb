// The lens area in the photograph's pixels: every rectangle shifted by the photographed monitor's
// corner, and a source that is not wholly on the photograph left out.
#include "app/lens_area.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The rectangle as "{left, top, right, bottom}".
std::string Text(const ScreenRect& r) {
  char text[64];
  std::snprintf(text, sizeof text, "{%d, %d, %d, %d}", r.left, r.top, r.right, r.bottom);
  return text;
}

struct ShiftCase {
  const char* name;
  int32_t left, top, width, rows;  // the photograph: the monitor's corner and size
  ScreenRect source;               // on the screen
  ScreenRect expectedSource;       // in the photograph; empty when left out
};

TEST(LensAreaTest, ShiftedIntoThePhotographAndTheSourceKeptOnlyWhenWhollyOnIt) {
  const ScreenRect lens{0, 20, 960, 290};
  const ScreenRect window{0, 0, 960, 540};
  const ShiftCase cases[] = {
      {"primary, source in the middle",
       0,
       0,
       1920,
       1080,
       {700, 400, 1180, 535},
       {700, 400, 1180, 535}},
      {"primary, source at its bottom-right corner",
       0,
       0,
       1920,
       1080,
       {1440, 945, 1920, 1080},
       {1440, 945, 1920, 1080}},
      {"source on the monitor right of the primary", 0, 0, 1920, 1080, {2000, 400, 2480, 535}, {}},
      {"source reaching over the primary's right edge",
       0,
       0,
       1920,
       1080,
       {1900, 400, 2380, 535},
       {}},
      {"photograph of a monitor left of the primary",
       -1280,
       0,
       1280,
       1024,
       {-1000, 100, -520, 235},
       {280, 100, 760, 235}},
      {"photograph of a monitor above the primary",
       0,
       -900,
       1600,
       900,
       {100, -300, 580, -165},
       {100, 600, 580, 735}},
      {"unknown source", 0, 0, 1920, 1080, {}, {}},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedFrame frame;
    frame.left = c.left;
    frame.top = c.top;
    frame.width = c.width;
    frame.rows = c.rows;
    const LensArea shifted = InPhotograph({lens, c.source, window}, frame);
    EXPECT_EQ(Text(shifted.source), Text(c.expectedSource));
    EXPECT_EQ(Text(shifted.shown), Text({lens.left - c.left, lens.top - c.top, lens.right - c.left,
                                         lens.bottom - c.top}));
    EXPECT_EQ(Text(shifted.ownWindow), Text({window.left - c.left, window.top - c.top,
                                             window.right - c.left, window.bottom - c.top}));
  }
}

}  // namespace
