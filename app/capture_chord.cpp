// The capture chord: the polled state and the presses raw input reports between ticks.
#include "app/capture_chord.h"

#include <cstdint>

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

// A press at most this old, in milliseconds, came within a tick or two: left Ctrl's state now is
// its state at that press.
constexpr int32_t kRecentPressMs = 40;

// True when `later` is at or after `earlier` on the message clock, which wraps after 49 days.
bool NotBefore(DWORD later, DWORD earlier) { return static_cast<int32_t>(later - earlier) >= 0; }

// True when a press made at `pressAt` (its message's time) was made with left Ctrl held.
// NOTE: raw input is read when the program gets to it. After a stall (a loaded machine gave the
// program no time for over 100 ms) a plain click is read only once left Ctrl has gone down for
// what the user did next, a Ctrl + C say, and a tick may poll Ctrl before the click's raw input
// is read. So the press's own time decides: Ctrl counts when a poll no later than the press saw
// it down and every poll since did too, or when the press is so recent that Ctrl now is Ctrl
// then (Ctrl pressed just before a quick tap, both between two ticks).
bool ChordKeyHeldAtPress(DWORD pressAt) {
  if (!ChordKeyDown()) return false;
  if (App.chord.keyWasDown && NotBefore(pressAt, App.chord.keyDownSince)) return true;
  return static_cast<int32_t>(GetTickCount() - pressAt) <= kRecentPressMs;
}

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
  if (raw.header.dwType != RIM_TYPEMOUSE) return;
  // Most raw mouse input is movement (hundreds of messages a second on Windows): only a press of
  // either main button is worth asking which one is primary.
  constexpr USHORT kMainButtonsDown = RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_RIGHT_BUTTON_DOWN;
  if ((raw.data.mouse.usButtonFlags & kMainButtonsDown) == 0) return;
  // Raw input reports physical buttons, as GetAsyncKeyState does.
  const USHORT primaryDown =
      ButtonsSwapped() ? RI_MOUSE_RIGHT_BUTTON_DOWN : RI_MOUSE_LEFT_BUTTON_DOWN;
  if ((raw.data.mouse.usButtonFlags & primaryDown) == 0) return;
  // NOTE: on a loaded system a press's raw input can come ticks after the poll saw the button go
  // down and a capture answered it; it is that press, not another one.
  if (App.chord.polledPressAwaited) {
    App.chord.polledPressAwaited = false;
    return;
  }
  if (App.chord.pressesIgnored) return;
  if (ChordKeyHeldAtPress(static_cast<DWORD>(GetMessageTime()))) App.chord.pressed = true;
}

// The button is asked only while the key is held.
bool TakeChordTrigger() {
  const bool keyDown = ChordKeyDown();
  if (keyDown && !App.chord.keyWasDown) App.chord.keyDownSince = GetTickCount();
  App.chord.keyWasDown = keyDown;
  // NOTE: the key and the button are asked one after the other, so left Ctrl let go and a click
  // made a moment later (a user's plain click after a shortcut) can be seen as both down; asking
  // the key once more after the button shows that it was let go first.
  const bool down = App.chord.keyWasDown && KeyDown(PrimaryButton()) && ChordKeyDown();
  const bool edge = down && !App.chord.down;
  const bool trigger = edge || App.chord.pressed;
  // A press seen by the poll before its raw input came: that raw input, when it comes, is this
  // press. Once the chord is seen up, whatever raw input comes is a press of its own.
  App.chord.polledPressAwaited =
      down && (App.chord.polledPressAwaited || (edge && !App.chord.pressed));
  App.chord.down = down;
  App.chord.pressed = false;
  App.chord.pressesIgnored = false;
  return trigger;
}

void ForgetPressesDuringCapture() {
  // NOTE: input messages come off the queue before the next WM_TIMER, so the presses made while
  // the capture ran all arrive before the next tick; those made after it, in the few ms until
  // that tick, are dropped with them.
  App.chord.pressed = false;
  App.chord.pressesIgnored = true;
}

bool ChordKeyHeld() { return App.chord.keyWasDown; }

bool PrimaryButtonActive() { return (GetAsyncKeyState(PrimaryButton()) & 0x8001) != 0; }

// NOTE: while a kept photograph is taken (a screen read is slow under Wine and on a loaded
// machine: docs/WINDOWS.md, "The chord and the wheel as hardware sends them") a whole quick chord
// can come and go, and its raw input is handled only afterwards. The
// button's state right after the photograph tells that it was pressed meanwhile; with left Ctrl
// held at that tick and still held now, it was the chord's press. With Ctrl up by now it may as
// well have been a plain click after Ctrl was let go, and it is not taken.
void NotePressDuringPhotograph() {
  if (!ChordKeyDown()) return;
  App.chord.pressed = true;
  App.chord.polledPressAwaited = true;
}
