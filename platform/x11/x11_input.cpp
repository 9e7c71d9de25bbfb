// Pointer position and the global key and button state, read straight from the X server so
// they hold whichever window (ours or another client's) has the focus.
#include <X11/keysym.h>

#include "platform/x11/x11_screen_state.h"

namespace {

constexpr int kKeyDown = 0x8000;

// The pointer's root position and button mask; false without a display or off this screen.
bool QueryPointer(int* rootX, int* rootY, unsigned int* buttons) {
  Display* display = X11Display();
  if (!display) return false;
  Window root = 0;
  Window child = 0;
  int windowX = 0;
  int windowY = 0;
  return XQueryPointer(display, DefaultRootWindow(display), &root, &child, rootX, rootY, &windowX,
                       &windowY, buttons) == True;
}

// True while a key whose unshifted symbol is `keysym` is down on the keyboard.
bool KeysymDown(KeySym keysym) {
  Display* display = X11Display();
  if (!display) return false;
  // NOTE: by keycode, not by modifier state: the Control modifier cannot tell left from right.
  // Every key that is down is looked up afresh, so a key remapped to Control_L (Caps Lock as
  // Ctrl) counts as left Ctrl, and the mapping never goes stale.
  char keys[32];
  XQueryKeymap(display, keys);
  for (int keycode = 8; keycode < 256; ++keycode) {
    if (!((keys[keycode / 8] >> (keycode % 8)) & 1)) continue;
    int symbolsPerKey = 0;
    KeySym* symbols =
        XGetKeyboardMapping(display, static_cast<KeyCode>(keycode), 1, &symbolsPerKey);
    const bool match = symbols && symbolsPerKey > 0 && symbols[0] == keysym;
    if (symbols) XFree(symbols);
    if (match) return true;
  }
  return false;
}

// True while the given pointer button mask bit is set.
bool ButtonDown(unsigned int mask) {
  int x = 0;
  int y = 0;
  unsigned int buttons = 0;
  return QueryPointer(&x, &y, &buttons) && (buttons & mask) != 0;
}

}  // namespace

// The pointer in primary-display pixels.
BOOL WINAPI GetCursorPos(LPPOINT point) {
  int x = 0;
  int y = 0;
  unsigned int buttons = 0;
  if (!point || !QueryPointer(&x, &y, &buttons)) return FALSE;
  *point = X11ScreenFromRoot(x, y);
  return TRUE;
}

// 0x8000 while the key or button is down now, globally, and bit 0 when it went down since the
// previous query of that key; 0 when up and for keys we do not map.
SHORT WINAPI GetAsyncKeyState(int virtualKey) {
  bool down = false;
  switch (virtualKey) {
    case VK_LBUTTON:
      down = ButtonDown(Button1Mask);
      break;
    case VK_MBUTTON:
      down = ButtonDown(Button2Mask);
      break;
    case VK_RBUTTON:
      down = ButtonDown(Button3Mask);
      break;
    case VK_LCONTROL:
      down = KeysymDown(XK_Control_L);
      break;
    case VK_RCONTROL:
      down = KeysymDown(XK_Control_R);
      break;
    case VK_CONTROL:
      down = KeysymDown(XK_Control_L) || KeysymDown(XK_Control_R);
      break;
    default:
      return 0;
  }
  // NOTE: X shows only what is down now, so a press counts from the first query that finds the
  // key down after one that found it up; a tap that falls between two queries goes unseen.
  bool& before = X11ScreenState().keyDownWhenAsked[virtualKey];
  const bool pressed = down && !before;
  before = down;
  return static_cast<SHORT>((down ? kKeyDown : 0) | (pressed ? 1 : 0));
}
