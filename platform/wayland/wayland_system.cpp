// The Wayland display system. GTK draws our windows natively. The screen's pixels come from
// wlr-screencopy where the compositor offers it; where a Wayland client is shown nothing (the
// pointer outside our windows, the keys held elsewhere, the screen on desktops without screen
// copy) the calls answer with an honest "no".
#include <gdk/gdkwayland.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/gtk/display_system.h"
#include "platform/gtk/gtk_windows.h"
#include "platform/wayland/wayland_screen.h"

namespace {

// The rectangle all monitors span, from the layout's origin, in physical pixels.
X11Rect RootArea() {
  GdkDisplay* display = gdk_display_get_default();
  int right = 0;
  int bottom = 0;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    right = std::max(right, (geometry.x + geometry.width) * scale);
    bottom = std::max(bottom, (geometry.y + geometry.height) * scale);
  }
  return X11Rect{0, 0, right, bottom};
}

// The first monitor's scale: GTK on Wayland scales per monitor.
int ScaleFactor() {
  GdkMonitor* monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
  return monitor != nullptr ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

// Nothing to draw: the pointer's image comes with the screen's pixels.
void NoPointer(cairo_t* /*cr*/, const X11Magnifier& /*magnifier*/) {}

// Nothing is kept.
void Nothing() {}

// NOTE: Wayland tells a client where the pointer is only while it is over that client's own
// surfaces; outside them there is no answer, and the call fails rather than guess.
bool NoCursorPos(POINT* /*point*/) { return false; }

// NOTE: key and button state reaches only the focused client, so there is no global state to
// report; the capture is asked for through `scrivlume --capture` instead.
bool NoKeyDown(int /*virtualKey*/) { return false; }

// False: the question has no answer here.
bool No() { return false; }

// The compositor draws any frame around the window itself and does not say how wide it is.
FrameExtents NoFrame(HWND /*window*/) { return FrameExtents{}; }

// NOTE: a Wayland client is never told where its windows are on the screen.
bool NoOrigin(HWND /*window*/, POINT* /*origin*/) { return false; }

// The compositor manages every window.
bool Yes() { return true; }

// Clients cannot restack themselves on Wayland.
void NoRaise(HWND /*window*/) {}

// Asks for "keep above"; most compositors ignore it for ordinary windows.
void KeepAbove(HWND window) { gtk_window_set_keep_above(GTK_WINDOW(window->widget), TRUE); }

// Sends what GTK has queued to the compositor.
void Flush() { gdk_display_flush(gdk_display_get_default()); }

// What this desktop lets the program see.
// NOTE: told apart by asking the compositor for its screen-copy protocol (wlroots desktops have
// it; GNOME and KDE Plasma offer the screen only through the screen-cast portal, not used yet).
const char* ScreenNotice() {
  if (!WaylandCanCopyScreen()) {
    return "Scrivlume cannot see the screen on this Wayland desktop: it offers no screen copy "
           "to programs (GNOME and KDE Plasma do not), so the lens and the captures stay black. "
           "To use Scrivlume, log out and choose an Xorg/X11 session at the login screen (for "
           "example \"GNOME on Xorg\").";
  }
  return "On this Wayland desktop Scrivlume photographs the screen, but it is not told where the "
         "pointer is, nor when left Ctrl + click is pressed: the lens stays at the top-left "
         "corner of the screen. To capture, run \"scrivlume --capture\" (bind it to a key in the "
         "desktop's settings). For the full lens, choose an Xorg/X11 session at the login screen.";
}

constexpr DisplaySystem kWaylandSystem{.name = "Wayland",
                                       .rootArea = RootArea,
                                       .scaleFactor = ScaleFactor,
                                       .grabScreen = WaylandGrabScreen,
                                       .paintPointer = NoPointer,
                                       .forgetPointerImage = Nothing,
                                       .cursorPos = NoCursorPos,
                                       .keyDown = NoKeyDown,
                                       .buttonsSwapped = No,
                                       .listenForButtons = No,
                                       .readPendingButtons = Nothing,
                                       .frameExtents = NoFrame,
                                       .clientOrigin = NoOrigin,
                                       .windowManagerRunning = Yes,
                                       .raise = NoRaise,
                                       .keepAbove = KeepAbove,
                                       .flush = Flush,
                                       .screenNotice = ScreenNotice,
                                       .watchWorkAreas = Nothing};

}  // namespace

const DisplaySystem* WaylandSystemFor(GdkDisplay* display) {
  if (!GDK_IS_WAYLAND_DISPLAY(display)) return nullptr;
  // Ctrl + click is not shown to a Wayland client; the desktop's shortcut portal may give a
  // trigger of its own.
  WaylandStartShortcut();
  return &kWaylandSystem;
}
