// Helpers for the X11 screen-layer tests: painting known pixels on the test's private Xvfb.
#include "tests/x11/x11_test_support.h"

#include <X11/Xutil.h>

#include <vector>

Window MapSolidWindow(Display* display, const PaintedRect& rect) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = rect.rgb;
  const Window window = XCreateWindow(
      display, DefaultRootWindow(display), rect.x, rect.y, static_cast<unsigned>(rect.width),
      static_cast<unsigned>(rect.height), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, window);
  XSync(display, False);
  return window;
}

void PaintRootSolid(Display* display, uint32_t rgb) {
  XSetWindowBackground(display, DefaultRootWindow(display), rgb);
  XClearWindow(display, DefaultRootWindow(display));
  XSync(display, False);
}

// Pixel colour of the gradient: low bytes of x and y, plus their high bits, plus 1 so that no
// pixel is black.
uint32_t Gradient(int x, int y) {
  const uint32_t red = static_cast<uint32_t>(x) & 0xff;
  const uint32_t green = static_cast<uint32_t>(y) & 0xff;
  const uint32_t blue =
      1 + (((static_cast<uint32_t>(x) >> 8) & 0x7) | ((static_cast<uint32_t>(y >> 8) & 0x7) << 3));
  return (red << 16) | (green << 8) | blue;
}

// Fills a pixmap with the gradient and makes it the root background.
void PaintRootGradient(Display* display) {
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen);
  const int height = DisplayHeight(display, screen);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      pixels[static_cast<std::size_t>(y) * width + x] = Gradient(x, y);
  }
  XImage* image =
      XCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                   0, reinterpret_cast<char*>(pixels.data()), width, height, 32, width * 4);
  const Pixmap pixmap = XCreatePixmap(display, DefaultRootWindow(display), width, height,
                                      DefaultDepth(display, screen));
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, width, height);
  XFreeGC(display, gc);
  image->data = nullptr;  // the vector owns the pixels
  XDestroyImage(image);
  XSetWindowBackgroundPixmap(display, DefaultRootWindow(display), pixmap);
  XFreePixmap(display, pixmap);
  XClearWindow(display, DefaultRootWindow(display));
  XSync(display, False);
}

uint32_t RgbAt(const uint8_t* pixel) {
  return (static_cast<uint32_t>(pixel[2]) << 16) | (static_cast<uint32_t>(pixel[1]) << 8) |
         pixel[0];
}
