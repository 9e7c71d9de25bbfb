// Pointer position and the global key and button state, read straight from the X server so
// they hold whichever window (ours or another client's) has the focus.
#include <X11/keysym.h>

#include "platform/gtk/gtk_screen_state.h"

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

// The logical button the pointer mapping makes of physical button `physical` (1 to 3); 0 when it
// is switched off or there is no display.
int LogicalButton(int physical) {
  Display* display = X11Display();
  if (!display) return 0;
  unsigned char map[32] = {};
  const int count = XGetPointerMapping(display, map, sizeof map);
  return physical <= count ? map[physical - 1] : 0;
}

// True while physical button `physical` is down.
// NOTE: X reports the state of logical buttons (after the pointer mapping), Windows' key state
// that of physical ones; with the buttons swapped, VK_LBUTTON is the button that acts as the
// right one.
bool ButtonDown(int physical) {
  static constexpr unsigned int kMasks[] = {Button1Mask, Button2Mask, Button3Mask, Button4Mask,
                                            Button5Mask};
  const int logical = LogicalButton(physical);
  if (logical < 1 || logical > 5) return false;
  int x = 0;
  int y = 0;
  unsigned int buttons = 0;
  return QueryPointer(&x, &y, &buttons) && (buttons & kMasks[logical - 1]) != 0;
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
      down = ButtonDown(1);
      break;
    case VK_MBUTTON:
      down = ButtonDown(2);
      break;
    case VK_RBUTTON:
      down = ButtonDown(3);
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
    case VK_RMENU:
      // The right Alt key: Alt_R, or AltGr where the layout makes it ISO_Level3_Shift.
      down = KeysymDown(XK_Alt_R) || KeysymDown(XK_ISO_Level3_Shift);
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

bool X11ButtonsSwapped() {
  // Left-handed: the physical right button acts as the primary one.
  return LogicalButton(3) == 1;
}
