// XTest- and Xlib-based driving of a real display, for end-to-end tests and the demonstration.
#include "tools/xdrive.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

// The process id a window's client put in its _NET_WM_PID, or -1.
long WindowPid(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && count == 1 && format == 32) {
    // Xlib hands back format 32 data as an array of C longs, even where a long is 64 bits, so the
    // value is read as unsigned long and not as a 32-bit integer.
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return pid;
}

// Calls `visit` for each mapped window named `name` under `parent`, at any depth (a window
// manager puts each top-level window in a frame of its own), until it answers true; true then.
bool VisitNamed(Display* display, Window parent, const char* name,
                const std::function<bool(Window)>& visit) {
  Window root = 0;
  Window parentOut = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root, &parentOut, &children, &count) == 0) return false;
  bool done = false;
  for (unsigned int i = 0; i < count && !done; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
        attributes.map_state != IsViewable) {
      continue;
    }
    char* windowName = nullptr;
    if (XFetchName(display, children[i], &windowName) != 0 && windowName != nullptr) {
      done = std::strcmp(windowName, name) == 0 && visit(children[i]);
      XFree(windowName);
    }
    if (!done) done = VisitNamed(display, children[i], name, visit);
  }
  if (children != nullptr) XFree(children);
  return done;
}

// Searches the children of `parent` for a mapped window named `name`, of the process `pid`
// unless that is -1.
Window FindNamed(Display* display, Window parent, const char* name, long pid = -1) {
  Window found = 0;
  VisitNamed(display, parent, name, [&](Window window) {
    if (pid != -1 && WindowPid(display, window) != pid) return false;
    found = window;
    return true;
  });
  return found;
}

// The handler VanishedWindowsIgnored replaced, for the errors it does not ignore.
int (*handlerBefore)(Display*, XErrorEvent*) = nullptr;

// Ignores errors about windows that are gone; hands every other one on.
int IgnoreVanishedWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return handlerBefore != nullptr ? handlerBefore(display, error) : 0;
}

// The driver's window that owns the clipboard while it holds nothing, and its display.
struct ClipboardClaim {
  Display* display = nullptr;
  Window owner = 0;
};

// One claim is kept for the whole process. A later ClaimClipboard overwrites it, and ReadClipboard
// compares the current clipboard owner with it.
ClipboardClaim& Claim() {
  static ClipboardClaim claim;
  return claim;
}

}  // namespace

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int CountWindows(Display* display, Window parent, const char* name) {
  const VanishedWindowsIgnored gone(display);
  int found = 0;
  VisitNamed(display, parent, name, [&found](Window) {
    ++found;
    return false;
  });
  return found;
}

VanishedWindowsIgnored::VanishedWindowsIgnored(Display* display) : display_(display) {
  XSync(display_, False);
  previous_ = XSetErrorHandler(IgnoreVanishedWindows);
  // One inside another keeps the outer one's handler to hand errors on to.
  if (previous_ != IgnoreVanishedWindows) handlerBefore = previous_;
}

VanishedWindowsIgnored::~VanishedWindowsIgnored() {
  // The errors of the requests made meanwhile arrive before the handler goes back.
  XSync(display_, False);
  XSetErrorHandler(previous_);
  if (previous_ != IgnoreVanishedWindows) handlerBefore = nullptr;
}

std::optional<WindowBox> WaitForWindow(Display* display, const char* name, int timeoutMs) {
  const VanishedWindowsIgnored gone(display);
  for (int waited = 0; waited <= timeoutMs; waited += 50) {
    const Window window = FindNamed(display, DefaultRootWindow(display), name);
    if (window != 0) return WindowGeometry(display, window);
    SleepMs(50);
  }
  return std::nullopt;
}

std::optional<WindowBox> WaitForWindowOf(Display* display, const char* name, long pid,
                                         int timeoutMs) {
  const VanishedWindowsIgnored gone(display);
  for (int waited = 0; waited <= timeoutMs; waited += 50) {
    const Window window = FindNamed(display, DefaultRootWindow(display), name, pid);
    if (window != 0) return WindowGeometry(display, window);
    SleepMs(50);
  }
  return std::nullopt;
}

// Drawn means that two captures in a row, 100 ms apart, are identical and not all one colour. With
// captures blank, A, B, B it returns true at the fourth, so success takes at least two captures.
// Content that keeps changing runs into the timeout.
bool WaitUntilDrawn(Display* display, const WindowBox& box, int timeoutMs) {
  std::vector<unsigned long> previous;
  for (int waited = 0; waited <= timeoutMs; waited += 100) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), box.x, box.y, box.width,
                              box.height, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    std::vector<unsigned long> pixels;
    pixels.reserve(static_cast<std::size_t>(image->width) * image->height);
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) pixels.push_back(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    const bool uniform =
        std::all_of(pixels.begin(), pixels.end(), [&](unsigned long p) { return p == pixels[0]; });
    if (!uniform && pixels == previous) return true;
    previous = uniform ? std::vector<unsigned long>{} : std::move(pixels);
    SleepMs(100);
  }
  return false;
}

