// HWND_TOPMOST keeps our window above windows mapped later, without a window manager, and
// without taking the keyboard focus. (That it leaves the window where it was: the contract suite.)
// clang-format off
// NOTE: GoogleTest before Xlib, whose None macro breaks GoogleTest's headers.
#include <gtest/gtest.h>
// clang-format on
#include <X11/Xlib.h>

#include "platform/gtk/gtk_screen.h"
#include "platform/x11/x11_system.h"
#include "tests/x11_windows/windows_test_support.h"

namespace {

constexpr uint32_t kButtonFace = 0xF0F0F0;  // the class background, COLOR_BTNFACE + 1
constexpr uint32_t kRed = 0xFF0000;

struct StackCase {
  const char* name;
  bool overrideRedirect;  // menus and tooltips are; ordinary windows are not
};

class StackingTest : public WindowsTest, public ::testing::WithParamInterface<StackCase> {};

TEST_P(StackingTest, TopmostGoesBackAboveALaterWindowWithoutTakingFocus) {
  Display* display = X11Display();
  HWND frame = MakeFrame(0, 0, 400, 300, WS_EX_TOPMOST);
  ASSERT_NE(frame, nullptr);
  ShowWindow(frame, SW_SHOWNORMAL);
  UpdateWindow(frame);
  ASSERT_TRUE(PumpUntil([] { return ScreenRgb(150, 150) == kButtonFace; }));

  XSetWindowAttributes attributes{};
  attributes.override_redirect = GetParam().overrideRedirect ? True : False;
  attributes.background_pixel = kRed;
  const ::Window other =
      XCreateWindow(display, DefaultRootWindow(display), 100, 100, 200, 300, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, other);
  XSync(display, False);
  // The later window covers ours until we ask to be on top again.
  ASSERT_EQ(ScreenRgb(150, 150), kRed);

  ::Window focusBefore = 0;
  int revertBefore = 0;
  XGetInputFocus(display, &focusBefore, &revertBefore);
  ASSERT_TRUE(
      SetWindowPos(frame, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE));
  EXPECT_TRUE(PumpUntil([] { return ScreenRgb(150, 150) == kButtonFace; }));
  EXPECT_EQ(ScreenRgb(150, 350), kRed);  // the part outside our window stays visible
  ::Window focusAfter = 0;
  int revertAfter = 0;
  XGetInputFocus(display, &focusAfter, &revertAfter);
  EXPECT_EQ(focusAfter, focusBefore);
  XDestroyWindow(display, other);
  XSync(display, False);
}

INSTANTIATE_TEST_SUITE_P(Others, StackingTest,
                         ::testing::Values(StackCase{"Ordinary", false},
                                           StackCase{"OverrideRedirect", true}),
                         [](const ::testing::TestParamInfo<StackCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
