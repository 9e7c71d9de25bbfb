// Contract: display metrics, the pointer position and the asynchronous key state.
#include <cstdio>
#include <string>

#include "tests/platform/contract_support.h"

namespace {

using MetricsTest = ContractTest;

TEST_F(MetricsTest, PrimaryDisplayIs1920By1080) {
  // Both the fake's default and the test Xvfb are 1920x1080.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
}

class CursorTest : public ContractTest, public ::testing::WithParamInterface<POINT> {};

TEST_P(CursorTest, GetCursorPosReportsWhereThePointerWasMoved) {
  DriverMovePointer(GetParam().x, GetParam().y);
  POINT point{-1, -1};
  ASSERT_TRUE(GetCursorPos(&point));
  EXPECT_EQ(point.x, GetParam().x);
  EXPECT_EQ(point.y, GetParam().y);
}

INSTANTIATE_TEST_SUITE_P(Points, CursorTest,
                         ::testing::Values(POINT{0, 0}, POINT{700, 300}, POINT{1919, 1079}),
                         [](const ::testing::TestParamInfo<POINT>& info) {
                           // NOTE: snprintf rather than string sums: GCC 12 reports a false
                           // -Wrestrict inside std::string's copy for "X" + std::to_string(...).
                           char name[32];
                           std::snprintf(name, sizeof name, "X%ldY%ld",
                                         static_cast<long>(info.param.x),
                                         static_cast<long>(info.param.y));
                           return std::string(name);
                         });

struct KeyCase {
  const char* name;
  int pressed;  // what the user presses
  int asked;    // what the program asks about
  bool seenDown;
};

class KeyStateTest : public ContractTest, public ::testing::WithParamInterface<KeyCase> {};

// The top bit while down; bit 0 on the first query after the key went down (Windows' "pressed
// since the previous query"), not on the next; nothing after release.
TEST_P(KeyStateTest, TopBitWhileDownLowBitOnceAndZeroAfterRelease) {
  const KeyCase& c = GetParam();
  // Away from any window, so the click lands on the bare root window.
  DriverMovePointer(1900, 1060);
  GetAsyncKeyState(c.asked);  // forgets a press an earlier test left unasked
  DriverPress(c.pressed, true);
  const auto first = static_cast<uint16_t>(GetAsyncKeyState(c.asked));
  const auto again = static_cast<uint16_t>(GetAsyncKeyState(c.asked));
  DriverPress(c.pressed, false);
  const SHORT up = GetAsyncKeyState(c.asked);
  EXPECT_EQ(first, c.seenDown ? 0x8001 : 0) << "first query while down: " << std::hex << first;
  EXPECT_EQ(again, c.seenDown ? 0x8000 : 0) << "second query while down: " << std::hex << again;
  EXPECT_EQ(up, 0) << "after release";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyStateTest,
    ::testing::Values(KeyCase{"LeftCtrl", VK_LCONTROL, VK_LCONTROL, true},
                      KeyCase{"RightCtrlIsNotLeftCtrl", VK_RCONTROL, VK_LCONTROL, false},
                      KeyCase{"LeftButton", VK_LBUTTON, VK_LBUTTON, true},
                      KeyCase{"LeftCtrlIsNotTheButton", VK_LCONTROL, VK_LBUTTON, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// --- Raw input: every press and release of a mouse button reaches the window registered for the
// mouse with RIDEV_INPUTSINK as WM_INPUT, wherever the pointer is, however short the press. ----

class RawInputTest : public ContractTest {
 protected:
  // A shown window registered for the mouse in the background; the pointer far away from it, over
  // no window of ours.
  HWND RegisteredWindow() {
    HWND window = MakeTopLevel(100, 100, 300, 200);
    if (window == nullptr) return nullptr;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    const RAWINPUTDEVICE mouse{HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_MOUSE, RIDEV_INPUTSINK,
                               window};
    EXPECT_TRUE(RegisterRawInputDevices(&mouse, 1, sizeof mouse));
    DriverMovePointer(1500, 900);
    PumpFor(100);
    return window;
  }
  void TearDown() override {
    DriverSwapButtons(false);
    ContractTest::TearDown();
  }
};

// The button flags of the raw mouse events the window has been sent (movements left out).
std::vector<USHORT> ButtonFlags(HWND window) {
  std::vector<USHORT> flags;
  for (const Seen& seen : SeenOf(window, WM_INPUT)) {
    EXPECT_EQ(seen.rawResult, sizeof(RAWINPUT));
    EXPECT_EQ(seen.raw.header.dwType, static_cast<DWORD>(RIM_TYPEMOUSE));
    const WPARAM code = GET_RAWINPUT_CODE_WPARAM(seen.wParam);
    EXPECT_TRUE(code == RIM_INPUT || code == RIM_INPUTSINK) << code;
    if (seen.raw.data.mouse.usButtonFlags != 0) flags.push_back(seen.raw.data.mouse.usButtonFlags);
  }
  return flags;
}

TEST_F(RawInputTest, APressAndReleaseBetweenTwoLooksAtTheQueueAreBothReported) {
  HWND window = RegisteredWindow();
  ASSERT_NE(window, nullptr);
  // Down and up with nothing dispatched in between: a tap that falls between two ticks.
  DriverPress(VK_LBUTTON, true);
  DriverPress(VK_LBUTTON, false);
  EXPECT_TRUE(PumpUntil([&] { return ButtonFlags(window).size() >= 2; }));
  PumpFor(50);
  const std::vector<USHORT> expected{RI_MOUSE_LEFT_BUTTON_DOWN, RI_MOUSE_LEFT_BUTTON_UP};
  EXPECT_EQ(ButtonFlags(window), expected);
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0) << "polling alone sees the button up";
}

class SwappedButtonsTest : public RawInputTest, public ::testing::WithParamInterface<bool> {};

// Swapped or not, key state and raw input name the physical button; only the metric tells that
// the physical right one is the user's primary button.
TEST_P(SwappedButtonsTest, TheMetricTellsTheSwapAndInputNamesThePhysicalButton) {
  const bool swapped = GetParam();
  HWND window = RegisteredWindow();
  ASSERT_NE(window, nullptr);
  DriverSwapButtons(swapped);
  EXPECT_EQ(GetSystemMetrics(SM_SWAPBUTTON) != 0, swapped);
  DriverPress(VK_RBUTTON, true);
  PumpFor(60);  // Wine's key-state cache is refreshed after 50 ms
  EXPECT_NE(GetAsyncKeyState(VK_RBUTTON) & 0x8000, 0) << "physical right, while down";
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0) << "physical left, while right is down";
  DriverPress(VK_RBUTTON, false);
  EXPECT_TRUE(PumpUntil([&] { return ButtonFlags(window).size() >= 2; }));
  PumpFor(50);
  const std::vector<USHORT> expected{RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP};
  EXPECT_EQ(ButtonFlags(window), expected);
}

INSTANTIATE_TEST_SUITE_P(Mapping, SwappedButtonsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Swapped" : "RightHanded");
                         });

}  // namespace
