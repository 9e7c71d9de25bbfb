// The pointer and the keys in the fake platform.
#include "platform/fake/fake_state.h"

void FakeSetCursorPos(int x, int y) { Fake().cursor = POINT{x, y}; }

void FakeSetKeyDown(int virtualKey, bool down) {
  if (virtualKey < 0 || virtualKey > 255) return;
  FakeState& s = Fake();
  if (down && !s.keyDown[virtualKey]) s.keyPressedSinceQuery[virtualKey] = true;
  s.keyDown[virtualKey] = down;
}

// The pointer in screen pixels.
BOOL WINAPI GetCursorPos(LPPOINT point) {
  FakeLog("GetCursorPos()");
  if (point == nullptr) return FALSE;
  *point = Fake().cursor;
  return TRUE;
}

// 0x8000 while down; bit 0 when pressed since the previous query of the key.
SHORT WINAPI GetAsyncKeyState(int virtualKey) {
  FakeLog(FakeFmt("GetAsyncKeyState(0x%02X)", virtualKey));
  if (virtualKey < 0 || virtualKey > 255) return 0;
  FakeState& s = Fake();
  bool down = s.keyDown[virtualKey];
  bool pressed = s.keyPressedSinceQuery[virtualKey];
  // NOTE: the generic Ctrl code is down while either Ctrl key is, as on Windows.
  if (virtualKey == VK_CONTROL) {
    down = down || s.keyDown[VK_LCONTROL] || s.keyDown[VK_RCONTROL];
    pressed = pressed || s.keyPressedSinceQuery[VK_LCONTROL] || s.keyPressedSinceQuery[VK_RCONTROL];
  }
  s.keyPressedSinceQuery[virtualKey] = false;
  return static_cast<SHORT>((down ? 0x8000 : 0) | (pressed ? 1 : 0));
}
