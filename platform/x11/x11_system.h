// The X11 display system: the Xlib connection GTK opened, and what only the X server can tell
// (root grabs, the global pointer and keys, raw buttons, frames, stacking). Internal to the
// Linux layer.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gtk/display_system.h"

// One grab slot's pixels: a shared-memory segment kept between grabs, or without MIT-SHM a
// client-side buffer.
struct X11GrabBuffer {
  XShmSegmentInfo segment{};  // shmaddr is null while no segment is attached
  std::size_t segmentBytes = 0;
  XImage* image = nullptr;  // header describing the last grab; its data belongs to us
  std::vector<uint8_t> clientPixels;
};

// Everything the X11 system keeps between calls.
struct X11Connection {
  Display* display = nullptr;  // GTK's, set when the program runs on X11
  int sharedMemory = -1;       // -1 not yet probed, 0 unusable, 1 usable
  bool sharedMemoryAllowed = true;
  X11GrabBuffer slots[2];
};

// The one instance of the X11 system's state.
X11Connection& X11ConnectionState();

// The X display GTK opened; opens the display on first use. nullptr when the program does not
// run on X11 (no display, or a Wayland one).
Display* X11Display();

// Copies the screen rectangle (physical pixels, primary-display coordinates) into the slot's
// reused shared-memory image; the parts outside the screen come out black. False on failure.
bool X11GrabScreen(X11GrabSlot slot, int x, int y, int width, int height, X11Image* out);

// Lets tests force the XGetImage path that serves displays without MIT-SHM.
void X11SetSharedMemoryAllowed(bool allowed);

// The pointer in screen pixels, from the server.
bool X11CursorPos(POINT* point);
// True while the physical key or button is down, from the server's keymap and pointer state.
bool X11KeyDown(int virtualKey);
// True when the pointer mapping makes the physical right button the primary (left) one.
bool X11ButtonsSwapped();

// Opens the raw connection that hears every button press on the display (XInput 2.1).
bool X11ListenForButtons();
// Delivers what the raw connection has received.
void X11ReadPendingButtons();

// _NET_FRAME_EXTENTS of a mapped top-level; all zero without a window manager.
FrameExtents X11FrameExtents(HWND window);
// The client area's corner on the screen, asked of the server.
bool X11ClientOrigin(HWND window, POINT* origin);
// True when a window manager runs on the screen.
bool X11WindowManagerRunning();
// Raises the top-level with XRaiseWindow.
void X11Raise(HWND window);
// Asks the window manager to keep the top-level above others.
void X11KeepAbove(HWND window);

// Draws the XFixes pointer image where the pointer is inside the magnifier's source.
void X11PaintPointer(cairo_t* cr, const X11Magnifier& magnifier);
// Drops the cached pointer image.
void X11ForgetPointerImage();
