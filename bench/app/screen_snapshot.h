// Copies of screen rectangles, for the program benchmarks that wait for the screen to change.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// A copy of a screen rectangle's pixels, for noticing when it changes.
inline std::vector<unsigned long> Snapshot(Display* display, int x, int y, int width, int height) {
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes, ZPixmap);
  std::vector<unsigned long> pixels;
  if (image == nullptr) return pixels;
  pixels.reserve(static_cast<size_t>(width) * height);
  for (int row = 0; row < height; ++row) {
    // NOTE: XGetPixel per pixel would cost the poll several milliseconds; 32-bit rows are read
    // directly, which keeps the measurement's own cost small.
    const char* line = image->data + static_cast<ptrdiff_t>(row) * image->bytes_per_line;
    for (int col = 0; col < width; ++col) {
      if (image->bits_per_pixel == 32) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, line + static_cast<ptrdiff_t>(col) * 4, 4);
        pixels.push_back(pixel);
      } else {
        pixels.push_back(XGetPixel(image, col, row));
      }
    }
  }
  XDestroyImage(image);
  return pixels;
}
