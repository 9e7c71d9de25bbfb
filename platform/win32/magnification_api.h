// The Magnification API calls and constants that MinGW-w64's <magnification.h> leaves out: it
// declares only the types. Names, values and signatures are those of the Windows SDK.
#pragma once

#include <windows.h>
// windows.h must come first: magnification.h relies on its types.
#include <magnification.h>

#ifndef WC_MAGNIFIER
#define WC_MAGNIFIERA "Magnifier"
#define WC_MAGNIFIERW L"Magnifier"
#ifdef UNICODE
#define WC_MAGNIFIER WC_MAGNIFIERW
#else
#define WC_MAGNIFIER WC_MAGNIFIERA
#endif
#endif

#ifndef MS_SHOWMAGNIFIEDCURSOR
#define MS_SHOWMAGNIFIEDCURSOR 0x0001L
#define MS_CLIPAROUNDCURSOR 0x0002L
#define MS_INVERTCOLORS 0x0004L
#endif

// NOTE: declared without dllimport: platform/win32/magnification_loader.cpp defines them and
// forwards to Magnification.dll, which it binds at run time (see there why).
extern "C" {
BOOL WINAPI MagInitialize(void);
BOOL WINAPI MagUninitialize(void);
BOOL WINAPI MagSetWindowSource(HWND hwnd, RECT rect);
BOOL WINAPI MagSetWindowTransform(HWND hwnd, PMAGTRANSFORM pTransform);
BOOL WINAPI MagSetWindowFilterList(HWND hwnd, DWORD dwFilterMode, int count, HWND* pHWND);
}
