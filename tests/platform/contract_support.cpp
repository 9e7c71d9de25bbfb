// The fixture of the seam's contract tests.
#include "tests/platform/contract_support.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/monitor_layout.h"

namespace {

// Numbers the top-level windows' captions, so a driver can find each by its own.
int& CaptionCounter() {
  static int counter = 0;
  return counter;
}

}  // namespace

void ContractTest::SetUp() {
  // The fake starts afresh for every test; the pump window went with the old state.
  if (DriverSetUp()) ForgetPumpWindow();
  SetPumpClock(DriverClockMs);
  StartRecording();
}

void ContractTest::TearDown() {
  for (const auto& [window, caption] : topLevels_) {
    if (IsWindow(window)) DestroyWindow(window);
  }
  DriverHidePattern();
  DriverTearDown();
}

HWND ContractTest::MakeTopLevel(int x, int y, int width, int height, DWORD exStyle) {
  char caption[64];
  std::snprintf(caption, sizeof caption, "contract window %d", ++CaptionCounter());
  HWND window = CreateWindowExA(exStyle, kRecorderClass, caption, WS_OVERLAPPEDWINDOW, x, y, width,
                                height, nullptr, nullptr, nullptr, nullptr);
  if (window != nullptr) topLevels_.emplace_back(window, caption);
  return window;
}

HWND ContractTest::MakeChild(HWND parent, const char* className, const char* text, DWORD style,
                             int x, int y, int width, int height, DWORD exStyle) {
  return CreateWindowExA(exStyle, className, text, style, x, y, width, height, parent, nullptr,
                         nullptr, nullptr);
}

std::string ContractTest::CaptionOf(HWND window) const {
  for (const auto& [w, caption] : topLevels_) {
    if (w == window) return caption;
  }
  return {};
}

std::vector<RECT> ExpectedMonitors() {
  std::vector<RECT> monitors;
  for (const RigMonitor& m : RigMonitors()) {
    monitors.push_back(RECT{m.x, m.y, m.x + m.width, m.y + m.height});
  }
  if (monitors.empty()) monitors.push_back(RECT{0, 0, 1920, 1080});
  return monitors;
}
