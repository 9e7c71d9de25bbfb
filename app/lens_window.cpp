// The main window's procedure.
#include "app/lens_window.h"

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/capture_chord.h"
#include "app/lens_tick.h"
#include "app/snapshot_spares.h"
#include "app/start_text.h"
#include "app/text_box.h"
#include "lens/lens.h"
#include "pipeline/recognizer.h"

namespace {

// The tick's period in milliseconds.
// NOTE: Windows fires a SetTimer timer at the first tick of the system clock (15.625 ms unless a
// program raised its resolution) at or after the period has passed, so a 16 ms period fires every
// 31.25 ms, 32 frames a second; a period shorter than one clock tick fires at every tick, 64 a
// second, about a 60 Hz display's rate, and every 15 ms where the resolution was raised.
constexpr UINT kTickPeriod = 15;

// Moves the children to their places in the window's present client area.
void LayOutChildren(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  const auto [lens, text] = PlaceChildren(client);
  // The two never overlap, so their stacking order does not matter: it stays as created.
  SetWindowPos(App.window.lens, nullptr, lens.x, lens.y, lens.width, lens.height, SWP_NOZORDER);
  SetWindowPos(App.window.textBox, nullptr, text.x, text.y, text.width, text.height, SWP_NOZORDER);
}

// Creates the recognizer from the working folder's "tessdata" (a relative path, as always), else
// from the first other folder where the data is looked for (the one beside the program); null
// when none holds usable data. Each folder's data is tried in a child process first.
Recognizer* CreateRecognizerFromDataFolders() {
  Recognizer* recognizer = CreateTriedRecognizer(&App.dataTrial);
  const std::vector<std::string> folders =
      RecognitionDataFolders(App.workingFolder, App.programFolder);
  for (std::size_t i = 1; i < folders.size() && recognizer == nullptr; ++i) {
    DataTrial trial{folders[i], TrialChild::kThisProgram};
    recognizer = CreateTriedRecognizer(&trial);
  }
  return recognizer;
}

}  // namespace

ChildPlaces PlaceChildren(const RECT& client) {
  const int left = static_cast<int>(client.left);
  const int top = static_cast<int>(client.top);
  const int width = static_cast<int>(client.right - client.left);
  const int height = static_cast<int>(client.bottom - client.top);
  return ChildPlaces{ChildPlace{left, top, width, height / 2},
                     ChildPlace{left, top + height / 2, width, height - height / 2}};
}

LRESULT CALLBACK LensWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      SetTimer(window, 0, kTickPeriod, LensTick);
      WatchMouseButtons(window);
      App.recognizer = CreateRecognizerFromDataFolders();
      return 0;
    case WM_DESTROY:
      FreeTextBoxFont();
      // The worker reads with the recognizer: it stops first.
      App.readAhead.reset();
      DestroyRecognizer(App.recognizer);
      // Nothing may reach the destroyed engine through a stale handle.
      App.recognizer = nullptr;
      KillTimer(window, 0);
      MagUninitialize();
      PostQuitMessage(0);
      return 0;
    case WM_ENDSESSION:
      // The session ends: Windows ends the process once this returns, without the message loop's
      // end, so the spares go now.
      if (wParam != FALSE) RemoveSnapshotSpares();
      return 0;
    case WM_SIZE:
      if (App.window.lens != nullptr) LayOutChildren(window);
      return 0;
    case WM_DPICHANGED: {
      // Moved onto a monitor of another scale, or the scale changed: take the place and size
      // Windows suggests for the new scale (it keeps the window on that monitor), and the
      // children follow in WM_SIZE; the box takes the message font of the new scale. Everything
      // else stays in physical pixels.
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      if (suggested != nullptr) {
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      SetTextBoxFont(window);
      return 0;
    }
    case WM_ACTIVATE:
      // The keyboard goes to the box whenever the window is activated (Alt+Tab, a click on the
      // caption), so Ctrl+A and Ctrl+C work at once. Minimized, nothing takes the focus.
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0 && App.window.textBox != nullptr) {
        SetFocus(App.window.textBox);
        return 0;
      }
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_MOUSEWHEEL: {
      RECT lens{};
      GetClientRect(App.window.lens, &lens);
      ApplyWheelZoom(App.zoom, static_cast<int16_t>(GET_WHEEL_DELTA_WPARAM(wParam)),
                     ZoomCeiling(lens.right - lens.left, lens.bottom - lens.top));
      return 0;
    }
    case WM_INPUT:
      NoteRawInput(reinterpret_cast<HRAWINPUT>(lParam));
      // The system frees the input's data here.
      return DefWindowProcA(window, message, wParam, lParam);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
