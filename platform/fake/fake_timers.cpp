// Timers, virtual time and scripted actions in the fake platform.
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
  if (window != nullptr && FakeWindowOf(window) == nullptr) return 0;
  if (window == nullptr) id = s.nextThreadTimerId++;
  const UINT period = elapse < kMinimumPeriod ? kMinimumPeriod : elapse;
  const FakeTimerState timer{window, id, period, timerFunc, s.now + period};
  for (FakeTimerState& existing : s.timers) {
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
  std::erase_if(Fake().timers, [window](const FakeTimerState& t) { return t.window == window; });
}

// Running timers.
std::vector<FakeTimer> FakeTimers() {
  std::vector<FakeTimer> out;
  for (const FakeTimerState& t : Fake().timers)
    out.push_back(FakeTimer{t.window, t.id, t.period, t.callback, t.nextDue});
  return out;
}

// Current virtual time.
uint64_t FakeNow() { return Fake().now; }

// Runs the scripted actions whose time has come, in time and scheduling order.
void FakeRunDueActions() {
  FakeState& s = Fake();
  while (!s.script.empty() && s.script.begin()->first <= s.now) {
    std::function<void()> action = std::move(s.script.begin()->second);
    s.script.erase(s.script.begin());
    action();
  }
}

// Moves time forward, running the actions met on the way at their own times.
void FakeAdvance(uint64_t milliseconds) {
  FakeState& s = Fake();
  const uint64_t end = s.now + milliseconds;
  FakeRunDueActions();
  while (!s.script.empty() && s.script.begin()->first <= end) {
    s.now = s.script.begin()->first;
    FakeRunDueActions();
  }
  s.now = end;
}

// Schedules an action at an absolute virtual time.
void FakeAt(uint64_t milliseconds, std::function<void()> action) {
  Fake().script.emplace(milliseconds, std::move(action));
}

// GetMessageA will not wait past this virtual time.
void FakeSetTimeLimit(uint64_t milliseconds) { Fake().timeLimit = milliseconds; }
