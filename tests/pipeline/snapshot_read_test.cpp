// Reading the snapshot back: the rows a reading needs, the image library for anything else, and
// the rows that tie the two together.
#include "pipeline/snapshot_read.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "pipeline/holders.h"
#include "pipeline/reading_region.h"
#include "pipeline/snapshot_png.h"
#include "tests/pipeline/pipeline_test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kWidth = 37;
constexpr int32_t kHeight = 29;

// Writes a frame whose every pixel differs from its neighbours as "out.png", as a capture does.
void WritePatternedSnapshot() {
  std::vector<unsigned char> frame(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<unsigned char>(i * 7 + 3);
  ASSERT_TRUE(WriteSnapshotPng("out.png", kWidth, kHeight, frame.data(), frame.size()).ok());
}

// True when every pixel of `row` in `pix` is 0.
bool RowIsBlank(PIX* pix, int32_t row) {
  const l_uint32* line = pixGetData(pix) + static_cast<std::size_t>(pixGetWpl(pix)) * row;
  for (int32_t x = 0; x < pixGetWidth(pix); ++x) {
    if (line[x] != 0) return false;
  }
  return true;
}

// True when `row` holds the same pixels in both images.
bool RowsEqual(PIX* a, PIX* b, int32_t row) {
  const l_uint32* lineA = pixGetData(a) + static_cast<std::size_t>(pixGetWpl(a)) * row;
  const l_uint32* lineB = pixGetData(b) + static_cast<std::size_t>(pixGetWpl(b)) * row;
  return std::equal(lineA, lineA + pixGetWidth(a), lineB);
}

// The span asked for and the rows that must come back as the photograph's.
struct SpanCase {
  const char* name;
  RowSpan asked;
  int32_t firstKept;
  int32_t lastKept;
};

class SnapshotReadTest : public testing::Test {
 protected:
  ScopedWorkingFolder folder{false};
};

TEST_F(SnapshotReadTest, RowsAskedForAreThePhotographsAndAllOthersBlack) {
  WritePatternedSnapshot();
  const PixHolder whole(pixRead("out.png"));
  ASSERT_NE(whole.get(), nullptr);
  const std::string bytes = ReadFileBytes("out.png");
  const SpanCase cases[] = {
      {"all", {0, kHeight}, 0, kHeight},
      {"middle", {10, 20}, 10, 20},
      {"top", {0, 5}, 0, 5},
      {"bottom", {kHeight - 3, kHeight}, kHeight - 3, kHeight},
      {"past the bottom", {kHeight - 3, kHeight + 40}, kHeight - 3, kHeight},
      {"below the photograph", {kHeight + 5, kHeight + 10}, 0, 0},
      {"none", {0, 0}, 0, 0},
      {"upside down", {20, 10}, 0, 0},
      {"huge", {0, std::numeric_limits<int32_t>::max()}, 0, kHeight},
  };
  for (const SpanCase& c : cases) {
    const PixHolder fromFile(ReadSnapshotRows("out.png", c.asked));
    const PixHolder fromMemory(ReadSnapshotRowsFromMemory(
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), c.asked));
    for (PIX* read : {fromFile.get(), fromMemory.get()}) {
      ASSERT_NE(read, nullptr) << c.name;
      ASSERT_EQ(pixGetWidth(read), kWidth) << c.name;
      ASSERT_EQ(pixGetHeight(read), kHeight) << c.name;
      EXPECT_EQ(pixGetDepth(read), 32) << c.name;
      EXPECT_EQ(pixGetSpp(read), 4) << c.name;
      for (int32_t y = 0; y < kHeight; ++y) {
        if (y >= c.firstKept && y < c.lastKept) {
          EXPECT_TRUE(RowsEqual(read, whole.get(), y)) << c.name << ", row " << y;
        } else {
          EXPECT_TRUE(RowIsBlank(read, y)) << c.name << ", row " << y;
        }
      }
    }
  }
}

