// Screen metrics and pointer coordinates in physical pixels, whatever GTK's scale. The test is run
// on differently sized and scaled displays; SCRIVLUME_TEST_SCREEN ("WxH", default 1920x1080) and
// GDK_SCALE (default 1) say what to expect.
// NOTE: GoogleTest first: Xlib's None and Bool macros break its headers.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "platform/gtk/gtk_screen.h"
#include "platform/seam.h"
#include "platform/x11/x11_system.h"
#include "tools/xdrive.h"

namespace {

struct Expectation {
  int width = 1920;
  int height = 1080;
  int scale = 1;
};

// What this run's display should look like, from the environment the test command sets.
Expectation Expect() {
  Expectation expected;
  if (const char* screen = std::getenv("SCRIVLUME_TEST_SCREEN")) {
    std::sscanf(screen, "%dx%d", &expected.width, &expected.height);
  }
  if (const char* scale = std::getenv("GDK_SCALE")) expected.scale = std::atoi(scale);
  return expected;
}

TEST(Metrics, ScreenSizeIsPhysical) {
  ASSERT_NE(X11Display(), nullptr);
  const Expectation expected = Expect();
  EXPECT_EQ(X11ScaleFactor(), expected.scale);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), expected.width);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), expected.height);
  EXPECT_EQ(GetSystemMetrics(-1), 0);
  EXPECT_EQ(GetSystemMetrics(2), 0);
  const POINT origin = X11ScreenFromRoot(0, 0);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
}

TEST(Metrics, PointerAndGrabsArePhysical) {
  Display* display = X11Display();
  ASSERT_NE(display, nullptr);
  const Expectation expected = Expect();
  const POINT corner{expected.width - 1, expected.height - 1};
  MovePointer(display, corner.x, corner.y);
  POINT seen{};
  ASSERT_TRUE(GetCursorPos(&seen));
  EXPECT_EQ(seen.x, corner.x);
  EXPECT_EQ(seen.y, corner.y);
  // A grab one pixel wider and taller than the screen has a black last column and row only.
  XSetWindowBackground(display, DefaultRootWindow(display), 0x010203);
  XClearWindow(display, DefaultRootWindow(display));
  XSync(display, False);
  X11Image image{};
  ASSERT_TRUE(
      X11GrabScreen(X11GrabSlot::kCapture, 0, 0, expected.width + 1, expected.height + 1, &image));
  const auto rgb = [&](int px, int py) {
    const uint8_t* pixel = image.pixels + static_cast<std::size_t>(py) * image.stride +
                           static_cast<std::size_t>(px) * 4;
    return (pixel[2] << 16) | (pixel[1] << 8) | pixel[0];
  };
  EXPECT_EQ(rgb(expected.width - 1, expected.height - 1), 0x010203);
  EXPECT_EQ(rgb(expected.width, expected.height - 1), 0);
  EXPECT_EQ(rgb(expected.width - 1, expected.height), 0);
}

}  // namespace
