// Command-line front end of the display driver, used by the demonstration script.
//   scrivlume_xdrive wait NAME [TIMEOUT_MS]   prints "X Y WIDTH HEIGHT" of the window
//   scrivlume_xdrive move X Y | chord | copy X Y | close NAME | screenshot FILE.png
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pipeline/snapshot_png.h"
#include "tools/xdrive.h"

namespace {

// Saves the whole root window as a PNG file, through the program's own snapshot writer.
bool SaveScreenshot(Display* display, const char* path) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  XImage* image =
      XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  const int width = attributes.width;
  const int height = attributes.height;
  // The writer takes bottom-up blue-green-red rows, as a screen capture stores them.
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    unsigned char* row = pixels.data() + static_cast<size_t>(height - 1 - y) * width * 4;
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      row[x * 4 + 0] = static_cast<unsigned char>(pixel & 0xff);
      row[x * 4 + 1] = static_cast<unsigned char>((pixel >> 8) & 0xff);
      row[x * 4 + 2] = static_cast<unsigned char>((pixel >> 16) & 0xff);
    }
  }
  XDestroyImage(image);
  WriteSnapshotPng(path, width, height, pixels.data(), pixels.size());
  return true;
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
  if (std::strcmp(command, "wait") == 0 && argc > 2) {
    const auto box = WaitForWindow(display, argv[2], argc > 3 ? std::atoi(argv[3]) : 10000);
    if (box) {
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
    status = SaveScreenshot(display, argv[2]) ? 0 : 1;
  } else {
    std::fprintf(stderr,
                 "usage: scrivlume_xdrive wait NAME [MS] | move X Y | chord | copy X Y | "
                 "close NAME | screenshot FILE\n");
    status = 2;
  }
  XCloseDisplay(display);
  return status;
}
