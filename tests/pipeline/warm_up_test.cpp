// The start-up rehearsal of the read-back: in memory only, for any screen size.
#include "pipeline/warm_up.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>

#include "tests/pipeline/pipeline_test_support.h"

namespace {

struct ScreenSize {
  int32_t width;
  int32_t height;
};

class ReadBackWarmUpTest : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(ReadBackWarmUpTest, WritesNoFileAndLeavesNothingOpen) {
  const ScopedWorkingFolder folder(false);
  const std::size_t descriptors = OpenDescriptorCount();
  WarmUpReadBack(GetParam().width, GetParam().height);
  EXPECT_TRUE(std::filesystem::is_empty(folder.folder));
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

// An ordinary screen, the smallest one, sizes that are not positive, a screen whose rows do not
// all fit in the frame buffer, and one whose single row does not fit.
INSTANTIATE_TEST_SUITE_P(Sizes, ReadBackWarmUpTest,
                         ::testing::Values(ScreenSize{1920, 1080}, ScreenSize{1, 1},
                                           ScreenSize{0, 0}, ScreenSize{-5, 10}, ScreenSize{10, -5},
                                           ScreenSize{40000, 1000},
                                           ScreenSize{std::numeric_limits<int32_t>::max(), 2}));

}  // namespace
