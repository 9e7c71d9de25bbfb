// The fake platform's own promises that the contract suite cannot state for every
// implementation: virtual time, stalls, coalesced timers, failure injection, misuse records and
// the call log's format.
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Drives the seam's calls against the fake platform and checks what comes back: return values, the
// recorded errors, the call log and the virtual clock. Every test starts from a reset in the
// fixture's SetUp, so the clock begins at 0 and the error and window counts belong to that test
// alone. Tests then set up windows, timers, input or planned failures, and usually let GetMessageA
// move virtual time forward. The counter below is the one piece of state kept outside the fake, so
// it has to be zeroed separately.
int timerCalls = 0;
// Runs only when a WM_TIMER message is dispatched, because DispatchMessageA calls the timer's
// callback instead of the window procedure. Taking the message with GetMessageA alone leaves the
// count unchanged.
void CALLBACK CountTimer(HWND, UINT, UINT_PTR, DWORD) { ++timerCalls; }

// Passing every message on makes each delivery show up in the call log as a DefWindowProcA entry,
// which the log and raw input tests look for.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Registers "Plain" and creates one top-level window of it.
HWND MakePlainWindow(int width = 300, int height = 200) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = PlainProc;
  windowClass.lpszClassName = "Plain";
  // The result is ignored on purpose of reuse: a test may call this helper several times, and
  // window creation needs only that the class exists by then.
  RegisterClassExA(&windowClass);
  // The position (10, 20) matters to the frame test, which computes the client origin from it.
  return CreateWindowExA(0, "Plain", "plain", WS_OVERLAPPEDWINDOW, 10, 20, width, height, nullptr,
                         nullptr, nullptr, nullptr);
}

class FakePlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeReset();
    timerCalls = 0;
  }
};

TEST_F(FakePlatformTest, GetMessageWithNothingLeftEndsWithTheStallCodeAndAnError) {
  MSG msg{};
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(kFakeStallExitCode));
  // Asserted rather than expected, since the next line reads element 0.
  ASSERT_EQ(FakeErrors().size(), 1u);
  EXPECT_NE(FakeErrors()[0].find("wait forever"), std::string::npos);
}

// Timers fire at the system clock's ticks (15.625 ms apart), the first one at or after their
// period: a period of one clock tick or less fires at every tick, 16 ms at every other.
TEST_F(FakePlatformTest, AnEndlessTimerFiresAtClockTicksAndStopsAtTheTimeLimit) {
  struct Case {
    UINT period;
    int calls;  // in the first second
  };
  // Ticks fall at multiples of 15.625 ms, so 1000 ms hold 64. Periods 10 and 15 fit in one tick:
  // 64 calls. Periods 16 and 31 need two ticks (31.25 ms): 32 calls. Period 32 needs three (46.875
  // ms): 1000 / 46.875 gives 21. The 64th tick lands exactly on 1000, so the limit itself still
  // counts.
  for (const Case c : {Case{10, 64}, Case{15, 64}, Case{16, 32}, Case{31, 32}, Case{32, 21}}) {
    // Each case needs its own clock start and an empty error list, or the check for exactly one
    // error would fail from the second case on.
    FakeReset();
    timerCalls = 0;
    HWND window = MakePlainWindow();
    SetTimer(window, 0, c.period, CountTimer);
    // The timer never runs out, so without a limit the loop below would not end.
    FakeSetTimeLimit(1000);
    MSG msg{};
    while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    // The exit code is the same as for a wait with nothing left; only the error text tells the two
    // apart.
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(kFakeStallExitCode));
    EXPECT_EQ(timerCalls, c.calls) << c.period << " ms";
    EXPECT_LE(FakeNow(), 1000u);
    ASSERT_EQ(FakeErrors().size(), 1u);
    EXPECT_NE(FakeErrors()[0].find("time limit"), std::string::npos);
  }
}

TEST_F(FakePlatformTest, MissedTimerPeriodsCoalesceIntoOneMessage) {
  HWND window = MakePlainWindow();
  SetTimer(window, 0, 16, CountTimer);
  FakeAdvance(100);  // six periods pass while the program is busy
  MSG msg{};
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  // The overdue message is delivered without any further wait, so the clock stays where
  // FakeAdvance put it.
  EXPECT_EQ(FakeNow(), 100u);
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  // A 16 ms timer fires every second tick: 31.25, 62.5, 93.75, 125. The three firings before 100
  // became one message, and the next is due at 125.
  EXPECT_EQ(FakeNow(), 125u) << "the next one waits for the next period's clock tick";
}

