// Raw input for the mouse: the registration, the delivered events kept for GetRawInputData, and
// WM_INPUT posted for each press and release the display system reports.
#include <gtk/gtk.h>

#include "platform/gtk/display_system.h"
#include "platform/gtk/gtk_windows.h"

namespace {

// How many delivered events stay readable through their handle.
constexpr std::size_t kKeptEvents = 256;

// True while a top-level window of ours is the active one.
bool OurWindowActive() {
  for (const std::unique_ptr<HWND__>& window : X11WindowsState().windows) {
    if (window->kind == X11WindowKind::kTopLevel && !window->destroying &&
        window->widget != nullptr && gtk_window_is_active(GTK_WINDOW(window->widget))) {
      return true;
    }
  }
  return false;
}

}  // namespace

void DeliverRawButton(USHORT flag, DWORD time) {
  X11RawInput& raw = X11WindowsState().rawInput;
  HWND target = X11FindWindow(raw.mouseTarget);
  if (target == nullptr || target->destroying) return;
  const bool active = OurWindowActive();
  if (!active && !raw.sink) return;
  RAWINPUT event{};
  event.header.dwType = RIM_TYPEMOUSE;
  event.header.dwSize = sizeof event;
  event.header.wParam = active ? RIM_INPUT : RIM_INPUTSINK;
  event.data.mouse.usButtonFlags = flag;
  raw.events.push_back(event);
  if (raw.events.size() > kKeptEvents) {
    raw.events.pop_front();
    ++raw.firstSerial;
  }
  const uintptr_t serial = raw.firstSerial + raw.events.size() - 1;
  X11PostMessageAt(target, WM_INPUT, event.header.wParam, static_cast<LPARAM>(serial), time);
}

void X11ForgetRawInputTarget(HWND window) {
  X11RawInput& raw = X11WindowsState().rawInput;
  if (raw.mouseTarget == window) raw.mouseTarget = nullptr;
}

// Registers the window for the mouse's raw input; other device classes are accepted and ignored
// (the program asks for none). False without a target for RIDEV_INPUTSINK or where the display
// system reports no raw buttons (X11 without XInput 2.1).
BOOL WINAPI RegisterRawInputDevices(PCRAWINPUTDEVICE devices, UINT count, UINT size) {
  if (devices == nullptr || count == 0 || size != sizeof(RAWINPUTDEVICE)) return FALSE;
  for (UINT i = 0; i < count; ++i) {
    if ((devices[i].dwFlags & RIDEV_INPUTSINK) != 0 &&
        X11FindWindow(devices[i].hwndTarget) == nullptr) {
      return FALSE;
    }
  }
  X11RawInput& raw = X11WindowsState().rawInput;
  // Events from before the registration still go where they went then, as on Windows.
  ActiveDisplaySystem().readPendingButtons();
  for (UINT i = 0; i < count; ++i) {
    const RAWINPUTDEVICE& device = devices[i];
    if (device.usUsagePage != HID_USAGE_PAGE_GENERIC || device.usUsage != HID_USAGE_GENERIC_MOUSE) {
      continue;
    }
    if (!ActiveDisplaySystem().listenForButtons()) return FALSE;
    raw.mouseTarget = device.hwndTarget;
    raw.sink = (device.dwFlags & RIDEV_INPUTSINK) != 0;
  }
  return TRUE;
}

// Copies one delivered event (RID_INPUT); -1 for a handle too old or unknown, or a small buffer;
// with no buffer, the size needed.
UINT WINAPI GetRawInputData(HRAWINPUT input, UINT command, LPVOID data, UINT* size,
                            UINT headerSize) {
  constexpr UINT kError = static_cast<UINT>(-1);
  const X11RawInput& raw = X11WindowsState().rawInput;
  const auto serial = reinterpret_cast<uintptr_t>(input);
  if (command != RID_INPUT || size == nullptr || headerSize != sizeof(RAWINPUTHEADER) ||
      serial < raw.firstSerial || serial >= raw.firstSerial + raw.events.size()) {
    return kError;
  }
  if (data == nullptr) {
    *size = sizeof(RAWINPUT);
    return 0;
  }
  if (*size < sizeof(RAWINPUT)) return kError;
  *static_cast<RAWINPUT*>(data) = raw.events[serial - raw.firstSerial];
  return sizeof(RAWINPUT);
}
