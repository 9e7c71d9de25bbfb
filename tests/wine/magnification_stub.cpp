// A stand-in Magnification.dll whose calls all succeed. The binding test puts it next to the test
// program, where a plain LoadLibrary("Magnification.dll") would find it before the system's.
#include <windows.h>

extern "C" {

// Always succeeds.
__declspec(dllexport) BOOL WINAPI MagInitialize(void) { return TRUE; }

// Always succeeds.
__declspec(dllexport) BOOL WINAPI MagUninitialize(void) { return TRUE; }

// Always succeeds.
__declspec(dllexport) BOOL WINAPI MagSetWindowSource(HWND, RECT) { return TRUE; }

// Always succeeds.
__declspec(dllexport) BOOL WINAPI MagSetWindowTransform(HWND, void*) { return TRUE; }

// Always succeeds.
__declspec(dllexport) BOOL WINAPI MagSetWindowFilterList(HWND, DWORD, int, HWND*) { return TRUE; }
}
