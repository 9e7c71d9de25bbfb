// The text box's font, focus and keys in the fake platform: the system's message font at a DPI the
// test sets, fonts as GDI objects, the keyboard focus and the edit control's selection.
#include <cstring>

#include "platform/fake/fake_state.h"

namespace {

// The message font of Windows 10 and 11: Segoe UI, 9 points.
constexpr int kMessageFontPoints = 9;

// The font object behind `object`, if it is a live one.
FakeFontState* FontOf(HGDIOBJ object) {
  auto it = Fake().fonts.find(reinterpret_cast<uintptr_t>(object));
  return it == Fake().fonts.end() || !it->second.alive ? nullptr : &it->second;
}

// Fills a font description of `points` at `dpi`, as Windows gives the system fonts.
LOGFONTW SystemFont(int points, UINT dpi) {
  LOGFONTW font{};
  // Negative: the character height, without the internal leading; rounded as MulDiv does.
  font.lfHeight = -static_cast<LONG>((points * static_cast<int>(dpi) + 36) / 72);
  font.lfWeight = 400;
  const char16_t face[] = u"Segoe UI";
  std::memcpy(font.lfFaceName, face, sizeof face);
  return font;
}

}  // namespace

// Every window is on a monitor of the DPI the test set.
UINT WINAPI GetDpiForWindow(HWND window) {
  FakeLog("GetDpiForWindow(" + FakeWindowLabel(window) + ")");
  return FakeWindowOf(window) != nullptr ? Fake().dpi : 0;
}

// SPI_GETNONCLIENTMETRICS only, with every font at `dpi`; refuses a wrong size.
BOOL WINAPI SystemParametersInfoForDpi(UINT action, UINT param, void* value, UINT winIni,
                                       UINT dpi) {
  FakeLog(FakeFmt("SystemParametersInfoForDpi(0x%X,%u,%u,%u)", action, param, winIni, dpi));
  if (action != SPI_GETNONCLIENTMETRICS || value == nullptr || param != sizeof(NONCLIENTMETRICSW) ||
      static_cast<NONCLIENTMETRICSW*>(value)->cbSize != sizeof(NONCLIENTMETRICSW) || dpi == 0) {
    return FALSE;
  }
  auto* metrics = static_cast<NONCLIENTMETRICSW*>(value);
  *metrics = NONCLIENTMETRICSW{};
  metrics->cbSize = sizeof(NONCLIENTMETRICSW);
  metrics->lfCaptionFont = metrics->lfSmCaptionFont = metrics->lfMenuFont = metrics->lfStatusFont =
      metrics->lfMessageFont = SystemFont(kMessageFontPoints, dpi);
  return TRUE;
}

// A font object holding the description.
HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font) {
  FakeState& s = Fake();
  if (font == nullptr) {
    FakeLog("CreateFontIndirectW(null)");
    return nullptr;
  }
  const std::string name = FakeFmt("font%zu", s.fonts.size() + 1);
  FakeLog(FakeFmt("CreateFontIndirectW({%d})->%s", font->lfHeight, name.c_str()));
  const uintptr_t handle = FakeNewHandle();
  s.fonts[handle] = FakeFontState{name, *font, true};
  return reinterpret_cast<HFONT>(handle);
}

// Deletes a font; false when it is not a live font.
bool FakeDeleteFont(HGDIOBJ object) {
  FakeFontState* font = FontOf(object);
  if (font == nullptr) return false;
  font->alive = false;
  return true;
}

std::string FakeFontLabel(HGDIOBJ object) {
  auto it = Fake().fonts.find(reinterpret_cast<uintptr_t>(object));
  return it == Fake().fonts.end() ? std::string() : it->second.name;
}

// Moves the keyboard focus; returns the window that had it.
HWND WINAPI SetFocus(HWND window) {
  FakeLog("SetFocus(" + FakeWindowLabel(window) + ")");
  if (window != nullptr && FakeWindowOf(window) == nullptr) return nullptr;
  const HWND previous = Fake().focus;
  Fake().focus = window;
  return previous;
}

HWND WINAPI GetFocus(void) {
  FakeLog("GetFocus()");
  return Fake().focus;
}

// The key state as of the message being handled; the fake has no queue of key states, so the
// key's present state.
SHORT WINAPI GetKeyState(int virtualKey) {
  FakeLog(FakeFmt("GetKeyState(0x%02X)", virtualKey));
  if (virtualKey < 0 || virtualKey > 255) return 0;
  const FakeState& s = Fake();
  bool down = s.keyDown[virtualKey];
  if (virtualKey == VK_CONTROL) down = down || s.keyDown[VK_LCONTROL] || s.keyDown[VK_RCONTROL];
  return static_cast<SHORT>(down ? 0x8000 : 0);
}

// An edit control's own messages: the font it draws with, its selection, and the wheel that a
// multi-line one keeps.
bool FakeEditMessage(FakeWindowState& w, UINT message, WPARAM wParam, LPARAM lParam,
                     LRESULT* result) {
  if (!FakeEqualNoCase(w.className, "edit")) return false;
  switch (message) {
    case WM_SETFONT:
      w.font = reinterpret_cast<HGDIOBJ>(wParam);
      *result = 0;
      return true;
    case WM_GETFONT:
      *result = reinterpret_cast<LRESULT>(w.font);
      return true;
    case EM_SETSEL: {
      const int length = static_cast<int>(w.text.size());
      int start = static_cast<int>(wParam);
      int end = static_cast<int>(lParam);
      // NOTE: a start of -1 removes the selection; an end of -1 (or past the text) means the end.
      if (start < 0) {
        w.selectionStart = w.selectionEnd;
      } else {
        if (end < 0 || end > length) end = length;
        if (start > length) start = length;
        w.selectionStart = start < end ? start : end;
        w.selectionEnd = start < end ? end : start;
      }
      *result = 0;
      return true;
    }
    case WM_MOUSEWHEEL:
      // NOTE: a multi-line edit control scrolls itself with the wheel and does not pass it on.
      if ((w.style & ES_MULTILINE) == 0) return false;
      *result = 0;
      return true;
    case EM_GETSEL:
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(w.selectionStart);
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(w.selectionEnd);
      *result = static_cast<LRESULT>(MAKELPARAM(w.selectionStart, w.selectionEnd));
      return true;
    default:
      return false;
  }
}

void FakeSetDpi(UINT dpi) { Fake().dpi = dpi; }

void FakeUserActivate(HWND window) {
  FakeSendImpl(window, WM_ACTIVATE, MAKEWPARAM(1 /* WA_ACTIVE */, 0), 0);
}

void FakeUserKey(int virtualKey) {
  if (Fake().focus != nullptr) FakePostImpl(Fake().focus, WM_KEYDOWN, virtualKey, 0);
}

HWND FakeFocus() { return Fake().focus; }

std::optional<LOGFONTW> FakeEditFont(HWND edit) {
  const FakeWindowState* w = FakeAnyWindowOf(edit);
  if (w == nullptr) return std::nullopt;
  const FakeFontState* font = FontOf(w->font);
  if (font == nullptr) return std::nullopt;
  return font->description;
}

std::pair<int, int> FakeEditSelection(HWND edit) {
  const FakeWindowState* w = FakeAnyWindowOf(edit);
  return w == nullptr ? std::pair<int, int>{0, 0}
                      : std::pair<int, int>{w->selectionStart, w->selectionEnd};
}

int FakeLiveFonts() {
  int n = 0;
  for (const auto& [handle, font] : Fake().fonts) n += font.alive ? 1 : 0;
  return n;
}
