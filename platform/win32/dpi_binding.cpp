// The per-monitor DPI calls, bound to user32.dll at run time (see dpi_api.h why).
#include <initializer_list>

#include "platform/win32/dpi_api.h"

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

// Looks up one export of user32.dll (loaded in every GUI process) as the given type.
template <typename Fn>
Fn User32Entry(const char* name) {
  HMODULE user32 = GetModuleHandleA("user32.dll");
  if (user32 == nullptr) return nullptr;
  // Going through void(*)() is the one cast GCC accepts between unrelated function types.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

// The system DPI: what every monitor has before per-monitor scaling.
UINT SystemDpi() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return USER_DEFAULT_SCREEN_DPI;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

// Scales a font height given at `from` DPI to `to` DPI.
void ScaleFont(LOGFONTW& font, UINT from, UINT to) {
  font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(to), static_cast<int>(from));
}

}  // namespace

extern "C" UINT WINAPI ScrivlumeGetDpiForWindow(HWND hwnd) {
  static const auto call = User32Entry<GetDpiForWindowFn>("GetDpiForWindow");
  if (call != nullptr) return call(hwnd);
  return IsWindow(hwnd) ? SystemDpi() : 0;
}

extern "C" BOOL WINAPI ScrivlumeSystemParametersInfoForDpi(UINT uiAction, UINT uiParam,
                                                           PVOID pvParam, UINT fWinIni, UINT dpi) {
  static const auto call = User32Entry<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
  if (call != nullptr) return call(uiAction, uiParam, pvParam, fWinIni, dpi);
  if (uiAction != SPI_GETNONCLIENTMETRICS || pvParam == nullptr ||
      !SystemParametersInfoW(uiAction, uiParam, pvParam, fWinIni)) {
    return FALSE;
  }
  auto* metrics = static_cast<NONCLIENTMETRICSW*>(pvParam);
  const UINT system = SystemDpi();
  for (LOGFONTW* font : {&metrics->lfCaptionFont, &metrics->lfSmCaptionFont, &metrics->lfMenuFont,
                         &metrics->lfStatusFont, &metrics->lfMessageFont}) {
    ScaleFont(*font, system, dpi);
  }
  return TRUE;
}
