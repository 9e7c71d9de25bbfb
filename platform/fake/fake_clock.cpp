// Virtual time and scripted actions in the fake platform.
#include "platform/fake/fake_state.h"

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
