// The main window stays above ordinary windows without covering another program's menu, list or
// tooltip, on the fake platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "tests/app/app_test_support.h"

namespace {

using OnTopTest = AppTest;

LRESULT CALLBACK OtherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Opens a window of "another program" over our window's quarter of the screen.
HWND OpenOtherWindow(DWORD style, DWORD exStyle, bool shown) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = OtherProc;
  windowClass.lpszClassName = "OtherProgram";
  RegisterClassExA(&windowClass);
  HWND window = CreateWindowExA(exStyle, "OtherProgram", "other", style, 300, 200, 200, 150,
                                nullptr, nullptr, nullptr, nullptr);
  if (shown) ShowWindow(window, SW_SHOWNORMAL);
  return window;
}

// How often the program lifted its window above other topmost windows.
int Restacks() {
  int count = 0;
  for (const std::string& call : FakeCallsOf("SetWindowPos")) {
    if (call.rfind("SetWindowPos(LoupewiseWindow,HWND_TOPMOST", 0) == 0) ++count;
  }
  return count;
}

// True when `upper` lies above `lower` in the stacking order.
bool Above(HWND upper, HWND lower) {
  for (HWND w = GetWindow(lower, GW_HWNDPREV); w != nullptr; w = GetWindow(w, GW_HWNDPREV)) {
    if (w == upper) return true;
  }
  return false;
}

struct OnTopCase {
  const char* name;
  bool open;          // whether another program opens a window over ours
  DWORD style;        // that window's style
  DWORD exStyle;      // and extended style
  bool shown;         // whether that window is shown
  DWORD menuFlags;    // the foreground thread's menu state while it is open
  int restacksOpen;   // restacks while it is open (one second of ticks)
  bool oursOnTop;     // our window above it at the end of that second
  int restacksAfter;  // restacks in the second after it closed (menu mode over)
};

// A menu, combo-box list or tooltip is a topmost tool window or a popup without a caption: ours
// never covers it, nor anything while a menu is open; an ordinary window (with a caption) that
// came above ours (another program's "always on top") is covered again at the next tick, once; a
// window that is not topmost stays under ours.
TEST_F(OnTopTest, ReassertsOnlyAboveOrdinaryTopmostWindowsAndNeverDuringAMenu) {
  const DWORD popup = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  const DWORD menu = GUI_INMENUMODE | GUI_POPUPMENUMODE;
  const DWORD window = WS_OVERLAPPEDWINDOW;
  const std::vector<OnTopCase> cases = {
      {"nothing", false, 0, 0, false, 0, 0, true, 0},
      {"another program's context menu", true, WS_POPUP, popup, true, menu, 0, false, 0},
      {"a menu of a program not in the foreground", true, WS_POPUP, WS_EX_TOPMOST, true, 0, 0,
       false, 0},
      {"a system menu", true, WS_POPUP, popup, true, GUI_INMENUMODE | GUI_SYSTEMMENUMODE, 0, false,
       0},
      {"a combo-box list or tooltip", true, WS_POPUP, popup, true, 0, 0, false, 0},
      {"an always-on-top window", true, window, WS_EX_TOPMOST, true, 0, 1, true, 0},
      {"an always-on-top window during a menu", true, window, WS_EX_TOPMOST, true, menu, 0, false,
       1},
      {"a hidden topmost window", true, window, WS_EX_TOPMOST, false, 0, 0, false, 0},
      {"an ordinary window", true, window, 0, true, 0, 0, true, 0},
  };
  for (const OnTopCase& c : cases) {
    StartAfresh();
    HWND other = nullptr;
    int restacksOpen = -1;
    bool oursOnTop = false;
    int restacksAfter = -1;
    FakeAt(100, [&] {
      FakeClearCalls();
      if (c.open) other = OpenOtherWindow(c.style, c.exStyle, c.shown);
      FakeSetForegroundThreadFlags(c.menuFlags);
    });
    FakeAt(1100, [&] {
      restacksOpen = Restacks();
      oursOnTop = other == nullptr || Above(MainWindow(), other);
      FakeSetForegroundThreadFlags(0);
      FakeClearCalls();
    });
    FakeAt(2100, [&] { restacksAfter = Restacks(); });
    RunProgram(
        50, [] {}, 2200);
    EXPECT_EQ(restacksOpen, c.restacksOpen) << c.name;
    EXPECT_EQ(oursOnTop, c.oursOnTop) << c.name;
    EXPECT_EQ(restacksAfter, c.restacksAfter) << c.name;
    EXPECT_TRUE(FakeTopmost(MainWindow())) << c.name;
  }
}

}  // namespace
