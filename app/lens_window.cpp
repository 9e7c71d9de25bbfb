// The main window's procedure.
#include "app/lens_window.h"

#include "app/app_state.h"
#include "app/lens_tick.h"
#include "lens/lens.h"
#include "pipeline/recognizer.h"

namespace {

// Gives the lens control the upper half of the client area and the text box the rest.
void LayOutChildren(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  SetWindowPos(LensControl, nullptr, client.left, client.top, client.right, client.bottom / 2, 0);
  SetWindowPos(TextBox, nullptr, client.left, client.bottom / 2, client.right,
               client.bottom - client.bottom / 2, SWP_NOZORDER);
}

}  // namespace

LRESULT CALLBACK LensWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      SetTimer(window, 0, 16, LensTick);
      TextRecognizer = CreateRecognizer();
      return 0;
    case WM_DESTROY:
      DestroyRecognizer(TextRecognizer);
      // Nothing may reach the destroyed engine through a stale handle.
      TextRecognizer = nullptr;
      KillTimer(window, 0);
      MagUninitialize();
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      if (LensControl != nullptr) LayOutChildren(window);
      return 0;
    case WM_DPICHANGED: {
      // Moved onto a monitor of another scale, or the scale changed: take the place and size
      // Windows suggests for the new scale (it keeps the window on that monitor), and the
      // children follow in WM_SIZE. Everything else stays in physical pixels.
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      if (suggested != nullptr) {
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      ApplyWheelZoom(LensZoom, static_cast<int16_t>(GET_WHEEL_DELTA_WPARAM(wParam)));
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
