// Input and waiting for the seam's contract tests. The tests are the same for every platform
// implementation; only how a user's actions reach it and how time passes differ, so those sit
// behind these functions (driver_fake.cpp, driver_x11.cpp, driver_win32.cpp).
#pragma once

#include <cstdint>

#include "platform/seam.h"

// A screen pattern: the colour 0xRRGGBB at screen pixel (x, y).
using PatternFn = uint32_t (*)(int x, int y);

// Prepares the implementation for one test; true when it started from a fresh state (the fake),
// so that no handle from an earlier test is valid any more.
bool DriverSetUp();
// Checks after a test that the implementation saw no misuse it can detect (the fake records it).
void DriverTearDown();
// Milliseconds on the implementation's clock: virtual time for the fake, wall time for X11.
uint64_t DriverClockMs();
// Moves the pointer to screen pixel (x, y), as the mouse does.
void DriverMovePointer(int x, int y);
// Presses or releases VK_LCONTROL, VK_RCONTROL, or the physical VK_LBUTTON or VK_RBUTTON, as the
// keyboard or mouse does.
void DriverPress(int virtualKey, bool down);
// Swaps the mouse buttons for a left-handed user, or puts them back, as the system settings do.
void DriverSwapButtons(bool swapped);
// Turns the wheel at the pointer: +1 one notch away from the user, -1 towards.
void DriverWheel(int notches);
// Scrolls at the pointer by `delta` in WM_MOUSEWHEEL's units (120 a notch, positive away from the
// user), as a touchpad or a free-spinning wheel does.
void DriverWheelDelta(int delta);
// Asks the top-level window (shown with `caption`) to close, as its close button does.
void DriverClose(HWND window, const char* caption);
// Puts a pattern on the screen inside `area` and returns once it is visible there.
void DriverShowPattern(RECT area, PatternFn pattern);
// Takes the pattern away again.
void DriverHidePattern();
// Why the magnifier control cannot be tested here, or null when it can. Only Windows can lack
// it: Magnification.dll is a system DLL that some systems (Wine among them) do not have.
const char* DriverMagnifierMissing();
