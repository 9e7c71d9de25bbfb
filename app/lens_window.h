// The main window's procedure and the program's entry point.
#pragma once

#include "platform/seam.h"

// Handles creation, destruction, resizing and the wheel; everything else goes to DefWindowProcA.
LRESULT CALLBACK LensWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