WindowBox WindowGeometry(Display* display, Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  int x = 0;
  int y = 0;
  Window child = 0;
  // The attributes give a position relative to the parent, so the window's own origin is
  // translated to root coordinates to get its place on the screen.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return WindowBox{window, x, y, attributes.width, attributes.height};
}

void MovePointer(Display* display, int x, int y) {
  // Screen -1 means the screen the pointer is already on. The XSync after it returns once the
  // server has processed the motion, so a following press lands at the new position.
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);
}

void PressKey(Display* display, unsigned long keysym, bool down) {
  // XTest fakes physical keys, so the keysym is mapped to a keycode and no modifier is added. A
  // key sent down stays down until a matching call releases it.
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down ? True : False, CurrentTime);
  XSync(display, False);
}

void PressButton(Display* display, unsigned int button, bool down) {
  XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
  XSync(display, False);
}

// Control goes down before the button and comes up after it, so it is held at both the press and
// the release. The sleeps add up to 240 ms.
void ClickChord(Display* display) {
  // NOTE: the program polls once a tick; each state is held long enough for a tick to see it.
  PressKey(display, XK_Control_L, true);
  SleepMs(60);
  PressButton(display, 1, true);
  SleepMs(120);
  PressButton(display, 1, false);
  SleepMs(60);
  PressKey(display, XK_Control_L, false);
}

void TapButton(Display* display, unsigned int button) {
  XTestFakeButtonEvent(display, button, True, CurrentTime);
  XTestFakeButtonEvent(display, button, False, CurrentTime);
  XSync(display, False);
}

void TapChord(Display* display, unsigned long keysym, unsigned int button) {
  PressKey(display, keysym, true);
  SleepMs(100);
  TapButton(display, button);
  SleepMs(100);
  PressKey(display, keysym, false);
}

void ClaimClipboard(Display* display) {
  // NOTE: a window per claim, not one kept for the display: a display closed and opened again may
  // come back at the same address, and a window of the closed connection is gone. The small
  // unmapped windows go with the connection.
  ClipboardClaim& claim = Claim();
  claim.display = display;
  claim.owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  // Taking the selection ends the previous owner's hold, so until another client copies something
  // the server reports this window as the owner.
  XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False), claim.owner, CurrentTime);
  XSync(display, False);
}

// The claim comes first so that ReadClipboard can later tell whether the copy took place. The
// click at (x, y) is there to focus the text, and Control stays down across both A and C. The copy
// may still be under way on return; ReadClipboard waits for it.
void SelectAllAndCopy(Display* display, int x, int y) {
  ClaimClipboard(display);
  MovePointer(display, x, y);
  PressButton(display, 1, true);
  PressButton(display, 1, false);
  SleepMs(100);
  PressKey(display, XK_Control_L, true);
  PressKey(display, XK_a, true);
  PressKey(display, XK_a, false);
  SleepMs(50);
  PressKey(display, XK_c, true);
  PressKey(display, XK_c, false);
  PressKey(display, XK_Control_L, false);
  SleepMs(100);
}

// An empty string means nothing was copied since the claim on this display; no value means the
// owner refused the conversion or did not answer in time.
std::optional<std::string> ReadClipboard(Display* display, int timeoutMs) {
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom property = XInternAtom(display, "SCRIVLUME_CLIPBOARD", False);
  // NOTE: a copy from an empty text box takes nothing and leaves the clipboard as it was, so
  // reading it would give an earlier copy's text; with the driver's own claim still in place,
  // nothing was copied.
  const ClipboardClaim& claim = Claim();
  if (claim.display == display) {
    int waited = 0;
    while (XGetSelectionOwner(display, clipboard) == claim.owner && waited < timeoutMs) {
      SleepMs(10);
      waited += 10;
    }
    if (XGetSelectionOwner(display, clipboard) == claim.owner) return std::string();
    // Both waits share one budget: with 1000 ms given and 230 spent waiting for a new owner, 770
    // remain for the conversion.
    timeoutMs -= waited;
  }
  const Window requestor =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  // The owner answers by storing the text in this property on the requestor window and then
  // sending SelectionNotify, which is why a window is needed at all.
  XConvertSelection(display, clipboard, utf8, property, requestor, CurrentTime);
  XFlush(display);
  std::optional<std::string> text;
  for (int waited = 0; waited <= timeoutMs && !text; waited += 10) {
    XEvent event{};
    // Only this requestor's notification is taken; other events stay in the queue for whoever
    // reads them.
    if (XCheckTypedWindowEvent(display, requestor, SelectionNotify, &event) == 0) {
      SleepMs(10);
      continue;
    }
    if (event.xselection.property == None) break;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The length is in four-byte units, so 1 << 24 allows 64 MiB. True deletes the property once
    // it has been read to its end.
    XGetWindowProperty(display, requestor, property, 0, 1 << 24, True, AnyPropertyType, &type,
                       &format, &items, &remaining, &data);
    text = std::string(reinterpret_cast<const char*>(data), items);
    if (data != nullptr) XFree(data);
  }
  XDestroyWindow(display, requestor);
  return text;
}

// Asks the program to close the window itself, as a window manager's close button does, so its own
// closing code runs. The call does not wait for the window to go.
void RequestClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window, whatever events
  // it has selected.
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}
