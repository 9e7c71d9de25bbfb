// The screen half of the Linux platform layer, as seen by the windowing half: the scale factor,
// screen grabs and the conversion between root and screen pixels, whatever the display system.
#pragma once

#include <cstdint>

#include "platform/seam.h"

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
// reused image; the parts outside the screen come out black. False on failure, and always where
// the display system shows us no screen.
bool GrabScreen(X11GrabSlot slot, int x, int y, int width, int height, X11Image* out);

// Makes the memory block the next `width` x `height` bitmap will draw into, and maps its pages.
void X11PrepareBitmapMemory(int width, int height);

// Our screen coordinates are root-window pixels less the primary monitor's top-left corner, so
// the primary starts at (0, 0) and a monitor left of or above it has negative coordinates, as on
// Windows. Converts a root-window point to screen coordinates.
POINT X11ScreenFromRoot(int rootX, int rootY);
// Converts a screen point to root-window pixels.
POINT X11RootFromScreen(int x, int y);
