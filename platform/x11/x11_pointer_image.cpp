// The pointer image on X11: XFixes gives the cursor's pixels and hot spot wherever the pointer is.
#include <X11/extensions/Xfixes.h>
#include <cairo.h>

#include <algorithm>

#include "platform/gtk/gtk_windows.h"
#include "platform/x11/x11_system.h"

namespace {

// Drops the cached pointer image.
void ReleaseCursorCache(X11CursorCache* cache) {
  if (cache->surface != nullptr) cairo_surface_destroy(cache->surface);
  *cache = X11CursorCache{};
}

// True once XFixes has agreed on a version (the server refuses its requests before that).
bool XFixesUsable(Display* display) {
  X11Windows& state = X11WindowsState();
  if (state.xfixes < 0) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 4;
    int minor = 0;
    state.xfixes = XFixesQueryExtension(display, &eventBase, &errorBase) &&
                           XFixesQueryVersion(display, &major, &minor) && major >= 1
                       ? 1
                       : 0;
  }
  return state.xfixes == 1;
}

// Turns XFixes' pointer image (one long per pixel) into a cairo surface; rebuilt only when the
// cursor's serial changes.
void UpdateCursorCache(const XFixesCursorImage& image, X11CursorCache* cache) {
  if (cache->valid && cache->serial == image.cursor_serial) return;
  ReleaseCursorCache(cache);
  const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
  cache->pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The image is premultiplied ARGB like cairo's; clamping keeps a sloppy theme's colours from
    // exceeding their alpha, which cairo does not allow.
    const uint32_t argb = static_cast<uint32_t>(image.pixels[i]);
    const uint32_t alpha = argb >> 24;
    const uint32_t red = std::min((argb >> 16) & 0xFF, alpha);
    const uint32_t green = std::min((argb >> 8) & 0xFF, alpha);
    const uint32_t blue = std::min(argb & 0xFF, alpha);
    cache->pixels[i] = (alpha << 24) | (red << 16) | (green << 8) | blue;
  }
  cache->surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(cache->pixels.data()), CAIRO_FORMAT_ARGB32, image.width,
      image.height, image.width * 4);
  cache->xhot = image.xhot;
  cache->yhot = image.yhot;
  cache->serial = image.cursor_serial;
  cache->valid = true;
}

}  // namespace

void X11PaintPointer(cairo_t* cr, const X11Magnifier& magnifier) {
  Display* display = X11Display();
  if (display == nullptr || !XFixesUsable(display)) return;
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return;
  X11CursorCache& cache = X11WindowsState().cursor;
  UpdateCursorCache(*image, &cache);
  const POINT hotSpot = X11ScreenFromRoot(image->x, image->y);
  const double left = hotSpot.x - cache.xhot - magnifier.source.left;
  const double top = hotSpot.y - cache.yhot - magnifier.source.top;
  XFree(image);
  X11PaintPointerSurface(cr, magnifier, cache.surface, left, top);
}

void X11ForgetPointerImage() { ReleaseCursorCache(&X11WindowsState().cursor); }
