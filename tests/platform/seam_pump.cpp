// The tests' message pump.
#include "tests/platform/seam_pump.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/seam.h"

namespace {

// Runs a message loop for tests until a condition holds or a deadline passes. GetMessageA blocks,
// so a hidden window with a periodic timer keeps waking the loop to check both. The window, timer
// flag, clock and dispatch flag are one static state shared by all calls, so the window is made on
// first use and kept until it is gone or forgotten.
struct PumpState {
  uint64_t (*clockMs)() = nullptr;
  HWND window = nullptr;
  bool timer = false;
  bool insideDispatch = false;
};

PumpState& State() {
  static PumpState state;
  return state;
}

uint64_t SteadyClockMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The hidden window's procedure: its timer only wakes GetMessageA up.
LRESULT CALLBACK PumpProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

// Makes the hidden window and its 10 ms timer, once per implementation state.
void EnsurePumpTimer() {
  PumpState& s = State();
  if (s.window == nullptr || !IsWindow(s.window)) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = PumpProc;
    windowClass.lpszClassName = "TestPump";
    RegisterClassExA(&windowClass);  // fails harmlessly when already registered
    s.window = CreateWindowExA(0, "TestPump", "test pump", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                               nullptr, nullptr, nullptr, nullptr);
    // The old timer belonged to the old window, so the new one needs its own.
    s.timer = false;
  }
  if (!s.timer && s.window != nullptr) s.timer = SetTimer(s.window, 1, 10, nullptr) != 0;
}

}  // namespace

void SetPumpClock(uint64_t (*clockMs)()) { State().clockMs = clockMs; }

void ForgetPumpWindow() { State().window = nullptr; }

bool InsideDispatch() { return State().insideDispatch; }

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  EnsurePumpTimer();
  // Without a clock set, or after setting nullptr, the steady clock is used.
  uint64_t (*clockMs)() = State().clockMs != nullptr ? State().clockMs : SteadyClockMs;
  const uint64_t start = clockMs();
  // Checked before the first wait, so a condition that already holds dispatches nothing, even with
  // a time-out of 0.
  while (!done()) {
    if (clockMs() - start >= static_cast<uint64_t>(timeoutMs)) return false;
    MSG msg{};
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      ADD_FAILURE() << "unexpected WM_QUIT with code " << msg.wParam << " while pumping";
      return done();
    }
    // GetMessageA returns -1 on an error, when msg holds nothing to dispatch.
    if (got == -1) return false;
    TranslateMessage(&msg);
    State().insideDispatch = true;
    DispatchMessageA(&msg);
    State().insideDispatch = false;
  }
  return true;
}

void PumpFor(int ms) {
  // The condition never holds, so normally the deadline ends the pump.
  PumpUntil([] { return false; }, ms);
}
