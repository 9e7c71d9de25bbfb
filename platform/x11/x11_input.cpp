// Pointer position and the global key and button state, read straight from the X server so
// they hold whichever window (ours or another client's) has the focus.
#include <X11/keysym.h>

#include "platform/x11/x11_system.h"

namespace {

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

bool X11CursorPos(POINT* point) {
  int x = 0;
  int y = 0;
  unsigned int buttons = 0;
  if (!QueryPointer(&x, &y, &buttons)) return false;
  *point = X11ScreenFromRoot(x, y);
  return true;
}

bool X11KeyDown(int virtualKey) {
  switch (virtualKey) {
    case VK_LBUTTON:
      return ButtonDown(1);
    case VK_MBUTTON:
      return ButtonDown(2);
    case VK_RBUTTON:
      return ButtonDown(3);
    case VK_LCONTROL:
      return KeysymDown(XK_Control_L);
    case VK_RCONTROL:
      return KeysymDown(XK_Control_R);
    case VK_CONTROL:
      return KeysymDown(XK_Control_L) || KeysymDown(XK_Control_R);
    case VK_RMENU:
      // The right Alt key: Alt_R, or AltGr where the layout makes it ISO_Level3_Shift.
      return KeysymDown(XK_Alt_R) || KeysymDown(XK_ISO_Level3_Shift);
    default:
      return false;
  }
}

bool X11ButtonsSwapped() {
  // Left-handed: the physical right button acts as the primary one.
  return LogicalButton(3) == 1;
}
