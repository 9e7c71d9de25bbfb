// The contract tests' driver for the fake platform: input is set directly, time is virtual.
#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"
#include "tests/platform/contract_support.h"
#include "tests/platform/driver.h"

// Fresh fake state for every test, with the monitors the run asks for.
bool DriverSetUp() {
  FakeReset();
  const std::vector<RECT> monitors = ExpectedMonitors();
  FakeSetScreenSize(monitors.front().right, monitors.front().bottom);
  FakeSetOtherMonitors(std::vector<RECT>(monitors.begin() + 1, monitors.end()));
  return true;
}

// The contract tests themselves must use the seam correctly.
void DriverTearDown() {
  for (const std::string& error : FakeErrors()) ADD_FAILURE() << "fake platform: " << error;
}

// Virtual time.
uint64_t DriverClockMs() { return FakeNow(); }

// The pointer is where the test says.
void DriverMovePointer(int x, int y) { FakeSetCursorPos(x, y); }

// Key and button state as GetAsyncKeyState will report it.
void DriverPress(int virtualKey, bool down) { FakeSetKeyDown(virtualKey, down); }

// The swap GetSystemMetrics(SM_SWAPBUTTON) reports.
void DriverSwapButtons(bool swapped) { FakeSetButtonsSwapped(swapped); }

// A wheel message for the window under the pointer.
void DriverWheel(int notches) { FakeWheel(notches); }
void DriverWheelDelta(int delta) { FakeWheelDelta(delta); }

// The close button posts WM_CLOSE.
void DriverClose(HWND window, const char*) { FakeUserClose(window); }

// The pattern inside the area, the default pattern elsewhere.
void DriverShowPattern(RECT area, PatternFn pattern) {
  FakeSetScreenPixels([area, pattern](int x, int y) {
    const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
    return inside ? pattern(x, y) : FakeDefaultPixel(x, y);
  });
}

// Back to the default pattern.
void DriverHidePattern() { FakeSetScreenPixels(FakeDefaultPixel); }

// The fake always has its magnifier.
const char* DriverMagnifierMissing() { return nullptr; }
