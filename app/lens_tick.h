// The main window's timer callback: moves the lens, keeps the window on top, watches the chord.
#pragma once

#include "platform/seam.h"

// Runs one tick for the main window `window`; the other arguments are the timer's and unused.
void CALLBACK LensTick(HWND window, UINT message, UINT_PTR timerId, DWORD time);
