// The capture chord: the polled state and the presses raw input reports between ticks.
#include "app/capture_chord.h"

#include "app/app_state.h"

namespace {

// True while the key or button is down, at the time of the call.
bool KeyDown(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

// True when the user's buttons are swapped, so that the primary button is the physical right one.
bool ButtonsSwapped() { return GetSystemMetrics(SM_SWAPBUTTON) != 0; }

// Left Ctrl is down, and not as half of AltGr.
// NOTE: Windows reports AltGr as left Ctrl plus right Alt, so left Ctrl counts only while right
// Alt is up; AltGr + click is an ordinary click on European keyboards.
bool ChordKeyDown() { return KeyDown(VK_LCONTROL) && !KeyDown(VK_RMENU); }

// The physical button that is the user's primary one.
// NOTE: GetAsyncKeyState reads the physical buttons, so with swapped buttons the primary one is
// VK_RBUTTON.
int PrimaryButton() { return ButtonsSwapped() ? VK_RBUTTON : VK_LBUTTON; }

}  // namespace

void WatchMouseButtons(HWND window) {
  // NOTE: the tick's poll misses a press and release that both fall between two ticks (a
  // touchpad tap); raw input delivers every one. RIDEV_INPUTSINK: also while other windows are
  // active. Only the mouse: the keyboard's state is polled, so the program never receives the
  // user's keystrokes.
  RAWINPUTDEVICE mouse{};
  mouse.usUsagePage = HID_USAGE_PAGE_GENERIC;
  mouse.usUsage = HID_USAGE_GENERIC_MOUSE;
  mouse.dwFlags = RIDEV_INPUTSINK;
  mouse.hwndTarget = window;
  // Without it the tick's poll still sees every press that lasts until a tick.
  RegisterRawInputDevices(&mouse, 1, sizeof mouse);
}

void NoteRawInput(HRAWINPUT input) {
  RAWINPUT raw{};
  UINT size = sizeof raw;
  if (GetRawInputData(input, RID_INPUT, &raw, &size, sizeof(RAWINPUTHEADER)) ==
      static_cast<UINT>(-1)) {
    return;
  }
  if (raw.header.dwType != RIM_TYPEMOUSE || ChordPressesIgnored) return;
  // Most raw mouse input is movement (hundreds of messages a second on Windows): only a press of
  // either main button is worth asking which one is primary.
  constexpr USHORT kMainButtonsDown = RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_RIGHT_BUTTON_DOWN;
  if ((raw.data.mouse.usButtonFlags & kMainButtonsDown) == 0) return;
  // Raw input reports physical buttons, as GetAsyncKeyState does.
  const USHORT primaryDown =
      ButtonsSwapped() ? RI_MOUSE_RIGHT_BUTTON_DOWN : RI_MOUSE_LEFT_BUTTON_DOWN;
  if ((raw.data.mouse.usButtonFlags & primaryDown) == 0) return;
  if (ChordKeyDown()) ChordPressed = true;
}

// The button is asked only while the key is held.
bool TakeChordTrigger() {
  ChordKeyWasDown = ChordKeyDown();
  const bool down = ChordKeyWasDown && KeyDown(PrimaryButton());
  const bool trigger = (down && !CaptureChord) || ChordPressed;
  CaptureChord = down;
  ChordPressed = false;
  ChordPressesIgnored = false;
  return trigger;
}

void ForgetPressesDuringCapture() {
  // NOTE: input messages come off the queue before the next WM_TIMER, so the presses made while
  // the capture ran all arrive before the next tick; those made after it, in the few ms until
  // that tick, are dropped with them.
  ChordPressed = false;
  ChordPressesIgnored = true;
}

bool ChordKeyHeld() { return ChordKeyWasDown; }

bool PrimaryButtonActive() { return (GetAsyncKeyState(PrimaryButton()) & 0x8001) != 0; }
