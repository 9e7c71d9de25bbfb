// The one header through which the program reaches the window system: on Windows the real
// user32, gdi32, dwmapi and Magnification API, elsewhere our own implementation of the same
// subset.
#pragma once

#ifdef _WIN32
#include <windows.h>
// windows.h must come first: magnification.h and dwmapi.h rely on its types.
#include <dwmapi.h>
#include <hidusage.h>
#include <magnification.h>
// MinGW-w64's magnification.h has only the types: the calls and constants come from here.
#include "platform/win32/magnification_api.h"
// The per-monitor DPI calls that Windows 8 lacks, bound at run time.
#include "platform/win32/dpi_api.h"
#else
#include "platform/subset/win32_subset.h"
#endif
