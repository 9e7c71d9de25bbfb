// Captures asked for from outside, on the fake platform: requests the test makes, answers it
// reads back.
#include "platform/capture_request.h"
#include "platform/fake/fake_platform.h"
#include "platform/fake/fake_state.h"

bool TakeCaptureRequest() {
  FakeState& s = Fake();
  if (s.captureRequestsWaiting == 0) return false;
  s.captureRequestsTaken += s.captureRequestsWaiting;
  s.captureRequestsWaiting = 0;
  return true;
}

void FinishCaptureRequests(bool done) {
  FakeState& s = Fake();
  s.captureAnswers.insert(s.captureAnswers.end(), s.captureRequestsTaken, done);
  s.captureRequestsTaken = 0;
}

void FakeRequestCapture() { ++Fake().captureRequestsWaiting; }

const std::vector<bool>& FakeCaptureAnswers() { return Fake().captureAnswers; }
