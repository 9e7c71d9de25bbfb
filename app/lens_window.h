// The main window's procedure: its two children, the timer, the zoom wheel (the entry point,
// WinMain, is in win_main.cpp).
#pragma once

#include "platform/seam.h"

// Handles creation, destruction, resizing and the wheel; everything else goes to DefWindowProcA.
LRESULT CALLBACK LensWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
