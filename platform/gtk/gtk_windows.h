// State of the windowing half of the Linux platform layer: window classes, the window table, the
// message queue and the timers. Internal to platform/gtk and its display systems.
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/gtk_screen_state.h"
#include "platform/seam.h"

// What a window is underneath: decides which widgets it has and which built-in procedure runs.
enum class X11WindowKind { kTopLevel, kChild, kEdit, kMagnifier };

// The pointer image XFixes last gave us, kept until the cursor's serial changes.
struct X11CursorCache {
  unsigned long serial = 0;
  bool valid = false;
  int xhot = 0;
  int yhot = 0;
  std::vector<uint32_t> pixels;  // premultiplied ARGB, as cairo wants it
  cairo_surface_t* surface = nullptr;
};

// Everything the magnifier control keeps between paints.
struct X11Magnifier {
  RECT source{0, 0, 0, 0};
  bool hasSource = false;
  float scaleX = 1.0F;
  float scaleY = 1.0F;
  bool invalid = false;  // InvalidateRect since GTK or UpdateWindow last painted it
};

// One window: a handle of ours points at this record.
struct HWND__ {
  X11WindowKind kind = X11WindowKind::kChild;
  WNDPROC proc = nullptr;
  std::string className;
  HBRUSH background = nullptr;  // the class background brush
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;
  std::vector<HWND> children;
  std::string text;  // caption, or the edit control's text exactly as last set
  bool destroying = false;

  // Geometry in physical pixels. Top-level: outer position on the screen and client size.
  // Child: position in the parent's client area and size.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool shown = false;      // ShowWindow made it visible at least once
  bool minimized = false;  // iconified (or, without a window manager, unmapped)
  bool painted = false;    // drawn at least once since last shown
  bool topmost = false;
  // Sizes we asked X for and whose ConfigureNotify has not come back yet (logical units), and
  // when we last asked (GLib monotonic microseconds).
  std::vector<std::pair<int, int>> pendingSizes;
  gint64 lastSizeRequest = 0;
  // A size the server reported that we did not ask for, set aside while a request of ours was in
  // flight (logical units), and the GLib source that takes it once the request has had its time.
  std::pair<int, int> deferredSize{0, 0};
  guint deferredSizeSource = 0;
  // The outer size the program asked for, kept until the window manager's frame is known.
  int outerWidth = 0;
  int outerHeight = 0;
  bool frameKnown = false;
  // The display system placed the top-level itself (a layer surface): it is where x, y say.
  bool placedBySystem = false;

  GtkWidget* widget = nullptr;     // the outermost widget (GtkWindow for a top-level)
  GtkWidget* container = nullptr;  // where children go (GtkLayout), if any
  GtkWidget* content = nullptr;    // the GtkTextView or GtkDrawingArea of a control

  // The edit control.
  bool userEdited = false;  // the buffer changed since the program last set the text
  bool settingText = false;

  // The magnifier control.
  X11Magnifier magnifier;

  // The edit control's font (WM_SETFONT) and the style that applies it.
  HGDIOBJ font = nullptr;
  GtkCssProvider* fontStyle = nullptr;

  // Smooth-scroll distance, in units of wheel delta, not yet sent (less than one unit).
  double scrollRemainder = 0.0;
};

// The program instance handle main() hands to WinMain.
struct HINSTANCE__ {
  int unused = 0;
};

// A class registered with RegisterClassExA.
struct X11WindowClass {
  std::string name;
  WNDPROC proc = nullptr;
  UINT style = 0;
  HBRUSH background = nullptr;
};

// A running SetTimer timer.
struct X11Timer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  TIMERPROC proc = nullptr;
  guint source = 0;      // the GLib timeout
  bool pending = false;  // a WM_TIMER for it sits in the queue
  bool running = false;  // its callback is executing right now
};

// Raw input: the connection that hears every button press on the display, the window registered
// for the mouse, and the latest events, found by handle (their serial number, from 1).
struct X11RawInput {
  // Its own connection (Xlib's Display), so GTK's XInput set-up stays untouched.
  struct _XDisplay* display = nullptr;
  int opcode = 0;    // the XInput extension's major opcode
  guint source = 0;  // the GLib watch on the connection
  HWND mouseTarget = nullptr;
  bool sink = false;  // RIDEV_INPUTSINK: also while none of our windows is active
  std::deque<RAWINPUT> events;
  uintptr_t firstSerial = 1;  // serial of events.front()
  // The display server's clock to X11TickCount's: the least (arrival - server time) seen, which
  // is the true offset plus the quickest delivery.
  bool clockKnown = false;
  DWORD serverToTick = 0;
};

