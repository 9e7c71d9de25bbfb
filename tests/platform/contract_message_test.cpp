// Contract: the quit message, timers with a callback, the mouse wheel, and the window-text calls
// as messages.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lens/lens.h"
#include "tests/platform/contract_support.h"

namespace {

// --- PostQuitMessage(code): GetMessageA returns 0 with the code in wParam. --------------------

using QuitTest = ContractTest;

TEST_F(QuitTest, GetMessageReturnsZeroWithTheExitCode) {
  PostQuitMessage(7);
  MSG msg{};
  BOOL got = TRUE;
  // Messages posted earlier may come first; WM_QUIT must come and end the loop.
  for (int i = 0; i < 100 && got != 0; ++i) {
    got = GetMessageA(&msg, nullptr, 0, 0);
    if (got != 0) {
      EXPECT_NE(msg.message, static_cast<UINT>(WM_QUIT));
    }
  }
  EXPECT_EQ(got, 0);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
}

// --- SetTimer with a callback: about every 16 ms, inside DispatchMessageA, never re-entered. --

struct TimerRecord {
  HWND window = nullptr;
  int calls = 0;
  int outsideDispatch = 0;
  int reentered = 0;
  int wrongArguments = 0;
  bool running = false;
  HWND edit = nullptr;
};
TimerRecord timerRecord;

// Does what the program's tick does to the platform, slowly at first, so that an implementation
// that ran callbacks from its own event processing would re-enter it.
void CALLBACK CountingTimer(HWND window, UINT message, UINT_PTR id, DWORD) {
  TimerRecord& r = timerRecord;
  if (r.running) ++r.reentered;
  r.running = true;
  ++r.calls;
  if (!InsideDispatch()) ++r.outsideDispatch;
  if (window != r.window || message != WM_TIMER || id != 0) ++r.wrongArguments;
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  SetWindowTextA(r.edit, r.calls % 2 == 0 ? "even\r\ntick" : "odd\r\ntick");
  InvalidateRect(window, nullptr, TRUE);
  if (r.calls <= 3) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  r.running = false;
}

class TimerTest : public ContractTest {
 protected:
  void SetUp() override {
    ContractTest::SetUp();
    timerRecord = TimerRecord{};
    window_ = MakeTopLevel(100, 80, 400, 300);
    ASSERT_NE(window_, nullptr);
    timerRecord.window = window_;
    timerRecord.edit = MakeChild(window_, "edit", "EditWindow",
                                 WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 150, 400, 150);
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
  }
  HWND window_ = nullptr;
};

TEST_F(TimerTest, CallbackRunsRepeatedlyInsideDispatchAndStopsOnKillTimer) {
  ASSERT_NE(SetTimer(window_, 0, 16, CountingTimer), 0u);
  PumpFor(500);
  const int calls = timerRecord.calls;
  EXPECT_GE(calls, 5) << "about every 16 ms over half a second";
  EXPECT_LE(calls, 500 / 16 + 2) << "not more often than the period";
  EXPECT_EQ(timerRecord.outsideDispatch, 0);
  EXPECT_EQ(timerRecord.reentered, 0);
  EXPECT_EQ(timerRecord.wrongArguments, 0);

  EXPECT_TRUE(KillTimer(window_, 0));
  PumpFor(200);
  EXPECT_EQ(timerRecord.calls, calls);
}

// The high-resolution clock runs with the timers' time, at a fixed positive rate, never back.
TEST_F(TimerTest, PerformanceCounterFollowsTheTimersClock) {
  LARGE_INTEGER frequency{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  ASSERT_GT(frequency.QuadPart, 0);
  LARGE_INTEGER before{};
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  ASSERT_NE(SetTimer(window_, 0, 16, CountingTimer), 0u);
  PumpFor(200);
  LARGE_INTEGER after{};
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  const double elapsedMs =
      static_cast<double>(after.QuadPart - before.QuadPart) * 1000.0 / frequency.QuadPart;
  EXPECT_GE(elapsedMs, 150.0);
  EXPECT_LE(elapsedMs, 60000.0);
  LARGE_INTEGER again{};
  ASSERT_TRUE(QueryPerformanceFrequency(&again));
  EXPECT_EQ(again.QuadPart, frequency.QuadPart);
}

TEST_F(TimerTest, DestroyingTheWindowStopsItsTimer) {
  ASSERT_NE(SetTimer(window_, 0, 16, CountingTimer), 0u);
  PumpUntil([] { return timerRecord.calls >= 1; });
  ASSERT_GE(timerRecord.calls, 1);
  DestroyWindow(window_);
  const int calls = timerRecord.calls;
  PumpFor(200);
  EXPECT_EQ(timerRecord.calls, calls);
}

// --- MsgWaitForMultipleObjects on no handle with no time: it answers at once from the queue and
// never takes a message off it nor dispatches one. --------------------------------------------

struct WaitCase {
  const char* name;
  DWORD wakeMask;
  DWORD result;
};

class MessageWaitTest : public ContractTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(MessageWaitTest, AnswersFromTheQueueAndLeavesTheMessageThere) {
  constexpr UINT kMessage = WM_USER + 7;
  HWND window = MakeTopLevel(200, 200, 400, 300);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  PumpFor(100);
  ASSERT_TRUE(PostMessageA(window, kMessage, 7, 0));
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, GetParam().wakeMask),
            GetParam().result);
  EXPECT_TRUE(SeenOf(window, kMessage).empty()) << "the wait dispatched the message";
  EXPECT_TRUE(PumpUntil([&] { return !SeenOf(window, kMessage).empty(); }))
      << "the wait took the message off the queue";
  PumpFor(50);
  const std::vector<Seen> seen = SeenOf(window, kMessage);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].wParam, 7u);
}

