// What only the X server and its window manager know of our top-level windows: the frame around
// them, where they are, and their stacking.
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/gtk/gtk_windows.h"
#include "platform/x11/x11_system.h"

namespace {

// The top-level's X window, or None before GTK realized it.
::Window XWindowOf(HWND window) {
  if (window->widget == nullptr || !gtk_widget_get_realized(window->widget)) return None;
  return gdk_x11_window_get_xid(gtk_widget_get_window(window->widget));
}

}  // namespace

FrameExtents X11FrameExtents(HWND window) {
  FrameExtents extents;
  Display* display = X11Display();
  const ::Window xWindow = XWindowOf(window);
  if (display == nullptr || xWindow == None) return extents;
  const Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
  if (property == None) return extents;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, xWindow, property, 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &remaining, &data) == Success &&
      type == XA_CARDINAL && format == 32 && count == 4) {
    // NOTE: format-32 properties come back as longs, whatever their size on this machine.
    const long* values = reinterpret_cast<const long*>(data);
    extents = {static_cast<int>(values[0]), static_cast<int>(values[1]),
               static_cast<int>(values[2]), static_cast<int>(values[3])};
  }
  if (data != nullptr) XFree(data);
  return extents;
}

bool X11ClientOrigin(HWND window, POINT* origin) {
  Display* display = X11Display();
  const ::Window xWindow = XWindowOf(window);
  if (display == nullptr || xWindow == None) return false;
  // NOTE: ask the server: a window manager may have placed the window elsewhere, and the X
  // window's coordinates are physical pixels even when GTK scales.
  int rootX = 0;
  int rootY = 0;
  ::Window child = None;
  XTranslateCoordinates(display, xWindow, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
  *origin = X11ScreenFromRoot(rootX, rootY);
  return true;
}

bool X11WindowManagerRunning() {
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr || !GDK_IS_X11_SCREEN(screen)) return false;
  return g_strcmp0(gdk_x11_screen_get_window_manager_name(screen), "unknown") != 0;
}

void X11Raise(HWND window) {
  // NOTE: gdk_window_raise is a plain XRaiseWindow: it keeps us on top without a window manager,
  // and it never moves the keyboard focus (unlike gtk_window_present).
  if (window->widget != nullptr && gtk_widget_get_realized(window->widget)) {
    gdk_window_raise(gtk_widget_get_window(window->widget));
  }
}

void X11KeepAbove(HWND window) { gtk_window_set_keep_above(GTK_WINDOW(window->widget), TRUE); }
