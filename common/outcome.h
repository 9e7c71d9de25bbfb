// The outcome of a step that can fail, for its caller to act on: success, or a failure with its
// reason in a few words a user can act on (the notices quote it).
#pragma once

#include <string>
#include <utility>

class Outcome {
 public:
  // Success.
  Outcome() = default;
  // A failure for `reason`.
  static Outcome Failed(std::string reason) {
    Outcome outcome;
    outcome.failed_ = true;
    outcome.reason_ = std::move(reason);
    return outcome;
  }
  bool ok() const { return !failed_; }
  // Why the step failed; empty after a success.
  const std::string& reason() const { return reason_; }

 private:
  bool failed_ = false;
  std::string reason_;
};
