// The two per-monitor DPI calls, bound at run time: Windows 10 1607 and later have them, the
// Windows 8 and 8.1 the program also runs on do not.
#pragma once

#include <windows.h>

// HACK: windows.h declares both as imports from user32.dll (MinGW-w64 targets Windows 10), and an
// import that Windows 8 lacks would stop the program before WinMain with a loader error. The
// program keeps the Windows names; here they are renamed to functions of our own
// (platform/win32/dpi_binding.cpp) that call user32's where it has them.
#define GetDpiForWindow ScrivlumeGetDpiForWindow
#define SystemParametersInfoForDpi ScrivlumeSystemParametersInfoForDpi

extern "C" {
// GetDpiForWindow, or the system DPI (GetDeviceCaps LOGPIXELSY) before Windows 10 1607.
UINT WINAPI ScrivlumeGetDpiForWindow(HWND hwnd);
// SystemParametersInfoForDpi, or before Windows 10 1607 SystemParametersInfoW with the fonts'
// heights scaled from the system DPI to `dpi` (SPI_GETNONCLIENTMETRICS only).
BOOL WINAPI ScrivlumeSystemParametersInfoForDpi(UINT uiAction, UINT uiParam, PVOID pvParam,
                                                UINT fWinIni, UINT dpi);
}
