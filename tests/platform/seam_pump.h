// A message pump for tests, built on the seam's GetMessageA and DispatchMessageA alone, so that
// the same pump serves the fake, X11 and Win32.
#pragma once

#include <cstdint>
#include <functional>

// The clock the pump's time-outs use, in milliseconds: a steady wall clock unless set (the fake's
// tests set its virtual clock).
void SetPumpClock(uint64_t (*clockMs)());
// Forgets the pump's hidden window, for an implementation that has just dropped every window.
void ForgetPumpWindow();

// Dispatches messages until `done()` holds or `timeoutMs` passed on the pump's clock; returns
// done(). A hidden window's 10 ms timer keeps GetMessageA from sleeping past the deadline. A
// WM_QUIT met on the way is a test failure and ends the pump.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000);
// Dispatches for `ms` milliseconds.
void PumpFor(int ms);
// True while DispatchMessageA runs inside PumpUntil.
bool InsideDispatch();