// A file the snapshot writer did not make is read whole, as the image library reads it.
TEST_F(SnapshotReadTest, OtherImagesAreReadWholeByTheImageLibrary) {
  WritePatternedSnapshot();
  const PixHolder rgba(pixRead("out.png"));
  ASSERT_NE(rgba.get(), nullptr);
  const PixHolder rgb(pixRemoveAlpha(rgba.get()));
  const PixHolder gray(pixConvertRGBToLuminance(rgba.get()));
  struct OtherCase {
    const char* name;
    PIX* pix;
    l_int32 format;
  };
  const OtherCase cases[] = {{"RGB PNG", rgb.get(), IFF_PNG},
                             {"gray PNG", gray.get(), IFF_PNG},
                             {"BMP under the PNG's name", rgb.get(), IFF_BMP}};
  for (const OtherCase& c : cases) {
    ASSERT_EQ(pixWrite("out.png", c.pix, c.format), 0) << c.name;
    const PixHolder expected(pixRead("out.png"));
    const PixHolder read(ReadSnapshotRows("out.png", {3, 4}));
    ASSERT_NE(read.get(), nullptr) << c.name;
    l_int32 same = 0;
    pixEqual(read.get(), expected.get(), &same);
    EXPECT_TRUE(same) << c.name;
  }
}

// A missing file, one that ends within the rows asked for, and a damaged one give no image.
TEST_F(SnapshotReadTest, MissingOrDamagedFilesGiveNoImage) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadSnapshotRows("out.png", {0, kHeight}), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "") << "the image library says why";

  WritePatternedSnapshot();
  const std::string bytes = ReadFileBytes("out.png");
  // 8 signature bytes, a 25-byte header chunk, the data chunk's 8-byte head, a 2-byte zlib head
  // and a 5-byte stored block head; then one row is a filter byte and 148 pixel bytes.
  const std::size_t firstRow = 8 + 25 + 8 + 2 + 5;
  const std::size_t rowBytes = 1 + kWidth * 4;
  {
    std::ofstream cut("out.png", std::ios::binary | std::ios::trunc);
    cut << bytes.substr(0, firstRow + 10 * rowBytes);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadSnapshotRows("out.png", {5, 12}), nullptr) << "rows 10 and 11 are missing";
  testing::internal::GetCapturedStderr();

  std::string damaged = bytes;
  damaged[firstRow + 3] = static_cast<char>(damaged[firstRow + 3] ^ 0x40);
  // All rows are read, so the data chunk's end is too: the damage shows in its check sum.
  {
    std::ofstream bad("out.png", std::ios::binary | std::ios::trunc);
    bad << damaged;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadSnapshotRows("out.png", {0, kHeight}), nullptr);
  testing::internal::GetCapturedStderr();
}

// Whatever region is chosen for a lens area, and its cut-out, lie within the rows read for it.
TEST(PhotographRowsReadTest, CoverTheCutOutAndEveryRegionChosen) {
  constexpr int32_t kPhotoWidth = 1920;
  constexpr int32_t kPhotoHeight = 1080;
  const ScreenRect window{600, 0, 1560, 600};
  const ScreenRect lens{610, 30, 1550, 300};
  struct AreaCase {
    const char* name;
    LensArea area;
  };
  const AreaCase cases[] = {
      {"source below the window", {lens, {845, 700, 1315, 835}, window}},
      {"source at the top", {lens, {100, 0, 570, 135}, window}},
      {"source at the bottom", {lens, {100, 945, 570, 1080}, window}},
      {"window just above the source", {lens, {845, 600, 1315, 735}, window}},
      {"window just below the source", {lens, {845, 0, 1315, 135}, {600, 135, 1560, 600}}},
      {"source under the window", {lens, {845, 100, 1315, 235}, window}},
      {"zoom 1.5", {lens, {750, 700, 1377, 880}, window}},
      {"zoom 8", {lens, {1000, 700, 1118, 734}, window}},
      {"source unknown", {lens, {}, window}},
      {"no window", {lens, {845, 700, 1315, 835}, {}}},
      {"lens off the photograph", {{-500, -300, -100, -10}, {845, 700, 1315, 835}, window}},
  };
  for (const AreaCase& c : cases) {
    const RowSpan rows = PhotographRowsRead(c.area);
    EXPECT_GE(rows.top, 0) << c.name;
    EXPECT_LE(rows.top, std::max(0, c.area.shown.top)) << c.name;
    EXPECT_GE(rows.bottom, c.area.shown.bottom) << c.name;
    const ReadingRegion reading = ChooseReadingRegion(c.area, kPhotoWidth, kPhotoHeight,
                                                      c.area.shown.right - c.area.shown.left,
                                                      c.area.shown.bottom - c.area.shown.top);
    if (!reading.fromPhotograph) continue;
    EXPECT_LE(rows.top, reading.region.top) << c.name;
    EXPECT_GE(rows.bottom, reading.region.bottom) << c.name;
  }
  const LensArea extreme{{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                         {}};
  const RowSpan rows = PhotographRowsRead(extreme);
  EXPECT_EQ(rows.top, 0);
  EXPECT_EQ(rows.bottom, INT32_MAX);
}

}  // namespace
