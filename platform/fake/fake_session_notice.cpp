// The screen-access notice on the fake platform: whatever the test set.
#include "platform/fake/fake_state.h"
#include "platform/session_notice.h"

// Hands the test's notices out as C strings, null for an empty one; the first two can be read
// repeatedly, a posted change only once.
const char* ScreenAccessNotice() {
  return Fake().screenAccessNotice.empty() ? nullptr : Fake().screenAccessNotice.c_str();
}

void FakeSetScreenAccessNotice(std::string_view notice) { Fake().screenAccessNotice = notice; }

const char* ScreenReadFailureNotice() {
  return Fake().screenReadFailure.empty() ? nullptr : Fake().screenReadFailure.c_str();
}

void FakeSetScreenReadFailureNotice(std::string_view notice) { Fake().screenReadFailure = notice; }

const char* TakeScreenAccessChange() {
  FakeState& s = Fake();
  if (s.screenAccessChange.empty()) return nullptr;
  // Kept in the state, not a local, so the returned pointer outlives this call.
  s.screenAccessChangeTaken = std::move(s.screenAccessChange);
  // A moved-from string's content is unspecified; uncleared, it could be returned again.
  s.screenAccessChange.clear();
  return s.screenAccessChangeTaken.c_str();
}

void FakePostScreenAccessChange(std::string_view notice) { Fake().screenAccessChange = notice; }
