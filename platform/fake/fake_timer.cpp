// SetTimer and KillTimer in the fake platform: timers come due in virtual time.
#include "platform/fake/fake_state.h"

namespace {

// NOTE: Windows raises periods below USER_TIMER_MINIMUM to 10 ms.
constexpr UINT kMinimumPeriod = 10;

}  // namespace

// NOTE: Windows checks its timers at the ticks of the system clock, every 15.625 ms (1/64 s) unless
// a program raised the clock's resolution: a timer fires at the first clock tick at or after its
// time, so a 16 ms timer fires every 31.25 ms and a 15 ms one every 15.625 ms. The fake's clock
// tick k falls at exactly 125 * k / 8 ms; virtual time sees it at that time rounded up.
uint64_t FakeClockTickAtOrAfter(uint64_t eighths) {
  const uint64_t tick = (eighths + 124) / 125;
  return (tick * 125 + 7) / 8;
}

uint64_t FakeClockTickEighths(uint64_t milliseconds) { return milliseconds * 8 / 125 * 125; }

// Starts or replaces a timer; WM_TIMER comes due at the first clock tick `elapse` ms or more after
// the timer was set or last came due.
UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerFunc) {
  FakeLog(FakeFmt("SetTimer(%s,%llu,%u,%s)", FakeWindowLabel(window).c_str(),
                  static_cast<unsigned long long>(id), elapse,
                  timerFunc == nullptr ? "null" : "callback"));
  FakeState& s = Fake();
  if (FakeConsumeFailure("SetTimer")) return 0;
  if (FakeWindowOf(window) == nullptr) return 0;
  const UINT period = elapse < kMinimumPeriod ? kMinimumPeriod : elapse;
  const FakeTimer timer{window, id, period, timerFunc,
                        FakeClockTickAtOrAfter((s.now + period) * 8)};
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
