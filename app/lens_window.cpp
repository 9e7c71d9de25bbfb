// The main window's procedure.
#include "app/lens_window.h"

#include "app/app_state.h"
#include "app/capture_chord.h"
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
      WatchMouseButtons(window);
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
    case WM_MOUSEWHEEL:
      ApplyWheelZoom(LensZoom, static_cast<int16_t>(GET_WHEEL_DELTA_WPARAM(wParam)));
      return 0;
    case WM_INPUT:
      NoteRawInput(reinterpret_cast<HRAWINPUT>(lParam));
      // The system frees the input's data here.
      return DefWindowProcA(window, message, wParam, lParam);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
