// What the shared GTK layer asks of the display system it runs on: the few things GTK answers
// differently, or not at all, on X11 and on Wayland. One program chooses its system at start;
// the shared code reaches it only through this table.
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>

#include <string>

#include "platform/gtk/gtk_screen.h"
#include "platform/gtk/gtk_screen_state.h"
#include "platform/seam.h"

struct X11Magnifier;

// The frame a window manager draws around a top-level window, in physical pixels.
struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// One display system's answers. Every entry but the last is set; a system that cannot do something
// says so by failing (false, zero), never by pretending.
struct DisplaySystem {
  const char* name;  // "X11" or "Wayland"
  // The area all monitors span, in root pixels (the root window on X11).
  X11Rect (*rootArea)();
  // GTK's scale factor, 1 when unscaled.
  int (*scaleFactor)();
  // The screen grab behind GrabScreen.
  bool (*grabScreen)(X11GrabSlot slot, int x, int y, int width, int height, X11Image* out);
  // Draws the pointer into the magnifier's paint, magnified like the screen; nothing when the
  // system does not show it.
  void (*paintPointer)(cairo_t* cr, const X11Magnifier& magnifier);
  // Draws, over the magnifier's paint, what lets the system find the lens on the screen;
  // nothing where the system is told where windows are.
  void (*markLens)(cairo_t* cr, HWND magnifier);
  // Drops what is kept of the pointer image.
  void (*forgetPointerImage)();
  // The pointer in screen pixels, wherever it is; false when the system does not tell.
  bool (*cursorPos)(POINT* point);
  // True while the physical key or button is down, whichever window has the focus.
  bool (*keyDown)(int virtualKey);
  // True when the pointer mapping makes the physical right button the primary one.
  bool (*buttonsSwapped)();
  // Starts delivering every button press and release through DeliverRawButton; false when the
  // system cannot report them.
  bool (*listenForButtons)();
  // Delivers the presses and releases that have arrived but not been read yet.
  void (*readPendingButtons)();
  // The window manager's frame around a mapped top-level; all zero when unknown.
  FrameExtents (*frameExtents)(HWND window);
  // Where the top-level's client area starts on the screen; false when the system does not say.
  bool (*clientOrigin)(HWND window, POINT* origin);
  // Places a top-level at window->x, window->y itself, before it is first shown and at each move,
  // where the system can (a layer surface above every window): true then, and the system knows
  // where the window is; false leaves the placing to the window manager.
  bool (*placeTopLevel)(HWND window);
  // True when something on the screen iconifies windows.
  bool (*windowManagerRunning)();
  // Raises the top-level above the other windows, without taking the focus.
  void (*raise)(HWND window);
  // Keeps the top-level above ordinary windows from now on.
  void (*keepAbove)(HWND window);
  // Returns once the display has carried out everything drawn so far.
  void (*flush)();
  // What to tell the user at start about seeing the screen (ScreenAccessNotice); null: nothing.
  const char* (*screenNotice)();
  // Why a screen grab failed, in this desktop's words (ScreenReadFailureNotice).
  const char* (*readFailureNotice)();
  // Starts noticing changes of the monitors' work areas (clearing X11Screen::workAreas).
  void (*watchWorkAreas)();
  // True when the magnifier would paint the very picture it painted last (same source, scale,
  // pointer and screen pixels), so that its invalidation can leave it alone. The one entry that
  // may be null: a system that cannot tell repaints at every invalidation.
  bool (*lensUnchanged)(HWND magnifier);
};

// The display system the program runs on; the first call opens GTK's display (on Wayland when
// WAYLAND_DISPLAY names one and GDK can use it, else on X11). A system whose every call fails
// when no display can be opened.
const DisplaySystem& ActiveDisplaySystem();

// True when a display is open (the first call tries to open it).
bool DisplaySystemOpen();

// The X11 system when GDK runs on X11 (and makes it ready), else nullptr.
const DisplaySystem* X11SystemFor(GdkDisplay* display);

// The Wayland system when GDK runs on Wayland (and makes it ready), else nullptr.
const DisplaySystem* WaylandSystemFor(GdkDisplay* display);

// The notice for a program that reaches the screen only through X: none in an X11 session; in a
// Wayland session (XWayland) the screen stays black.
const char* SessionTypeNotice();

// Hands a raw button press or release (RI_MOUSE_* flag) to the window registered for raw input;
// `time` is when it was made, on X11TickCount's clock (its WM_INPUT's GetMessageTime).
void DeliverRawButton(USHORT flag, DWORD time);

// Asks for a capture from within the program (a desktop shortcut's activation): the tick takes
// it with TakeCaptureRequest, as it takes `scrivlume --capture`'s, with no one to answer.
void PostCaptureRequest();

// Posts a notice for TakeScreenAccessChange, replacing one not yet taken.
void PostScreenAccessChange(const std::string& notice);
