// The X display shared with GTK, the scale factor, the primary display's geometry and the
// screen metrics derived from it.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/x11/x11_screen_state.h"

// A function-local static, so that it exists before its first use.
X11Screen& X11ScreenState() {
  static X11Screen state;
  return state;
}

namespace {

// Ends the program with one line when the X server goes away; Xlib exits anyway once this returns.
// NOTE: GDK's own handler, installed when it opens the display, ends the process with status 1
// and prints nothing (its note of the lost connection is a debug message), so a user whose
// X server went away saw no reason at all.
int LostDisplay(Display* /*display*/) {
  std::fputs("scrivlume: lost the connection to the X display\n", stderr);
  // Nothing more may talk to the dead connection, not even exit handlers.
  _exit(1);
}

}  // namespace

Display* X11Display() {
  X11Screen& state = X11ScreenState();
  if (state.display || state.displayTried) return state.display;
  state.displayTried = true;
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  if (!gdkDisplay) {
    // NOTE: everything below talks Xlib, so GTK must not pick Wayland even when it could.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) return nullptr;
    gdkDisplay = gdk_display_get_default();
  }
  if (!gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay)) return nullptr;
  state.display = gdk_x11_display_get_xdisplay(gdkDisplay);
  XSetIOErrorHandler(LostDisplay);
  return state.display;
}

int X11ScaleFactor() {
  if (!X11Display()) return 1;
  return std::max(1, gdk_window_get_scale_factor(gdk_get_default_root_window()));
}

// The primary monitor in root pixels; GDK reports monitors in scaled units, so multiply back.
X11Rect X11PrimaryRect() {
  Display* display = X11Display();
  if (!display) return X11Rect{0, 0, 0, 0};
  Screen* screen = DefaultScreenOfDisplay(display);
  const X11Rect root{0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  // NOTE: with one monitor the root size is exact, while GDK's scaled geometry would lose the
  // last pixel of an odd-sized screen under GDK_SCALE=2.
  if (gdk_display_get_n_monitors(gdkDisplay) <= 1) return root;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(gdkDisplay);
  if (!monitor) monitor = gdk_display_get_monitor(gdkDisplay, 0);
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  const int left = std::clamp(geometry.x * scale, 0, root.width);
  const int top = std::clamp(geometry.y * scale, 0, root.height);
  const int right = std::clamp((geometry.x + geometry.width) * scale, left, root.width);
  const int bottom = std::clamp((geometry.y + geometry.height) * scale, top, root.height);
  return X11Rect{left, top, right - left, bottom - top};
}

void X11PrimaryOrigin(int* x, int* y) {
  const X11Rect primary = X11PrimaryRect();
  *x = primary.x;
  *y = primary.y;
}

// Primary display width and height in physical pixels, and whether the buttons are swapped; 0 for
// other indexes or without a display.
int WINAPI GetSystemMetrics(int index) {
  if (index == SM_SWAPBUTTON) return X11ButtonsSwapped() ? 1 : 0;
  if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
  const X11Rect primary = X11PrimaryRect();
  return index == SM_CXSCREEN ? primary.width : primary.height;
}

// Returns once the X server has carried out everything drawn so far, so that a grab of the screen
// sees it: the X server is the compositor here, and what it has processed is on the screen.
// NOTE: our paints (UpdateWindow on the magnifier) already end in XSync, so this is one round
// trip that finds nothing left to do.
HRESULT WINAPI DwmFlush(void) {
  if (Display* display = X11Display()) XSync(display, False);
  return S_OK;
}
