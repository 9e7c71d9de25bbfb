// Window text, invalidation and layered attributes in the fake platform.
#include <algorithm>
#include <cstring>

#include "platform/fake/fake_state.h"

// Stores the text (the text box shows it as given, CR LF included).
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
  FakeLog("SetWindowTextA(" + FakeWindowLabel(window) + "," + FakeQuote(text) + ")");
  FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr) return FALSE;
  w->text = text != nullptr ? text : "";
  return TRUE;
}

// Copies at most maxCount - 1 characters and a NUL; returns the characters copied.
int WINAPI GetWindowTextA(HWND window, LPSTR text, int maxCount) {
  FakeLog(FakeFmt("GetWindowTextA(%s,%d)", FakeWindowLabel(window).c_str(), maxCount));
  const FakeWindowState* w = FakeWindowOf(window);
  if (text == nullptr || maxCount <= 0) return 0;
  if (w == nullptr) {
    text[0] = '\0';
    return 0;
  }
  const std::size_t n =
      std::min<std::size_t>(w->text.size(), static_cast<std::size_t>(maxCount) - 1);
  std::memcpy(text, w->text.data(), n);
  text[n] = '\0';
  return static_cast<int>(n);
}

// The text's length in characters.
int WINAPI GetWindowTextLengthA(HWND window) {
  FakeLog("GetWindowTextLengthA(" + FakeWindowLabel(window) + ")");
  const FakeWindowState* w = FakeWindowOf(window);
  return w != nullptr ? static_cast<int>(w->text.size()) : 0;
}

// Records the invalidation; there is nothing to repaint in memory.
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  FakeLog(FakeFmt(
      "InvalidateRect(%s,%s,%d)", FakeWindowLabel(window).c_str(),
      rect == nullptr
          ? "null"
          : FakeFmt("{%d,%d,%d,%d}", rect->left, rect->top, rect->right, rect->bottom).c_str(),
      erase));
  if (window != nullptr && FakeWindowOf(window) == nullptr) return FALSE;
  for (auto& [handle, w] : Fake().windows) {
    if (window == nullptr || w.handle == window) w.invalid = true;
  }
  Fake().invalidations.push_back(
      FakeInvalidation{window, rect == nullptr, rect != nullptr ? *rect : RECT{0, 0, 0, 0}, erase});
  return TRUE;
}

// Records the attributes; only layered windows accept them.
BOOL WINAPI SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags) {
  FakeLog(FakeFmt("SetLayeredWindowAttributes(%s,0x%X,%u,0x%X)", FakeWindowLabel(window).c_str(),
                  key, alpha, flags));
  FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr || (w->exStyle & WS_EX_LAYERED) == 0) return FALSE;
  w->layered = FakeLayered{true, key, alpha, flags};
  return TRUE;
}
