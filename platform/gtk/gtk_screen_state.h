// State of the screen half of the Linux platform layer: the minimal GDI objects and what is kept
// of the monitors. Internal to platform/gtk and the display systems beside it.
#pragma once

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
  bool font = false;            // a font (CreateFontIndirectW), not a bitmap
  LOGFONTW description{};       // a font's description
};

// A device context: either the screen (the root window) or a memory DC holding one bitmap.
struct HDC__ {
  bool screen = false;
  HGDIOBJ selected = nullptr;  // memory DCs only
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
  HGDIOBJ__ defaultBitmap;                 // selected into every new memory DC, as on Windows
  std::vector<uint8_t> spareBitmapPixels;  // the last freed bitmap's block, for the next bitmap
  // The monitors' work areas as GDK last read them, for the monitors in `workAreasFor`; read anew
  // when the monitors change or a property of the root window does (where the work area lives).
  std::vector<X11Rect> workAreas;
  std::vector<X11Rect> workAreasFor;
  bool watchingWorkAreas = false;
  char desktopSentinel = 0;         // its address is the desktop window's handle
  bool keyDownWhenAsked[256] = {};  // what GetAsyncKeyState last saw of each virtual key
};

// The one instance of the screen state.
X11Screen& X11ScreenState();

// The primary display in root-window pixels (the whole root when there is one monitor).
X11Rect X11PrimaryRect();
