// The Wayland display system. GTK draws our windows natively; what a Wayland client is not shown
// (the screen's pixels, the pointer outside our windows, the keys held elsewhere, the stacking of
// other clients' windows) is answered with an honest "no" until a desktop's own channel (the
// screen-cast portal, wlr-screencopy) provides it.
#include <gdk/gdkwayland.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/gtk/display_system.h"
#include "platform/gtk/gtk_windows.h"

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

// NOTE: a Wayland client sees no pixels but its own; the screen comes only from the desktop
// (a screen cast), which this system does not open yet, so every grab fails and the lens and the
// capture say so.
bool NoGrab(X11GrabSlot /*slot*/, int /*x*/, int /*y*/, int /*width*/, int /*height*/,
            X11Image* /*out*/) {
  return false;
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

constexpr DisplaySystem kWaylandSystem{.name = "Wayland",
                                       .rootArea = RootArea,
                                       .scaleFactor = ScaleFactor,
                                       .grabScreen = NoGrab,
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
                                       .watchWorkAreas = Nothing};

}  // namespace

const DisplaySystem* WaylandSystemFor(GdkDisplay* display) {
  return GDK_IS_WAYLAND_DISPLAY(display) ? &kWaylandSystem : nullptr;
}
