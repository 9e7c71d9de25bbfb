// Helpers for the X11 screen-layer tests: painting known pixels on the test's private Xvfb.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

// A 0xRRGGBB colour at an exact place on the screen.
struct PaintedRect {
  int x;
  int y;
  int width;
  int height;
  uint32_t rgb;
};

// Maps an override-redirect window filled with `rect.rgb` at `rect`'s place; the server paints
// it before XSync returns, no window manager involved.
Window MapSolidWindow(Display* display, const PaintedRect& rect);

// Sets the root window's background to a solid colour and repaints it.
void PaintRootSolid(Display* display, uint32_t rgb);

// Sets the root window's background to `Gradient` over the whole screen.
void PaintRootGradient(Display* display);

// A colour unique to each pixel of a 1920 x 1080 screen; never black.
uint32_t Gradient(int x, int y);

// The B, G, R bytes of a 32-bit pixel as 0xRRGGBB (the fourth byte is ignored).
uint32_t RgbAt(const uint8_t* pixel);