INSTANTIATE_TEST_SUITE_P(Masks, MessageWaitTest,
                         ::testing::Values(WaitCase{"NoWakeMask", 0,
                                                    static_cast<DWORD>(WAIT_TIMEOUT)},
                                           WaitCase{"PostedMessages", QS_POSTMESSAGE,
                                                    static_cast<DWORD>(WAIT_OBJECT_0)}),
                         [](const auto& info) { return info.param.name; });

// --- One wheel notch over the window: WM_MOUSEWHEEL with +120 / -120 in the high word. --------

struct WheelCase {
  const char* name;
  int notches;
  int delta;
  bool overLens;  // the pointer is over a magnifier child, as when zooming the program's lens
};

class WheelTest : public ContractTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, OneNotchGivesOneMessageWithTheSignedDelta) {
  HWND window = MakeTopLevel(200, 200, 400, 300);
  ASSERT_NE(window, nullptr);
  if (GetParam().overLens) {
    if (const char* missing = DriverMagnifierMissing()) GTEST_SKIP() << missing;
    ASSERT_TRUE(MagInitialize());
    ASSERT_NE(MakeChild(window, WC_MAGNIFIER, "lens",
                        WS_CHILD | WS_VISIBLE | MS_SHOWMAGNIFIEDCURSOR, 0, 0, 400, 150),
              nullptr);
  }
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  PumpFor(200);
  // Inside the window, and inside the lens when there is one.
  DriverMovePointer(400, 260);
  PumpFor(50);

  DriverWheel(GetParam().notches);
  EXPECT_TRUE(PumpUntil([&] { return !SeenOf(window, WM_MOUSEWHEEL).empty(); }));
  PumpFor(100);
  const std::vector<Seen> wheel = SeenOf(window, WM_MOUSEWHEEL);
  ASSERT_EQ(wheel.size(), 1u);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), GetParam().delta);
}

INSTANTIATE_TEST_SUITE_P(Directions, WheelTest,
                         ::testing::Values(WheelCase{"Up", +1, +120, false},
                                           WheelCase{"Down", -1, -120, false},
                                           WheelCase{"UpOverLens", +1, +120, true},
                                           WheelCase{"DownOverLens", -1, -120, true}),
                         [](const ::testing::TestParamInfo<WheelCase>& info) {
                           return std::string(info.param.name);
                         });

// --- Fractions of a notch, as touchpads send them, arrive as they were sent: 40, 40, 40 add up
// to one zoom step; -120 then 40 is one step back and nothing more. ---------------------------

struct WheelDeltaCase {
  const char* name;
  std::vector<int> deltas;
  float zoom;  // after the delivered deltas, from the start zoom
};

class WheelDeltaTest : public ContractTest, public ::testing::WithParamInterface<WheelDeltaCase> {};

TEST_P(WheelDeltaTest, DeltasArriveAsSentAndZoomByTheNotchesTheyAddUpTo) {
  HWND window = MakeTopLevel(200, 200, 400, 300);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  PumpFor(200);
  DriverMovePointer(400, 260);
  PumpFor(50);

  for (int delta : GetParam().deltas) DriverWheelDelta(delta);
  const size_t count = GetParam().deltas.size();
  EXPECT_TRUE(PumpUntil([&] { return SeenOf(window, WM_MOUSEWHEEL).size() >= count; }));
  PumpFor(100);
  std::vector<int> delivered;
  LensState lens;
  for (const Seen& seen : SeenOf(window, WM_MOUSEWHEEL)) {
    delivered.push_back(GET_WHEEL_DELTA_WPARAM(seen.wParam));
    ApplyWheelZoom(lens, static_cast<int16_t>(GET_WHEEL_DELTA_WPARAM(seen.wParam)));
  }
  EXPECT_EQ(delivered, GetParam().deltas);
  EXPECT_EQ(lens.zoom, GetParam().zoom);
}

INSTANTIATE_TEST_SUITE_P(
    Touchpad, WheelDeltaTest,
    ::testing::Values(WheelDeltaCase{"ThreeFortiesAreOneStep", {40, 40, 40}, 2.1F},
                      WheelDeltaCase{"BackThenFortyIsOneStepBack", {-120, 40}, 1.9F}),
    [](const ::testing::TestParamInfo<WheelDeltaCase>& info) {
      return std::string(info.param.name);
    });

// --- The window-text calls send WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH, as on Windows, so a
// window procedure sees them and DefWindowProcA answers them. ---------------------------------

using WindowTextMessageTest = ContractTest;

TEST_F(WindowTextMessageTest, EachCallReachesTheWindowProcedureOnce) {
  HWND window = MakeTopLevel(100, 100, 300, 200);
  ASSERT_NE(window, nullptr);
  char buffer[16] = {};
  struct Step {
    const char* call;
    UINT message;
    std::function<LRESULT()> run;
    LRESULT result;
  };
  const Step steps[] = {
      {"SetWindowTextA", WM_SETTEXT, [&] { return LRESULT{SetWindowTextA(window, "retitled")}; },
       TRUE},
      {"GetWindowTextLengthA", WM_GETTEXTLENGTH,
       [&] { return LRESULT{GetWindowTextLengthA(window)}; }, 8},
      {"GetWindowTextA", WM_GETTEXT,
       [&] { return LRESULT{GetWindowTextA(window, buffer, sizeof buffer)}; }, 8},
  };
  for (const Step& step : steps) {
    const std::size_t before = SeenOf(window, step.message).size();
    EXPECT_EQ(step.run(), step.result) << step.call;
    EXPECT_EQ(SeenOf(window, step.message).size(), before + 1) << step.call;
  }
  EXPECT_STREQ(buffer, "retitled");
}

}  // namespace