TEST_F(FakePlatformTest, ScriptedActionsRunInTimeOrderWhileGetMessageWaits) {
  HWND window = MakePlainWindow();
  std::vector<std::string> order;
  FakeAt(50, [&] {
    order.push_back("50");
    PostMessageA(window, WM_USER, 1, 0);
  });
  FakeAt(20, [&] { order.push_back("20"); });
  // Shares its time with the first action, which has already posted a message by then. It still
  // runs before GetMessageA returns, and after the action scheduled earlier for the same time.
  FakeAt(50, [&] { order.push_back("50b"); });
  MSG msg{};
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  EXPECT_EQ(msg.time, 50u);
  EXPECT_EQ(order, (std::vector<std::string>{"20", "50", "50b"}));
}

// The function picks the branch taken in the test as well as the call to fail; an empty class name
// goes with a function that has no class. The name becomes part of the test's name, so it must be
// unique and use only letters, digits and underscores.
struct FailureCase {
  const char* name;
  const char* function;
  const char* className;
};

class FailNextTest : public FakePlatformTest, public ::testing::WithParamInterface<FailureCase> {};

// Each request fails exactly one matching call; the next one succeeds again.
TEST_P(FailNextTest, FailsOnceThenWorks) {
  const FailureCase& c = GetParam();
  FakeFailNext(c.function, c.className);
  const std::string function = c.function;
  auto attempt = [&]() -> bool {
    if (function == "MagInitialize") return MagInitialize() != FALSE;
    if (function == "RegisterClassExA") {
      WNDCLASSEXA windowClass{};
      windowClass.cbSize = sizeof windowClass;
      windowClass.lpfnWndProc = PlainProc;
      windowClass.lpszClassName = "Plain";
      return RegisterClassExA(&windowClass) != 0;
    }
    // The parent also goes through CreateWindowExA, but with another class, so it must not use up
    // the failure requested for the edit.
    HWND parent = MakePlainWindow();
    return CreateWindowExA(0, "edit", "", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr,
                           nullptr) != nullptr;
  };
  EXPECT_FALSE(attempt());
  EXPECT_TRUE(attempt());
}

