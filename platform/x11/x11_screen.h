// The screen half of the Linux platform layer, as seen by the windowing half: the X display,
// the scale factor and fast screen grabs.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

// The X display GTK opened; initializes GTK on first use (gtk_init_check). nullptr when no
// display can be opened.
Display* X11Display();

// GTK's scale factor (GDK_SCALE), 1 when unscaled. Our coordinates are always physical pixels.
int X11ScaleFactor();

// Top-down 32-bit B, G, R, X pixels owned by the grabber, valid until the next grab in the same
// slot.
struct X11Image {
  const uint8_t* pixels;
  int width;
  int height;
  int stride;
};

// Each slot keeps its own image, so a lens grab never invalidates a capture in progress.
enum class X11GrabSlot { kCapture, kLens };

// Copies the screen rectangle (physical pixels, primary-display coordinates) into the slot's
// reused shared-memory image; the parts outside the screen come out black. False on failure.
bool X11GrabScreen(X11GrabSlot slot, int x, int y, int width, int height, X11Image* out);

// The primary display's top-left corner in root-window pixels; (0, 0) unless the primary monitor
// sits at an offset in a multi-monitor layout. Root coordinates minus this are our screen
// coordinates (GetCursorPos, GetSystemMetrics and X11GrabScreen all use it).
void X11PrimaryOrigin(int* x, int* y);

// True when the pointer mapping makes the physical right button the primary (left) one.
bool X11ButtonsSwapped();
