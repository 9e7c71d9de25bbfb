// State of the screen half of the X11 platform layer: the display, the grab buffers and the
// minimal GDI objects. Internal to platform/x11.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gtk/gtk_screen.h"
#include "platform/seam.h"

// A GDI bitmap: a block of top-down B, G, R, X pixels.
struct HGDIOBJ__ {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // empty while black: never drawn on
  HDC selectedInto = nullptr;   // the memory DC it is selected into, if any
  bool stock = false;           // the shared default bitmap; never freed
};

// A device context: either the screen (the root window) or a memory DC holding one bitmap.
struct HDC__ {
  bool screen = false;
  HGDIOBJ selected = nullptr;  // memory DCs only
};

// One grab slot's pixels: a shared-memory segment kept between grabs, or without MIT-SHM a
// client-side buffer.
struct X11GrabBuffer {
  XShmSegmentInfo segment{};  // shmaddr is null while no segment is attached
  std::size_t segmentBytes = 0;
  XImage* image = nullptr;  // header describing the last grab; its data belongs to us
  std::vector<uint8_t> clientPixels;
};

// A rectangle in root-window pixels.
struct X11Rect {
  int x;
  int y;
  int width;
  int height;
};

// Everything the screen half keeps between calls.
struct X11Screen {
  Display* display = nullptr;
  bool displayTried = false;
  int sharedMemory = -1;  // -1 not yet probed, 0 unusable, 1 usable
  bool sharedMemoryAllowed = true;
  X11GrabBuffer slots[2];
  HGDIOBJ__ defaultBitmap;                 // selected into every new memory DC, as on Windows
  std::vector<uint8_t> spareBitmapPixels;  // the last freed bitmap's block, for the next bitmap
  // The monitors' work areas as GDK last read them, for the monitors in `workAreasFor`; read anew
  // when the monitors change or a property of the root window does (where the work area lives).
  std::vector<X11Rect> workAreas;
  std::vector<X11Rect> workAreasFor;
  bool watchingRoot = false;
  char desktopSentinel = 0;         // its address is the desktop window's handle
  bool keyDownWhenAsked[256] = {};  // what GetAsyncKeyState last saw of each virtual key
};

// The one instance of the screen state.
X11Screen& X11ScreenState();

// The primary display in root-window pixels (the whole root when there is one monitor).
X11Rect X11PrimaryRect();

// Lets tests force the XGetImage path that serves displays without MIT-SHM.
void X11SetSharedMemoryAllowed(bool allowed);
