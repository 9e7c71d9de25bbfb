// The magnifier's painting on its own, for the magnifier control and the lens frame benchmark
// that times it; nothing else paints the magnifier.
#pragma once

#include <cairo.h>

#include "platform/seam.h"

// Paints the magnifier's current view into `cr` (device pixels: the caller has undone GTK's
// scale): black, then the source rectangle scaled by the transform from the control's top-left
// corner, then the pointer.
void X11PaintMagnifier(HWND window, cairo_t* cr);
