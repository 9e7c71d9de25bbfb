// The start-up rehearsal of a capture: in memory only, for any screen size.
#include "pipeline/capture_rehearsal.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>

#include "tests/pipeline/pipeline_test_support.h"

namespace {

struct ScreenSize {
  const char* name;
  int32_t width;
  int32_t height;
};

class RehearsalTest : public WithRecognizer<::testing::TestWithParam<ScreenSize>> {};

TEST_P(RehearsalTest, WritesNoFileAndLeavesNothingOpen) {
  const std::size_t descriptors = OpenDescriptorCount();
  // The lens of a 1920 x 1080 screen at 2x; on smaller screens it lies partly or wholly off.
  RehearseCapture(recognizer, GetParam().width, GetParam().height,
                  {{0, 540, 960, 810}, {720, 472, 1200, 607}, {0, 500, 960, 1080}});
  // Only the data link is in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.folder),
                          std::filesystem::directory_iterator{}),
            1);
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

// The first capture finds the engine used on a region's layout and lines only if the rehearsal
// read its drawn lines, also when our window stands over the screen's middle, as at start.
class RehearsalReadingTest : public WithRecognizer<> {};

TEST_F(RehearsalReadingTest, ReadsItsLinesFromTheRegionWhereverTheWindowStands) {
  // NOTE: the image library's built-in font comes from TIFF images; without TIFF support (the
  // Windows build) the rehearsal's page is blank and there is nothing to read.
  const l_int32 severity = setMsgSeverity(L_SEVERITY_NONE);
  L_BMF* font = bmfCreate(nullptr, 8);
  setMsgSeverity(severity);
  if (font == nullptr) GTEST_SKIP() << "the image library has no built-in font";
  bmfDestroy(&font);
  const ScreenRect source{720, 472, 1200, 607};
  const LensArea areas[] = {
      {{0, 540, 960, 810}, source, {}},
      // The window at the top left of the screen, its lower half over the source, as at start.
      {{0, 270, 960, 540}, source, {0, 0, 960, 540}},
  };
  for (const LensArea& area : areas) {
    const std::string text = RehearseCapture(recognizer, 1920, 1080, area);
    EXPECT_NE(text.find("quick brown fox"), std::string::npos) << text;
    EXPECT_NE(text.find("Scrivlume reads the text"), std::string::npos) << text;
  }
}

// An ordinary screen, the smallest one, sizes that are not positive, a screen whose rows do not
// all fit in the frame buffer, and one whose single row does not fit.
INSTANTIATE_TEST_SUITE_P(Sizes, RehearsalTest,
                         ::testing::Values(ScreenSize{"FullHd", 1920, 1080},
                                           ScreenSize{"OnePixel", 1, 1}, ScreenSize{"NoSize", 0, 0},
                                           ScreenSize{"NegativeWidth", -5, 10},
                                           ScreenSize{"NegativeHeight", 10, -5},
                                           ScreenSize{"RowsBeyondTheFrameBuffer", 40000, 1000},
                                           ScreenSize{"RowLongerThanTheFrameBuffer",
                                                      std::numeric_limits<int32_t>::max(), 2}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
