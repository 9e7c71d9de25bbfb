// The contract tests' driver for the X11 implementation: real input through XTest on a
// connection of our own, a plain X window for screen patterns, wall-clock time.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/platform/driver.h"
#include "tools/xdrive.h"

namespace {

// The driver's own X connection and pattern window.
struct X11Driver {
  Display* display = nullptr;
  Window pattern = 0;
};

X11Driver& Driver() {
  static X11Driver driver;
  if (driver.display == nullptr) {
    driver.display = XOpenDisplay(nullptr);
    if (driver.display == nullptr) {
      std::fprintf(stderr, "contract_x11: cannot open the X display\n");
      std::abort();
    }
  }
  return driver;
}

// Finds a top-level X window by its title (WM_NAME or _NET_WM_NAME), searching the tree.
Window FindByTitle(Display* display, Window root, const char* title) {
  Window parent = 0, rootReturn = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (std::strcmp(name, title) == 0) found = children[i];
      XFree(name);
    }
    if (found != 0) break;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], netName, 0, 1024, False, utf8, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr) {
      if (std::strcmp(reinterpret_cast<char*>(data), title) == 0) found = children[i];
      XFree(data);
    }
    if (found == 0) found = FindByTitle(display, children[i], title);
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

// Nothing to reset: every test cleans up its own windows.
bool DriverSetUp() {
  Driver();
  return false;
}

// Nothing to check: misuse shows as wrong results.
void DriverTearDown() {}

// Wall-clock milliseconds.
uint64_t DriverClockMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// XTest motion.
void DriverMovePointer(int x, int y) { MovePointer(Driver().display, x, y); }

// XTest key or button events: Control_L, Control_R, physical button 1 or 3.
void DriverPress(int virtualKey, bool down) {
  Display* d = Driver().display;
  if (virtualKey == VK_LBUTTON || virtualKey == VK_RBUTTON) {
    PressButton(d, virtualKey == VK_LBUTTON ? 1 : 3, down);
  } else {
    PressKey(d, virtualKey == VK_RCONTROL ? XK_Control_R : XK_Control_L, down);
  }
}

// Buttons 4 (up, away from the user) and 5 (down), pressed and released once per notch.
void DriverWheel(int notches) {
  Display* d = Driver().display;
  const unsigned int button = notches > 0 ? 4 : 5;
  for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
    PressButton(d, button, true);
    PressButton(d, button, false);
  }
}

// The pointer mapping with buttons 1 and 3 exchanged, as left-handed settings make it.
void DriverSwapButtons(bool swapped) {
  Display* d = Driver().display;
  unsigned char map[32] = {};
  const int count = XGetPointerMapping(d, map, sizeof map);
  if (count < 3) return;
  map[0] = swapped ? 3 : 1;
  map[2] = swapped ? 1 : 3;
  // NOTE: the server refuses a new mapping (MappingBusy) while a button involved is down.
  XSetPointerMapping(d, map, count);
  XSync(d, False);
}

// A smooth-scroll event for our window under the pointer, as GDK makes one from a touchpad.
// NOTE: Xvfb's only pointer is the XTest device, which has no scroll valuators, so no smooth
// scrolling can come from the server here; the event is the one GDK would build from them
// (delta_y in notches, downwards positive).
void DriverWheelDelta(int delta) {
  XSync(Driver().display, False);
  GdkDisplay* display = gdk_display_get_default();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0;
  int y = 0;
  GdkWindow* window = gdk_device_get_window_at_position(pointer, &x, &y);
  if (window == nullptr) {
    std::fprintf(stderr, "contract_x11: no window of ours under the pointer to scroll\n");
    return;
  }
  int rootX = 0;
  int rootY = 0;
  gdk_device_get_position(pointer, nullptr, &rootX, &rootY);
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(window));
  event->scroll.send_event = FALSE;
  event->scroll.time = GDK_CURRENT_TIME;
  event->scroll.x = x;
  event->scroll.y = y;
  event->scroll.x_root = rootX;
  event->scroll.y_root = rootY;
  event->scroll.direction = GDK_SCROLL_SMOOTH;
  event->scroll.delta_x = 0.0;
  event->scroll.delta_y = -delta / 120.0;
  gdk_event_set_device(event, pointer);
  gdk_event_put(event);
  gdk_event_free(event);
}

// WM_DELETE_WINDOW, as a window manager sends it when the close button is clicked.
void DriverClose(HWND, const char* caption) {
  Display* d = Driver().display;
  const Window target = FindByTitle(d, DefaultRootWindow(d), caption);
  if (target == 0) {
    std::fprintf(stderr, "contract_x11: no X window titled \"%s\"\n", caption);
    return;
  }
  RequestClose(d, target);
}

// An override-redirect window whose background pixmap holds the pattern, raised above all.
void DriverShowPattern(RECT area, PatternFn pattern) {
  DriverHidePattern();
  X11Driver& driver = Driver();
  Display* d = driver.display;
  const int screen = DefaultScreen(d);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  XImage* image = XCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap, 0,
                               nullptr, width, height, 32, 0);
  image->data =
      static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) XPutPixel(image, x, y, pattern(area.left + x, area.top + y));
  }
  const Window root = RootWindow(d, screen);
  const Pixmap pixmap = XCreatePixmap(d, root, width, height, DefaultDepth(d, screen));
  GC gc = XCreateGC(d, pixmap, 0, nullptr);
  XPutImage(d, pixmap, gc, image, 0, 0, 0, 0, width, height);
  XFreeGC(d, gc);
  XDestroyImage(image);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixmap = pixmap;
  driver.pattern =
      XCreateWindow(d, root, area.left, area.top, width, height, 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWBackPixmap, &attributes);
  XFreePixmap(d, pixmap);
  XMapRaised(d, driver.pattern);
  XSync(d, False);
  // The server paints the background when the window becomes viewable.
  for (int i = 0; i < 200; ++i) {
    XWindowAttributes state{};
    XGetWindowAttributes(d, driver.pattern, &state);
    if (state.map_state == IsViewable) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  XSync(d, False);
}

// Unmaps and destroys the pattern window.
void DriverHidePattern() {
  X11Driver& driver = Driver();
  if (driver.pattern == 0) return;
  XDestroyWindow(driver.display, driver.pattern);
  driver.pattern = 0;
  XSync(driver.display, False);
}

// The X11 layer always has its magnifier.
const char* DriverMagnifierMissing() { return nullptr; }
