// SetTimer and KillTimer in the fake platform: timers come due in virtual time.
#include "platform/fake/fake_state.h"

namespace {

// NOTE: Windows raises periods below USER_TIMER_MINIMUM to 10 ms.
constexpr UINT kMinimumPeriod = 10;

}  // namespace

// Starts or replaces a timer; WM_TIMER comes due every `elapse` ms of virtual time.
UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerFunc) {
  FakeLog(FakeFmt("SetTimer(%s,%llu,%u,%s)", FakeWindowLabel(window).c_str(),
                  static_cast<unsigned long long>(id), elapse,
                  timerFunc == nullptr ? "null" : "callback"));
  FakeState& s = Fake();
  if (FakeConsumeFailure("SetTimer")) return 0;
  if (FakeWindowOf(window) == nullptr) return 0;
  const UINT period = elapse < kMinimumPeriod ? kMinimumPeriod : elapse;
  const FakeTimer timer{window, id, period, timerFunc, s.now + period};
  for (FakeTimer& existing : s.timers) {
    if (existing.window == window && existing.id == id) {
      existing = timer;
      return id == 0 ? 1 : id;
    }
  }
  s.timers.push_back(timer);
  return id == 0 ? 1 : id;
}

// Stops a timer; false when there was none.
BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  FakeLog(FakeFmt("KillTimer(%s,%llu)", FakeWindowLabel(window).c_str(),
                  static_cast<unsigned long long>(id)));
  auto& timers = Fake().timers;
  for (auto it = timers.begin(); it != timers.end(); ++it) {
    if (it->window == window && it->id == id) {
      timers.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

// Stops every timer of a window that is being destroyed.
void FakeKillTimersOf(HWND window) {
  std::erase_if(Fake().timers, [window](const FakeTimer& t) { return t.window == window; });
}

const std::vector<FakeTimer>& FakeTimers() { return Fake().timers; }

// Virtual time in microseconds: no time passes inside a call, as the fake's calls cost nothing.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  FakeLog("QueryPerformanceCounter()");
  count->QuadPart = static_cast<int64_t>(Fake().now) * 1000;
  return TRUE;
}

// Microseconds: the counter's ticks per second.
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  FakeLog("QueryPerformanceFrequency()");
  frequency->QuadPart = 1000000;
  return TRUE;
}
