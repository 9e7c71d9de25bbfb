// The X11 display system: GTK's Xlib connection, its loss, the root window's size and scale,
// the server's flush, and the table the shared layer calls through.
#include "platform/x11/x11_system.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>

#include "common/report.h"

namespace {

// Ends the program with one line when the X server goes away; Xlib exits anyway once this returns.
// NOTE: GDK's own handler, installed when it opens the display, ends the process with status 1
// and prints nothing (its note of the lost connection is a debug message), so a user whose
// X server went away saw no reason at all.
int LostDisplay(Display* /*display*/) {
  ReportError("lost the connection to the X display");
  // Nothing more may talk to the dead connection, not even exit handlers.
  _exit(1);
}

// The root window's size.
X11Rect RootArea() {
  Display* display = X11ConnectionState().display;
  Screen* screen = DefaultScreenOfDisplay(display);
  return X11Rect{0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
}

// GTK's scale factor (GDK_SCALE), read from the root window.
int ScaleFactor() {
  return std::max(1, gdk_window_get_scale_factor(gdk_get_default_root_window()));
}

// Forgets the work areas read so far when a property of the root window changes: the window
// manager keeps the work area there (_NET_WORKAREA, _GTK_WORKAREAS_D*).
GdkFilterReturn ForgetWorkAreas(GdkXEvent* xevent, GdkEvent* /*event*/, gpointer /*data*/) {
  if (static_cast<XEvent*>(xevent)->type == PropertyNotify) X11ScreenState().workAreas.clear();
  return GDK_FILTER_CONTINUE;
}

// Has GDK report the root window's property changes to ForgetWorkAreas.
// NOTE: GDK reads each work area from the root window's properties, a round trip to the server
// every time, so the areas are kept until a property changes.
void WatchWorkAreas() {
  GdkWindow* rootWindow = gdk_get_default_root_window();
  gdk_window_set_events(rootWindow, static_cast<GdkEventMask>(gdk_window_get_events(rootWindow) |
                                                              GDK_PROPERTY_CHANGE_MASK));
  gdk_window_add_filter(rootWindow, ForgetWorkAreas, nullptr);
}

// Returns once the X server has carried out everything drawn so far: the X server is the
// compositor here, and what it has processed is on the screen.
// NOTE: our paints (UpdateWindow on the magnifier) already end in XSync, so DwmFlush is one round
// trip that finds nothing left to do.
void Flush() { XSync(X11ConnectionState().display, False); }

// The window manager places top-levels; GTK passes on where the program asked for.
bool X11LeavePlacing(HWND /*window*/) { return false; }

// The X server says where windows are: the lens needs no mark.
void NoMark(cairo_t* /*cr*/, HWND /*magnifier*/) {}

// An X server refuses a root-window grab only when the display or its shared memory went away.
const char* ReadFailureNotice() {
  return "the X server did not hand over the screen's pixels (the display may have closed). Try "
         "again.";
}

constexpr DisplaySystem kX11System{.name = "X11",
                                   .rootArea = RootArea,
                                   .scaleFactor = ScaleFactor,
                                   .grabScreen = X11GrabScreen,
                                   .paintPointer = X11PaintPointer,
                                   .markLens = NoMark,
                                   .forgetPointerImage = X11ForgetPointerImage,
                                   .cursorPos = X11CursorPos,
                                   .keyDown = X11KeyDown,
                                   .buttonsSwapped = X11ButtonsSwapped,
                                   .listenForButtons = X11ListenForButtons,
                                   .readPendingButtons = X11ReadPendingButtons,
                                   .frameExtents = X11FrameExtents,
                                   .clientOrigin = X11ClientOrigin,
                                   .placeTopLevel = X11LeavePlacing,
                                   .windowManagerRunning = X11WindowManagerRunning,
                                   .raise = X11Raise,
                                   .keepAbove = X11KeepAbove,
                                   .flush = Flush,
                                   .screenNotice = SessionTypeNotice,
                                   .readFailureNotice = ReadFailureNotice,
                                   .watchWorkAreas = WatchWorkAreas,
                                   .lensUnchanged = nullptr};

}  // namespace

// A function-local static, so that it exists before its first use.
X11Connection& X11ConnectionState() {
  static X11Connection state;
  return state;
}

Display* X11Display() {
  ActiveDisplaySystem();
  return X11ConnectionState().display;
}

const DisplaySystem* X11SystemFor(GdkDisplay* display) {
  if (!GDK_IS_X11_DISPLAY(display)) return nullptr;
  X11ConnectionState().display = gdk_x11_display_get_xdisplay(display);
  XSetIOErrorHandler(LostDisplay);
  return &kX11System;
}
