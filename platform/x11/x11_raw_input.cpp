// Raw input for the mouse buttons: XInput 2 raw button events on the root window, which report
// every press and release on the display without grabbing them, turned into WM_INPUT.
#include <X11/extensions/XInput2.h>
#include <glib-unix.h>

#include "platform/gtk/gtk_screen.h"
#include "platform/gtk/gtk_windows.h"

namespace {

// How many delivered events stay readable through their handle.
constexpr std::size_t kKeptEvents = 256;

// The raw flags for X's physical button `button` going down or up; 0 for the wheel and others.
USHORT ButtonFlag(int button, bool down) {
  switch (button) {
    case 1:
      return down ? RI_MOUSE_LEFT_BUTTON_DOWN : RI_MOUSE_LEFT_BUTTON_UP;
    case 2:
      return down ? RI_MOUSE_MIDDLE_BUTTON_DOWN : RI_MOUSE_MIDDLE_BUTTON_UP;
    case 3:
      return down ? RI_MOUSE_RIGHT_BUTTON_DOWN : RI_MOUSE_RIGHT_BUTTON_UP;
    default:
      return 0;
  }
}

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

// Keeps the event and posts WM_INPUT with its handle to the registered window.
void Deliver(USHORT flag) {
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
  X11PostMessage(target, WM_INPUT, event.header.wParam, static_cast<LPARAM>(serial));
}

// Reads everything the raw connection has received.
gboolean OnRawEvents(gint /*fd*/, GIOCondition /*condition*/, gpointer /*data*/) {
  X11RawInput& raw = X11WindowsState().rawInput;
  while (XPending(raw.display) > 0) {
    XEvent event;
    XNextEvent(raw.display, &event);
    XGenericEventCookie* cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != raw.opcode ||
        !XGetEventData(raw.display, cookie)) {
      continue;
    }
    if (cookie->evtype == XI_RawButtonPress || cookie->evtype == XI_RawButtonRelease) {
      // NOTE: a raw event's detail is the physical button, before the pointer mapping (checked
      // under Xvfb with buttons 1 and 3 swapped), as Windows' raw input reports physical ones.
      const auto* button = static_cast<const XIRawEvent*>(cookie->data);
      const USHORT flag = ButtonFlag(button->detail, cookie->evtype == XI_RawButtonPress);
      if (flag != 0) Deliver(flag);
    }
    XFreeEventData(raw.display, cookie);
  }
  return G_SOURCE_CONTINUE;
}

// Opens the raw connection and asks for the button events of every device; false without
// XInput 2.
bool StartListening() {
  X11RawInput& raw = X11WindowsState().rawInput;
  if (raw.display != nullptr) return true;
  Display* shared = X11Display();
  if (shared == nullptr) return false;
  Display* display = XOpenDisplay(DisplayString(shared));
  if (display == nullptr) return false;
  int event = 0;
  int error = 0;
  int major = 2;
  int minor = 1;  // raw events reach the root window, grabs or not, since 2.1
  if (!XQueryExtension(display, "XInputExtension", &raw.opcode, &event, &error) ||
      XIQueryVersion(display, &major, &minor) != Success || major < 2 ||
      (major == 2 && minor < 1)) {
    XCloseDisplay(display);
    return false;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawButtonPress);
  XISetMask(bits, XI_RawButtonRelease);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  XSync(display, False);
  raw.display = display;
  raw.source = g_unix_fd_add(ConnectionNumber(display), G_IO_IN, OnRawEvents, nullptr);
  return true;
}

}  // namespace

void X11ForgetRawInputTarget(HWND window) {
  X11RawInput& raw = X11WindowsState().rawInput;
  if (raw.mouseTarget == window) raw.mouseTarget = nullptr;
}

// Registers the window for the mouse's raw input; other device classes are accepted and ignored
// (the program asks for none). False without a target for RIDEV_INPUTSINK or without XInput 2.
BOOL WINAPI RegisterRawInputDevices(PCRAWINPUTDEVICE devices, UINT count, UINT size) {
  if (devices == nullptr || count == 0 || size != sizeof(RAWINPUTDEVICE)) return FALSE;
  for (UINT i = 0; i < count; ++i) {
    if ((devices[i].dwFlags & RIDEV_INPUTSINK) != 0 &&
        X11FindWindow(devices[i].hwndTarget) == nullptr) {
      return FALSE;
    }
  }
  X11RawInput& raw = X11WindowsState().rawInput;
  if (raw.display != nullptr) {
    // Events from before the registration still go where they went then, as on Windows.
    XSync(raw.display, False);
    OnRawEvents(0, G_IO_IN, nullptr);
  }
  for (UINT i = 0; i < count; ++i) {
    const RAWINPUTDEVICE& device = devices[i];
    if (device.usUsagePage != HID_USAGE_PAGE_GENERIC || device.usUsage != HID_USAGE_GENERIC_MOUSE) {
      continue;
    }
    if (!StartListening()) return FALSE;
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
