// X11GrabScreen: exact pixels inside the screen, black outside, both with MIT-SHM and through
// the XGetImage path, and slots that do not disturb each other.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>

#include "platform/gtk/gtk_screen_state.h"
#include "platform/x11/x11_system.h"
#include "tests/x11/x11_test_support.h"

namespace {

// Paints a gradient over the root window, grabs rectangles of it and compares the bytes with what
// the gradient function gives for the same coordinates, so no reference picture is needed. The
// bool parameter runs each test twice, with shared memory allowed and with it refused; SetUp sets
// that switch before the test's first grab. Grabs go into one of two slots, and an X11Image points
// at pixels that the tests read without freeing them.
constexpr int kScreenWidth = 1920;
// The size is fixed here while PaintRootGradient covers whatever size the display reports, so the
// expectations hold only on a 1920 x 1080 screen.
constexpr int kScreenHeight = 1080;

struct GrabCase {
  const char* name;
  int x;
  int y;
  int width;
  int height;
};

// Rectangles in and around the screen, in an order that makes the slot's buffer grow and shrink.
constexpr GrabCase kGrabCases[] = {
    {"inside", 100, 200, 64, 32},
    {"whole screen", 0, 0, kScreenWidth, kScreenHeight},
    {"lens sized", 700, 400, 480, 135},
    {"off left and top", -10, -5, 40, 20},
    {"off right and bottom", 1900, 1070, 40, 20},
    {"larger than the screen", -5, -7, kScreenWidth + 12, kScreenHeight + 9},
    {"entirely right of the screen", kScreenWidth, 10, 30, 30},
    {"entirely above and left", -100, -100, 50, 50},
    {"last pixel", kScreenWidth - 1, kScreenHeight - 1, 1, 1},
};

// Every pixel of `image` against the gradient inside the screen and black (all four bytes 0)
// outside; reports the first mismatch only.
::testing::AssertionResult MatchesScreen(const X11Image& image, const GrabCase& rect) {
  // Rows must be packed without padding. The size check also comes first because the loop below
  // indexes with these very fields.
  if (image.width != rect.width || image.height != rect.height || image.stride != rect.width * 4) {
    return ::testing::AssertionFailure()
           << "image is " << image.width << "x" << image.height << " stride " << image.stride;
  }
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      const int x = rect.x + column;
      const int y = rect.y + row;
      const uint8_t* pixel = image.pixels + static_cast<std::size_t>(row) * image.stride +
                             static_cast<std::size_t>(column) * 4;
      // For "off left and top" (-10, -5), image column 10, row 5 is screen (0, 0); the 10 columns
      // and 5 rows before it must be black.
      const bool onScreen = x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight;
      const uint32_t want = onScreen ? Gradient(x, y) : 0;
      // RgbAt ignores the fourth byte, so it is free inside the screen but must be 0 outside. The
      // gradient is never black, so a pixel left at zero cannot pass as screen content.
      const bool ok =
          onScreen ? RgbAt(pixel) == want : (pixel[0] | pixel[1] | pixel[2] | pixel[3]) == 0;
      if (!ok) {
        return ::testing::AssertionFailure() << "screen (" << x << ", " << y << "): got 0x"
                                             << std::hex << RgbAt(pixel) << ", want 0x" << want;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

class GrabTest : public ::testing::TestWithParam<bool> {
 protected:
  // Painted once and shared by the tests, so a test that covers part of the root has to uncover it
  // again.
  static void SetUpTestSuite() {
    Display* display = X11Display();
    ASSERT_NE(display, nullptr);
    PaintRootGradient(display);
  }
  void SetUp() override {
    ASSERT_NE(X11Display(), nullptr);
    X11SetSharedMemoryAllowed(GetParam());
  }
  // The switch outlives the fixture, so it goes back to true for whatever runs next.
  void TearDown() override { X11SetSharedMemoryAllowed(true); }

  // True when the last grab in `slot` went through a shared segment.
  static bool UsedSharedMemory(X11GrabSlot slot) {
    const X11GrabBuffer& buffer = X11ConnectionState().slots[slot == X11GrabSlot::kCapture ? 0 : 1];
    // A grab succeeds on either path, so the return value cannot reveal a silent fallback; the
    // slot's buffers can.
    return buffer.segmentBytes > 0 && buffer.clientPixels.empty();
  }
};

// One slot serves all the rectangles: 8,192 bytes for the first, 8,294,400 for the whole screen,
// then 259,200 for the lens size. A mismatch is reported and the loop goes on, but a refused grab
// ends the test.
TEST_P(GrabTest, RectanglesInAndAroundTheScreen) {
  for (const GrabCase& rect : kGrabCases) {
    SCOPED_TRACE(rect.name);
    X11Image image{};
    ASSERT_TRUE(X11GrabScreen(X11GrabSlot::kLens, rect.x, rect.y, rect.width, rect.height, &image));
    EXPECT_TRUE(MatchesScreen(image, rect));
    EXPECT_EQ(UsedSharedMemory(X11GrabSlot::kLens), GetParam());
  }
}

// Both grabs come before either comparison: if the slots shared memory, the second grab would
// overwrite the first image, whose gradient colours differ.
TEST_P(GrabTest, SlotsKeepTheirOwnPixels) {
  const GrabCase first{"capture slot", 10, 20, 300, 200};
  const GrabCase second{"lens slot", 1000, 600, 480, 135};
  X11Image captured{};
  X11Image lens{};
  ASSERT_TRUE(
      X11GrabScreen(X11GrabSlot::kCapture, first.x, first.y, first.width, first.height, &captured));
  ASSERT_TRUE(
      X11GrabScreen(X11GrabSlot::kLens, second.x, second.y, second.width, second.height, &lens));
  EXPECT_TRUE(MatchesScreen(captured, first));
  EXPECT_TRUE(MatchesScreen(lens, second));
}

TEST_P(GrabTest, SeesWindowsMappedAfterAnEarlierGrab) {
  Display* display = X11Display();
  const GrabCase rect{"around the window", 50, 60, 20, 10};
  X11Image image{};
  ASSERT_TRUE(
      X11GrabScreen(X11GrabSlot::kCapture, rect.x, rect.y, rect.width, rect.height, &image));
  ASSERT_TRUE(MatchesScreen(image, rect));
  // Covers x 55 to 58 and y 62 to 64; the call returns after the server has processed the mapping,
  // so the next grab can see it.
  const Window window = MapSolidWindow(display, {55, 62, 4, 3, 0xff00ff});
  ASSERT_TRUE(
      X11GrabScreen(X11GrabSlot::kCapture, rect.x, rect.y, rect.width, rect.height, &image));
  // The image already holds its own copy, so the window can go before the checks; the server then
  // repaints the root's gradient there.
  XDestroyWindow(display, window);
  XSync(display, False);
  // Probes the window's first and last pixels, (55, 62) and (58, 64), then the neighbours just
  // below and just right, which must still be gradient.
  EXPECT_EQ(RgbAt(image.pixels + std::size_t{62 - 60} * image.stride + std::size_t{55 - 50} * 4),
            0xff00ffu);
  EXPECT_EQ(RgbAt(image.pixels + std::size_t{64 - 60} * image.stride + std::size_t{58 - 50} * 4),
            0xff00ffu);
  EXPECT_EQ(RgbAt(image.pixels + std::size_t{65 - 60} * image.stride + std::size_t{58 - 50} * 4),
            Gradient(58, 65));
  EXPECT_EQ(RgbAt(image.pixels + std::size_t{62 - 60} * image.stride + std::size_t{59 - 50} * 4),
            Gradient(59, 62));
}

TEST_P(GrabTest, RefusesEmptyRectanglesAndNoOutput) {
  X11Image image{};
  EXPECT_FALSE(X11GrabScreen(X11GrabSlot::kLens, 0, 0, 0, 10, &image));
  EXPECT_FALSE(X11GrabScreen(X11GrabSlot::kLens, 0, 0, 10, -1, &image));
  EXPECT_FALSE(X11GrabScreen(X11GrabSlot::kLens, 0, 0, 10, 10, nullptr));
}

TEST_P(GrabTest, RefusesRowsTooLongForAnIntStride) {
  // The widest row whose length in bytes, 4 a pixel, still fits in an int.
  constexpr int kWidest = std::numeric_limits<int>::max() / 4;
  X11Image image{};
  // 536,870,912 pixels at 4 bytes each make 2,147,483,648, one more than an int holds.
  EXPECT_FALSE(X11GrabScreen(X11GrabSlot::kLens, 0, 0, kWidest + 1, 1, &image));
  EXPECT_FALSE(X11GrabScreen(X11GrabSlot::kLens, 0, 0, std::numeric_limits<int>::max(), 1, &image));
  // Same slot again, to show that the refusals left it usable.
  const GrabCase after{"an ordinary grab afterwards", 100, 200, 64, 32};
  ASSERT_TRUE(
      X11GrabScreen(X11GrabSlot::kLens, after.x, after.y, after.width, after.height, &image));
  EXPECT_TRUE(MatchesScreen(image, after));
}

INSTANTIATE_TEST_SUITE_P(Paths, GrabTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "SharedMemory" : "GetImage");
                         });

}  // namespace
