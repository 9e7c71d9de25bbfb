// Command-line front end of the display driver, used by the demonstration script.
//   scrivlume_xdrive wait NAME [TIMEOUT_MS]   prints "X Y WIDTH HEIGHT" of the window
//   scrivlume_xdrive drawn NAME [TIMEOUT_MS]  the same, once the window is drawn and steady
//   scrivlume_xdrive move X Y | chord | copy X Y | close NAME | screenshot FILE.png [X Y W H]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <leptonica/allheaders.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/xdrive.h"

namespace {

// Saves the screen area (x, y, width, height) as a compressed PNG file; a width of 0 means the
// whole screen.
bool SaveScreenshot(Display* display, const char* path, int x, int y, int width, int height) {
  const Window root = DefaultRootWindow(display);
  if (width <= 0 || height <= 0) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    x = 0;
    y = 0;
    width = attributes.width;
    height = attributes.height;
  }
  XImage* image = XGetImage(display, root, x, y, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  PIX* pix = pixCreate(width, height, 32);
  for (int row = 0; row < height && pix != nullptr; ++row) {
    for (int col = 0; col < width; ++col) {
      const unsigned long pixel = XGetPixel(image, col, row);
      pixSetRGBPixel(pix, col, row, static_cast<l_int32>((pixel >> 16) & 0xff),
                     static_cast<l_int32>((pixel >> 8) & 0xff), static_cast<l_int32>(pixel & 0xff));
    }
  }
  XDestroyImage(image);
  const bool written = pix != nullptr && pixWrite(path, pix, IFF_PNG) == 0;
  pixDestroy(&pix);
  return written;
}

}  // namespace

// Runs one driver command on the display named by DISPLAY.
int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "scrivlume_xdrive: cannot open the X display\n");
    return 1;
  }
  const char* command = argc > 1 ? argv[1] : "";
  int status = 0;
  const bool drawn = std::strcmp(command, "drawn") == 0;
  if ((std::strcmp(command, "wait") == 0 || drawn) && argc > 2) {
    const int timeoutMs = argc > 3 ? std::atoi(argv[3]) : 10000;
    const auto box = WaitForWindow(display, argv[2], timeoutMs);
    if (box && (!drawn || WaitUntilDrawn(display, *box, timeoutMs))) {
      std::printf("%d %d %d %d\n", box->x, box->y, box->width, box->height);
    } else {
      status = 1;
    }
  } else if (std::strcmp(command, "move") == 0 && argc > 3) {
    MovePointer(display, std::atoi(argv[2]), std::atoi(argv[3]));
  } else if (std::strcmp(command, "chord") == 0) {
    ClickChord(display);
  } else if (std::strcmp(command, "copy") == 0 && argc > 3) {
    SelectAllAndCopy(display, std::atoi(argv[2]), std::atoi(argv[3]));
    const auto text = ReadClipboard(display, 3000);
    if (text) {
      std::fwrite(text->data(), 1, text->size(), stdout);
    } else {
      status = 1;
    }
  } else if (std::strcmp(command, "close") == 0 && argc > 2) {
    const auto box = WaitForWindow(display, argv[2], 1000);
    if (box) {
      RequestClose(display, box->window);
    } else {
      status = 1;
    }
  } else if (std::strcmp(command, "screenshot") == 0 && argc > 2) {
    const bool area = argc > 6;
    status = SaveScreenshot(display, argv[2], area ? std::atoi(argv[3]) : 0,
                            area ? std::atoi(argv[4]) : 0, area ? std::atoi(argv[5]) : 0,
                            area ? std::atoi(argv[6]) : 0)
                 ? 0
                 : 1;
  } else {
    std::fprintf(
        stderr,
        "usage: scrivlume_xdrive wait NAME [MS] | drawn NAME [MS] | move X Y | chord | copy X Y | "
        "close NAME | screenshot FILE [X Y W H]\n");
    status = 2;
  }
  XCloseDisplay(display);
  return status;
}