// "PLAIN" is matched against a registration of "Plain", so the class filter ignores case.
INSTANTIATE_TEST_SUITE_P(
    Functions, FailNextTest,
    ::testing::Values(FailureCase{"MagInitialize", "MagInitialize", ""},
                      FailureCase{"RegisterClassExA", "RegisterClassExA", "PLAIN"},
                      FailureCase{"CreateWindowExAOfAnEdit", "CreateWindowExA", "edit"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(FakePlatformTest, CreateWindowFailureByClassSparesOtherClasses) {
  FakeFailNext("CreateWindowExA", "edit");
  EXPECT_NE(MakePlainWindow(), nullptr);
  EXPECT_EQ(FakeFindWindow("Plain"), FakeAllWindows().at(0));
}

TEST_F(FakePlatformTest, TheMagnifierClassNeedsMagInitialize) {
  HWND parent = MakePlainWindow();
  auto makeLens = [&] {
    return CreateWindowExA(0, WC_MAGNIFIER, "lens", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, parent,
                           nullptr, nullptr, nullptr);
  };
  EXPECT_EQ(makeLens(), nullptr);
  ASSERT_TRUE(MagInitialize());
  HWND lens = makeLens();
  ASSERT_NE(lens, nullptr);
  EXPECT_TRUE(MagSetWindowSource(lens, RECT{1, 2, 3, 4}));
  // The parent is a valid window, so the refusal comes from its class and not from a bad handle.
  EXPECT_FALSE(MagSetWindowSource(parent, RECT{1, 2, 3, 4})) << "only magnifier controls";
  ASSERT_TRUE(FakeMagSource(lens).has_value());
  EXPECT_EQ(FakeMagSource(lens)->right, 3);
}

TEST_F(FakePlatformTest, KeyPressedAndReleasedBetweenQueriesSetsOnlyTheLowBit) {
  FakeSetKeyDown(VK_LCONTROL, true);
  FakeSetKeyDown(VK_LCONTROL, false);
  // Code that tests "non-zero" instead of the top bit would see a key that is not down.
  EXPECT_EQ(GetAsyncKeyState(VK_LCONTROL), 1);
  // The first query cleared the pressed-since-last-query bit, so the second sees nothing.
  EXPECT_EQ(GetAsyncKeyState(VK_LCONTROL), 0);
  FakeSetKeyDown(VK_RCONTROL, true);
  EXPECT_NE(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0) << "the generic code sees either Ctrl";
  EXPECT_EQ(GetAsyncKeyState(VK_LCONTROL), 0);
}

TEST_F(FakePlatformTest, GdiMisuseIsRecorded) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
  HGDIOBJ stock = SelectObject(memory, bitmap);
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  unsigned char bits[4 * 4 * 4];
  // The first of the three recorded errors: GetDIBits requires a bitmap that is not selected into
  // a DC, and this one still is.
  GetDIBits(screen, bitmap, 0, 4, bits, &info, DIB_RGB_COLORS);
  EXPECT_FALSE(DeleteObject(bitmap)) << "still selected";
  EXPECT_FALSE(DeleteDC(screen)) << "GetDC's DCs are released, not deleted";
  EXPECT_EQ(FakeErrors().size(), 3u);
  // Selecting the stock bitmap back frees ours for deletion. The refused deletions above released
  // nothing, so each object is still there to be released properly and the live counts reach zero.
  SelectObject(memory, stock);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(FakeLiveDcs(), 0);
  EXPECT_EQ(FakeLiveBitmaps(), 0);
}

// Windows makes a monochrome bitmap there, which would lose the screen's colours.
TEST_F(FakePlatformTest, BitmapFromAFreshMemoryDcIsMisuse) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP fromScreen = CreateCompatibleBitmap(screen, 2, 1);
  EXPECT_TRUE(FakeErrors().empty()) << "a bitmap like the screen's is fine";
  HBITMAP fromMemory = CreateCompatibleBitmap(memory, 2, 1);
  ASSERT_EQ(FakeErrors().size(), 1u);
  EXPECT_NE(FakeErrors()[0].find("monochrome"), std::string::npos) << FakeErrors()[0];
  DeleteObject(fromScreen);
  DeleteObject(fromMemory);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

TEST_F(FakePlatformTest, CallLogNamesWindowsByClassAndFormatsArguments) {
  HWND first = MakePlainWindow();
  // The lower-case name finds the class registered as "Plain", and the log below still prints the
  // registered spelling, with #2 for the second window.
  HWND second = CreateWindowExA(0, "plain", "again", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
  // Drops the entries made while creating the windows, so that the indices below start at
  // SetWindowPos.
  FakeClearCalls();
  SetWindowPos(first, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  SetWindowTextA(second, "a\r\nb");
  // The text arrives as WM_SETTEXT, which the class's procedure hands to DefWindowProcA.
  ASSERT_EQ(FakeCalls().size(), 3u);
  // 0x13 is SWP_NOSIZE (1) + SWP_NOMOVE (2) + SWP_NOACTIVATE (0x10).
  EXPECT_EQ(FakeCalls()[0], "SetWindowPos(Plain,HWND_TOPMOST,0,0,0,0,0x13)");
  EXPECT_EQ(FakeCalls()[1], "SetWindowTextA(Plain#2,\"a\\r\\nb\")");
  // Only the start is compared, because the last argument is a pointer whose value can differ
  // between runs.
  EXPECT_EQ(FakeCalls()[2].rfind("DefWindowProcA(Plain#2,WM_SETTEXT,0x0,0x", 0), 0u)
      << FakeCalls()[2];
  EXPECT_TRUE(FakeTopmost(first));
}

TEST_F(FakePlatformTest, AFrameMakesTheClientAreaSmallerAndMovesItsOrigin) {
  // The client area is 300 - 8 - 8 = 284 wide and 200 - 31 - 8 = 161 high. Its origin is the
  // window's (10, 20) plus the left and top frame: (18, 51).
  FakeSetFrame(8, 31, 8, 8);
  HWND window = MakePlainWindow(300, 200);
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 284);
  EXPECT_EQ(client.bottom, 161);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  EXPECT_EQ(origin.x, 18);
  EXPECT_EQ(origin.y, 51);
}

}  // namespace

namespace {

// The fake has no active window: raw input registered without RIDEV_INPUTSINK never arrives, as
// on Windows while another program is in front, so a program that forgets the flag is caught.
TEST_F(FakePlatformTest, RawMouseInputArrivesOnlyWithTheInputSinkFlag) {
  for (const DWORD flags : {DWORD{0}, DWORD{RIDEV_INPUTSINK}}) {
    FakeReset();
    HWND window = MakePlainWindow();
    const RAWINPUTDEVICE mouse{HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_MOUSE, flags, window};
    ASSERT_TRUE(RegisterRawInputDevices(&mouse, 1, sizeof mouse));
    FakeSetKeyDown(VK_LBUTTON, true);
    FakeSetKeyDown(VK_LBUTTON, false);
    // Delivers the queued messages to PlainProc, whose DefWindowProcA calls are what gets counted
    // next.
    FakePumpFor(10);
    const auto inputs = std::count_if(FakeCalls().begin(), FakeCalls().end(), [](const auto& call) {
      return call.rfind("DefWindowProcA(Plain,WM_INPUT,", 0) == 0;
    });
    // With the flag, the press and the release each bring one WM_INPUT, hence 2.
    EXPECT_EQ(inputs, flags == 0 ? 0 : 2) << "flags " << flags;
  }
}

}  // namespace