// Everything the windowing half keeps between calls.
struct X11Windows {
  HWND focus = nullptr;  // the window SetFocus last gave the keyboard focus
  std::vector<X11WindowClass> classes;
  std::vector<std::unique_ptr<HWND__>> windows;
  std::deque<MSG> queue;
  DWORD messageTime = 0;  // the time of the message GetMessageA returned last
  bool quitPending = false;
  int quitCode = 0;
  std::vector<std::unique_ptr<X11Timer>> timers;
  bool magnifierRegistered = false;
  HINSTANCE__ instance;
  char arrowCursor = 0;  // its address is the arrow cursor's handle
  int xfixes = -1;       // -1 not yet asked, 0 missing, 1 usable
  X11CursorCache cursor;
  X11RawInput rawInput;
};

// The one instance of the windowing state.
X11Windows& X11WindowsState();

// The window record behind `window` if it is a live window of ours, else nullptr.
HWND__* X11FindWindow(HWND window);

// The top-level window that `window` belongs to (itself for a top-level).
HWND X11TopLevelOf(HWND window);

// Queues a message at the end of the queue, as PostMessageA does, stamped with the time now or,
// for input, the time the input was made.
void X11PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void X11PostMessageAt(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time);

// Copies window text for WM_GETTEXT into `buffer` of `capacity` bytes, NUL-terminated; returns
// the bytes copied.
LRESULT X11CopyWindowText(const std::string& text, WPARAM capacity, LPARAM buffer);

// Removes every queued message addressed to `window`.
void X11PurgeMessages(HWND window);

// Stops sending raw input to `window` (it is being destroyed; its handle may be reused).
void X11ForgetRawInputTarget(HWND window);

// Stops every timer of `window` (it is being destroyed).
void X11KillWindowTimers(HWND window);
// The running timer of `window` with `id`, or nullptr.
X11Timer* X11FindTimer(HWND window, UINT_PTR id);

// Milliseconds since an arbitrary start, for MSG::time and timer callbacks.
DWORD X11TickCount();

// Connects the handler that turns wheel events on `widget` into WM_MOUSEWHEEL for `window`'s
// top-level; it also keeps the controls from scrolling themselves.
void X11ConnectWheel(GtkWidget* widget, HWND window);

// Creates the GtkWindow of a top-level window with its container; size and place follow the
// record (outer = client until a window manager reports its frame).
void X11CreateTopLevelWidgets(HWND window);

// Creates the widgets of a child of a registered class (a plain container).
void X11CreateChildWidgets(HWND window);

// Creates the widgets of an "edit" control and shows its initial text.
void X11CreateEditWidgets(HWND window);

// Creates the widgets of a WC_MAGNIFIER control.
void X11CreateMagnifierWidgets(HWND window);

// The built-in window procedures of the two control classes.
LRESULT CALLBACK X11EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK X11MagnifierProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Asks GTK for a new client size (physical pixels) and remembers the request, so that the
// configure notifications answering older requests are not mistaken for new sizes.
void X11RequestClientSize(HWND window, int width, int height);

// Fits the client area into the outer size the program asked for, once the window manager has
// told us the size of its frame.
void X11FitIntoFrame(HWND window);

// Places a child's widget in its parent's container at its recorded place and size; a child of
// zero width or height is hidden, since GTK cannot make a widget smaller than one pixel.
void X11PlaceChild(HWND window);

// The part of the magnifier's source that lies on the monitors, what its paint grabs; false when
// none does (the lens is all black).
bool X11MagnifierGrabRect(const X11Magnifier& magnifier, X11Rect* rect);

// Draws the pointer image `surface` over the magnifier's view, its top-left corner at (`left`,
// `top`) in the source's pixels, magnified smoothly as the view is.
void X11PaintPointerSurface(cairo_t* cr, const X11Magnifier& magnifier, cairo_surface_t* surface,
                            double left, double top);

// Paints the magnifier into its window at once and has the server draw it (UpdateWindow);
// false when there is nothing on the screen to paint (hidden, minimized or of zero size).
bool X11PaintMagnifierNow(HWND window);

// The program's instance handle.
HINSTANCE X11Instance();
