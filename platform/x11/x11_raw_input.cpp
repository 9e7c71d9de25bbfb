// Raw input for the mouse buttons on X11: XInput 2 raw button events on the root window, which
// report every press and release on the display without grabbing them.
#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <glib-unix.h>

#include <cstdint>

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

// Learns the server's clock from a time stamp `server` that arrived now; a delivery held up (the
// program got no time) only says the offset is at most that, so the least one seen is kept.
void LearnServerClock(X11RawInput& raw, Time server) {
  const DWORD sample = X11TickCount() - static_cast<DWORD>(server);
  if (!raw.clockKnown || static_cast<int32_t>(sample - raw.serverToTick) < 0) {
    raw.serverToTick = sample;
    raw.clockKnown = true;
  }
}

// When an event stamped `server` by the display server was made, on X11TickCount's clock.
DWORD ServerTimeToTicks(const X11RawInput& raw, Time server) {
  return static_cast<DWORD>(server) + raw.serverToTick;
}

// A first reading of the server's clock, one round trip long: a property changed on a window of
// the raw connection's own, whose notification carries the server's time.
void ReadServerClock(X11RawInput& raw) {
  Display* display = raw.display;
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  const Window probe = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0,
                                     InputOnly, CopyFromParent, CWEventMask, &attributes);
  const Atom name = XInternAtom(display, "SCRIVLUME_CLOCK", False);
  XChangeProperty(display, probe, name, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  XWindowEvent(display, probe, PropertyChangeMask, &event);
  LearnServerClock(raw, event.xproperty.time);
  XDestroyWindow(display, probe);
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
      LearnServerClock(raw, button->time);
      const USHORT flag = ButtonFlag(button->detail, cookie->evtype == XI_RawButtonPress);
      // NOTE: the press's own time, not when it is read: after a stall the program reads a
      // plain click only once left Ctrl has gone down for what came next.
      if (flag != 0) DeliverRawButton(flag, ServerTimeToTicks(raw, button->time));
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
  ReadServerClock(raw);
  raw.source = g_unix_fd_add(ConnectionNumber(display), G_IO_IN, OnRawEvents, nullptr);
  return true;
}

void X11ReadPendingButtons() {
  X11RawInput& raw = X11WindowsState().rawInput;
  if (raw.display == nullptr) return;
  XSync(raw.display, False);
  OnRawEvents(0, G_IO_IN, nullptr);
}
