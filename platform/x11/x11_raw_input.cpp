// Raw input for the mouse buttons on X11: XInput 2 raw button events on the root window, which
// report every press and release on the display without grabbing them.
#include <X11/extensions/XInput2.h>
#include <glib-unix.h>

#include "platform/gtk/gtk_windows.h"
#include "platform/x11/x11_system.h"

namespace {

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
      if (flag != 0) DeliverRawButton(flag);
    }
    XFreeEventData(raw.display, cookie);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

// Asks for the button events of every device on a connection of our own; false without XInput 2.
bool X11ListenForButtons() {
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

void X11ReadPendingButtons() {
  X11RawInput& raw = X11WindowsState().rawInput;
  if (raw.display == nullptr) return;
  XSync(raw.display, False);
  OnRawEvents(0, G_IO_IN, nullptr);
}
