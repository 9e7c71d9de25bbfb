// The start-up rehearsal of a capture: in memory only, for any screen size.
#include "pipeline/warm_up.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <limits>

#include "tests/pipeline/pipeline_test_support.h"

namespace {

struct ScreenSize {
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

// An ordinary screen, the smallest one, sizes that are not positive, a screen whose rows do not
// all fit in the frame buffer, and one whose single row does not fit.
INSTANTIATE_TEST_SUITE_P(Sizes, RehearsalTest,
                         ::testing::Values(ScreenSize{1920, 1080}, ScreenSize{1, 1},
                                           ScreenSize{0, 0}, ScreenSize{-5, 10}, ScreenSize{10, -5},
                                           ScreenSize{40000, 1000},
                                           ScreenSize{std::numeric_limits<int32_t>::max(), 2}));

}  // namespace
