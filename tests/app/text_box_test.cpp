// The text box a user can read and reach: the message font at the monitor's DPI, a scroll bar,
// the keyboard focus after activation, Ctrl+A, on the fake platform.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "app/app_state.h"
#include "platform/fake/fake_platform.h"
#include "tests/app/app_test_support.h"

namespace {

using TextBoxTest = AppTest;

// The box's font height in pixels (negative: the character height, as Windows gives it).
std::optional<LONG> BoxFontHeight() {
  const std::optional<LOGFONTW> font = FakeEditFont(EditWindow());
  if (!font) return std::nullopt;
  return font->lfHeight;
}

// The message font (9 points) at the monitor's DPI from the start, and at the new DPI after a
// scale change; the font it replaces is freed, and none is left when the window goes.
TEST_F(TextBoxTest, MessageFontAtTheMonitorsDpiFromTheStartAndAfterAScaleChange) {
  struct DpiCase {
    UINT start;
    UINT changed;
  };
  for (const DpiCase c : {DpiCase{96, 192}, DpiCase{192, 96}, DpiCase{144, 120}}) {
    StartAfresh();
    FakeSetDpi(c.start);
    std::optional<LONG> atStart;
    std::optional<LONG> afterChange;
    int liveFonts = -1;
    RunProgram(
        100,
        [&] {
          atStart = BoxFontHeight();
          FakeSetDpi(c.changed);
          RECT suggested{0, 0, 1000, 600};
          SendMessageA(MainWindow(), WM_DPICHANGED, MAKEWPARAM(c.changed, c.changed),
                       reinterpret_cast<LPARAM>(&suggested));
          afterChange = BoxFontHeight();
          liveFonts = FakeLiveFonts();
        },
        200);
    EXPECT_EQ(atStart, std::optional<LONG>(-static_cast<LONG>((9 * c.start + 36) / 72))) << c.start;
    EXPECT_EQ(afterChange, std::optional<LONG>(-static_cast<LONG>((9 * c.changed + 36) / 72)))
        << c.changed;
    EXPECT_EQ(liveFonts, 1) << "the first font is freed once replaced";
    EXPECT_EQ(FakeLiveFonts(), 0) << "the font goes with the window";
  }
}

// Activation (Alt+Tab, a click on the caption) puts the keyboard in the box; there Ctrl+A selects
// all of its text, and A alone does not. The wheel over the lens still zooms with the box focused.
TEST_F(TextBoxTest, ActivationFocusesTheBoxWhereCtrlASelectsAllAndTheWheelStillZooms) {
  HWND focusAfterActivation = nullptr;
  std::pair<int, int> afterA{-1, -1};
  std::pair<int, int> afterCtrlA{-1, -1};
  std::size_t length = 0;
  float zoomAfterWheel = 0.0F;
  RunProgram(
      100,
      [&] {
        SetWindowTextA(EditWindow(), "The quick brown fox\r\njumps over 42 dogs");
        length = FakeText(EditWindow()).size();
        FakeUserActivate(MainWindow());
        focusAfterActivation = FakeFocus();
        FakeUserKey('A');
        FakeAt(FakeNow() + 20, [&] {
          afterA = FakeEditSelection(EditWindow());
          FakeSetKeyDown(VK_LCONTROL, true);
          FakeUserKey('A');
        });
        FakeAt(FakeNow() + 40, [&] {
          afterCtrlA = FakeEditSelection(EditWindow());
          FakeSetKeyDown(VK_LCONTROL, false);
          // The wheel goes to the focus window, the box, with the pointer over the lens.
          FakeSetCursorPos(480, 130);
          PostMessageA(EditWindow(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
                       MAKELPARAM(480, 130));
        });
        FakeAt(FakeNow() + 80, [&] { zoomAfterWheel = App.zoom.zoom; });
      },
      300);
  EXPECT_EQ(focusAfterActivation, EditWindow());
  EXPECT_EQ(afterA, (std::pair<int, int>{0, 0}));
  EXPECT_EQ(afterCtrlA, (std::pair<int, int>{0, static_cast<int>(length)}));
  EXPECT_NEAR(zoomAfterWheel, 2.1F, 1e-5);
}

}  // namespace
