// The five Magnification API calls, bound to Magnification.dll at run time.
//
// NOTE: MinGW-w64 ships no import library for Magnification.dll, and some systems have no such
// DLL at all (Wine, Windows Server without its desktop features). A load-time import would stop
// the program before WinMain with a loader error; binding here instead lets MagInitialize fail,
// which the program already handles by ending at once.
#include <windows.h>

#include "platform/win32/magnification_api.h"

namespace {

using InitializeFn = BOOL(WINAPI*)();
using UninitializeFn = BOOL(WINAPI*)();
using SetSourceFn = BOOL(WINAPI*)(HWND, RECT);
using SetTransformFn = BOOL(WINAPI*)(HWND, PMAGTRANSFORM);
using SetFilterListFn = BOOL(WINAPI*)(HWND, DWORD, int, HWND*);

// Everything this file keeps: the DLL and its entry points, null until the DLL is loaded.
struct MagnificationLibrary {
  HMODULE module = nullptr;
  InitializeFn initialize = nullptr;
  UninitializeFn uninitialize = nullptr;
  SetSourceFn setWindowSource = nullptr;
  SetTransformFn setWindowTransform = nullptr;
  SetFilterListFn setWindowFilterList = nullptr;
};

MagnificationLibrary library;

// Looks up one export as the given function-pointer type (null when it is missing).
template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
  // Going through void(*)() is the one cast GCC accepts between unrelated function types.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Loads Magnification.dll from the system folder and resolves the five entry points.
bool LoadLibraryOnce() {
  if (library.module != nullptr) return true;
  // A full path: never a Magnification.dll from the working folder or beside the exe.
  char path[MAX_PATH];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  static constexpr char kName[] = "\\Magnification.dll";
  if (length == 0 || length + sizeof kName > MAX_PATH) return false;
  lstrcpyA(path + length, kName);
  HMODULE module = LoadLibraryA(path);
  if (module == nullptr) return false;
  MagnificationLibrary loaded{module,
                              Entry<InitializeFn>(module, "MagInitialize"),
                              Entry<UninitializeFn>(module, "MagUninitialize"),
                              Entry<SetSourceFn>(module, "MagSetWindowSource"),
                              Entry<SetTransformFn>(module, "MagSetWindowTransform"),
                              Entry<SetFilterListFn>(module, "MagSetWindowFilterList")};
  if (!loaded.initialize || !loaded.uninitialize || !loaded.setWindowSource ||
      !loaded.setWindowTransform || !loaded.setWindowFilterList) {
    FreeLibrary(module);
    return false;
  }
  library = loaded;
  return true;
}

}  // namespace

// Loads the runtime and initializes it; FALSE when the DLL or its entry points are missing.
extern "C" BOOL WINAPI MagInitialize(void) {
  if (!LoadLibraryOnce()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  return library.initialize();
}

// Shuts the runtime down.
// NOTE: the DLL stays loaded: the magnifier control is a child window whose window procedure
// lives in the DLL, and Windows destroys children after the parent's WM_DESTROY, where the
// program calls this. The process exit unloads it.
extern "C" BOOL WINAPI MagUninitialize(void) {
  return library.uninitialize != nullptr ? library.uninitialize() : FALSE;
}

// Sets the screen rectangle the magnifier control shows.
extern "C" BOOL WINAPI MagSetWindowSource(HWND hwnd, RECT rect) {
  return library.setWindowSource != nullptr ? library.setWindowSource(hwnd, rect) : FALSE;
}

// Sets the magnifier control's scaling matrix.
extern "C" BOOL WINAPI MagSetWindowTransform(HWND hwnd, PMAGTRANSFORM pTransform) {
  return library.setWindowTransform != nullptr ? library.setWindowTransform(hwnd, pTransform)
                                               : FALSE;
}

// Sets the windows the magnifier control leaves out of what it shows.
extern "C" BOOL WINAPI MagSetWindowFilterList(HWND hwnd, DWORD dwFilterMode, int count,
                                              HWND* pHWND) {
  return library.setWindowFilterList != nullptr
             ? library.setWindowFilterList(hwnd, dwFilterMode, count, pHWND)
             : FALSE;
}
