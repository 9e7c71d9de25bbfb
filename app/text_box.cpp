// The text box's font, focus and keys.
#include "app/text_box.h"

#include "app/app_state.h"

namespace {

// Deletes the font the box had, once it no longer uses it.
void DeleteOldFont() {
  if (App.window.textBoxFont != nullptr) DeleteObject(App.window.textBoxFont);
  App.window.textBoxFont = nullptr;
}

}  // namespace

void SetTextBoxFont(HWND window) {
  if (App.window.textBox == nullptr) return;
  const UINT dpi = GetDpiForWindow(window);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (dpi == 0 ||
      !SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    return;
  }
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  if (font == nullptr) return;
  SendMessageA(App.window.textBox, WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(TRUE, 0));
  // NOTE: the control does not own a font it is given: the program deletes the old one once the
  // control draws with the new one.
  DeleteOldFont();
  App.window.textBoxFont = font;
}

void FreeTextBoxFont() {
  // The box goes back to the system font first: it is destroyed after the main window's
  // WM_DESTROY, and must never hold a deleted font.
  if (App.window.textBox != nullptr && App.window.textBoxFont != nullptr) {
    SendMessageA(App.window.textBox, WM_SETFONT, 0, MAKELPARAM(FALSE, 0));
  }
  DeleteOldFont();
}

bool PreTranslateMessage(MSG* message, HWND window) {
  if (message->message == WM_KEYDOWN && message->hwnd == App.window.textBox &&
      message->wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
    SendMessageA(App.window.textBox, EM_SETSEL, 0, -1);
    return true;
  }
  if (message->message == WM_MOUSEWHEEL && message->hwnd == App.window.textBox &&
      App.window.lens != nullptr) {
    // The wheel's lParam is the pointer in screen coordinates.
    const POINT pointer{static_cast<SHORT>(LOWORD(message->lParam)),
                        static_cast<SHORT>(HIWORD(message->lParam))};
    RECT lens{};
    if (GetWindowRect(App.window.lens, &lens) && pointer.x >= lens.left && pointer.x < lens.right &&
        pointer.y >= lens.top && pointer.y < lens.bottom) {
      message->hwnd = window;
    }
  }
  return false;
}
