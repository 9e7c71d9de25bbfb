// Virtual time and scripted actions in the fake platform.
#include "platform/fake/fake_state.h"

// Keeps virtual time in the shared state: FakeAt queues actions under absolute times, and
// FakeAdvance moves the clock to each one's time before running it.
uint64_t FakeNow() { return Fake().now; }

void FakeRunDueActions() {
  FakeState& s = Fake();
  while (!s.script.empty() && s.script.begin()->first <= s.now) {
    // Moved out and erased before the call, so that the action can itself add to the script or run
    // it.
    std::function<void()> action = std::move(s.script.begin()->second);
    s.script.erase(s.script.begin());
    action();
  }
}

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

void FakeAt(uint64_t milliseconds, std::function<void()> action) {
  Fake().script.emplace(milliseconds, std::move(action));
}

void FakeSetTimeLimit(uint64_t milliseconds) { Fake().timeLimit = milliseconds; }
