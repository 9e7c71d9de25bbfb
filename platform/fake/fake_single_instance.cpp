// The working-folder claim on the fake: always granted unless a test makes it fail.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/fake/fake_state.h"
#include "platform/single_instance.h"

// Reports the real working folder; FakeFailNext("ClaimWorkingFolder") stands for another
// instance holding it.
bool ClaimWorkingFolder(char* folder, std::size_t size) {
  FakeLog("ClaimWorkingFolder()");
  std::error_code error;
  const std::string path = std::filesystem::current_path(error).string();
  if (size > 0) {
    const std::size_t copied = error ? 0 : std::min(path.size(), size - 1);
    path.copy(folder, copied);
    folder[copied] = '\0';
  }
  return !FakeConsumeFailure("ClaimWorkingFolder");
}

// Logs the call: the fake's claim holds nothing.
void ReleaseWorkingFolder() { FakeLog("ReleaseWorkingFolder()"); }

// The window a test named with FakeSetClaimHolderWindow.
HWND ClaimHolderWindow() {
  FakeLog("ClaimHolderWindow()");
  return Fake().claimHolder;
}

// Remembers nothing: the fake has one instance per test.
void PublishClaimWindow(HWND window) {
  FakeLog("PublishClaimWindow(" + FakeWindowLabel(window) + ")");
}

void FakeSetClaimHolderWindow(HWND window) { Fake().claimHolder = window; }
