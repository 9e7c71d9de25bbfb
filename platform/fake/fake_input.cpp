// The pointer and the keys in the fake platform.
#include <utility>

#include "platform/fake/fake_state.h"

void FakeSetCursorPos(int x, int y) { Fake().cursor = POINT{x, y}; }

namespace {

// The raw button flag for a physical button going down or up; 0 for keys.
USHORT RawButtonFlag(int virtualKey, bool down) {
  switch (virtualKey) {
    case VK_LBUTTON:
      return down ? RI_MOUSE_LEFT_BUTTON_DOWN : RI_MOUSE_LEFT_BUTTON_UP;
    case VK_RBUTTON:
      return down ? RI_MOUSE_RIGHT_BUTTON_DOWN : RI_MOUSE_RIGHT_BUTTON_UP;
    case VK_MBUTTON:
      return down ? RI_MOUSE_MIDDLE_BUTTON_DOWN : RI_MOUSE_MIDDLE_BUTTON_UP;
    default:
      return 0;
  }
}

// Posts the raw input of a button change made at `madeAt` to the window registered for the mouse,
// if any, now or after the raw input delay; its message carries the time it was made, as Windows'
// raw input does however late the program reads it.
void DeliverRawButton(USHORT flag, uint64_t madeAt) {
  FakeState& s = Fake();
  if (flag != 0 && s.rawInputDelay > 0) {
    FakeAt(s.now + s.rawInputDelay, [flag, madeAt] {
      const uint64_t delay = std::exchange(Fake().rawInputDelay, 0);
      DeliverRawButton(flag, madeAt);
      Fake().rawInputDelay = delay;
    });
    return;
  }
  if (flag == 0 || s.rawMouseTarget == nullptr || FakeWindowOf(s.rawMouseTarget) == nullptr) {
    return;
  }
  RAWINPUT raw{};
  raw.header.dwType = RIM_TYPEMOUSE;
  raw.header.dwSize = sizeof raw;
  raw.header.wParam = RIM_INPUTSINK;
  raw.data.mouse.usButtonFlags = flag;
  s.rawInputs.push_back(raw);
  FakePostAtImpl(s.rawMouseTarget, WM_INPUT, RIM_INPUTSINK, static_cast<LPARAM>(s.rawInputs.size()),
                 static_cast<DWORD>(madeAt));
}

}  // namespace

void FakeSetKeyDown(int virtualKey, bool down) {
  if (virtualKey < 0 || virtualKey > 255) return;
  FakeState& s = Fake();
  if (down && !s.keyDown[virtualKey]) s.keyPressedSinceQuery[virtualKey] = true;
  const bool changed = s.keyDown[virtualKey] != down;
  s.keyDown[virtualKey] = down;
  if (changed) DeliverRawButton(RawButtonFlag(virtualKey, down), s.now);
}

void FakeSetButtonsSwapped(bool swapped) { Fake().buttonsSwapped = swapped; }

void FakeSetRawInputDelay(uint64_t milliseconds) { Fake().rawInputDelay = milliseconds; }

void FakeAfterNextKeyQuery(int virtualKey, std::function<void()> action) {
  Fake().actAfterKeyQuery = virtualKey;
  Fake().keyQueryAction = std::move(action);
}

void FakeSetScreenReadTime(uint64_t milliseconds) { Fake().screenReadTime = milliseconds; }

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
  if (s.actAfterKeyQuery == virtualKey) {
    s.actAfterKeyQuery = -1;
    std::exchange(s.keyQueryAction, nullptr)();
  }
  return static_cast<SHORT>((down ? 0x8000 : 0) | (pressed ? 1 : 0));
}

// Keeps the mouse registration that asks for input in the background; a null target or another
// device class is refused, as Windows refuses RIDEV_INPUTSINK without a window.
BOOL WINAPI RegisterRawInputDevices(PCRAWINPUTDEVICE devices, UINT count, UINT size) {
  FakeLog(FakeFmt("RegisterRawInputDevices(%u)", count));
  if (devices == nullptr || count == 0 || size != sizeof(RAWINPUTDEVICE)) return FALSE;
  FakeState& s = Fake();
  for (UINT i = 0; i < count; ++i) {
    const RAWINPUTDEVICE& d = devices[i];
    if ((d.dwFlags & RIDEV_INPUTSINK) != 0 && FakeWindowOf(d.hwndTarget) == nullptr) return FALSE;
  }
  for (UINT i = 0; i < count; ++i) {
    const RAWINPUTDEVICE& d = devices[i];
    if (d.usUsagePage != HID_USAGE_PAGE_GENERIC || d.usUsage != HID_USAGE_GENERIC_MOUSE) continue;
    s.rawMouseTarget = (d.dwFlags & RIDEV_INPUTSINK) != 0 ? d.hwndTarget : nullptr;
  }
  return TRUE;
}

// Copies one delivered event (RID_INPUT) and returns its size, or -1 for an unknown handle or
// a buffer too small; with no buffer, stores the size needed and returns 0.
UINT WINAPI GetRawInputData(HRAWINPUT input, UINT command, LPVOID data, UINT* size,
                            UINT headerSize) {
  FakeLog("GetRawInputData()");
  const FakeState& s = Fake();
  const auto index = reinterpret_cast<uintptr_t>(input);
  constexpr UINT kError = static_cast<UINT>(-1);
  if (command != RID_INPUT || size == nullptr || headerSize != sizeof(RAWINPUTHEADER) ||
      index == 0 || index > s.rawInputs.size()) {
    return kError;
  }
  if (data == nullptr) {
    *size = sizeof(RAWINPUT);
    return 0;
  }
  if (*size < sizeof(RAWINPUT)) return kError;
  *static_cast<RAWINPUT*>(data) = s.rawInputs[index - 1];
  return sizeof(RAWINPUT);
}
