// The pointer in the lens on Wayland: the image and hot spot a screen cast sends beside its
// frames (the compositor leaves the pointer out of the picture itself), drawn magnified like the
// screen.
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/gtk/gtk_windows.h"
#include "platform/wayland/wayland_pipewire.h"
#include "platform/wayland/wayland_screen.h"

namespace {

// The image of the pointer found in screen copies, as a cairo surface.
struct FoundSurface {
  std::size_t shape = 0;
  cairo_surface_t* surface = nullptr;
};

// The one instance.
FoundSurface& KeptFound() {
  static FoundSurface kept;
  return kept;
}

// Draws the pointer found in the screen copies; nothing while it is lost.
void PaintFoundPointer(cairo_t* cr, const X11Magnifier& magnifier) {
  WaylandPointerSeen seen{};
  if (!WaylandFoundPointer(&seen)) return;
  FoundSurface& kept = KeptFound();
  if (kept.surface == nullptr || kept.shape != seen.shape) {
    if (kept.surface != nullptr) cairo_surface_destroy(kept.surface);
    // NOTE: the finder keeps the image for the program's life, so cairo may read it in place.
    kept.surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(seen.pixels)), CAIRO_FORMAT_ARGB32,
        seen.width, seen.height, seen.width * 4);
    kept.shape = seen.shape;
  }
  const double left = seen.position.x - seen.hotSpot.x - magnifier.source.left;
  const double top = seen.position.y - seen.hotSpot.y - magnifier.source.top;
  X11PaintPointerSurface(cr, magnifier, kept.surface, left, top);
}

// The cast's pointer image as a cairo surface, rebuilt when the cast sends a new one.
struct PointerSurface {
  uint64_t serial = 0;
  std::vector<uint32_t> pixels;
  cairo_surface_t* surface = nullptr;
  POINT hotSpot{0, 0};
};

// The one instance.
PointerSurface& Kept() {
  static PointerSurface kept;
  return kept;
}

}  // namespace

void WaylandPaintPointer(cairo_t* cr, const X11Magnifier& magnifier) {
  PointerSurface& kept = Kept();
  if (WaylandCastStateNow() == WaylandCastState::kNone) {
    PaintFoundPointer(cr, magnifier);
    return;
  }
  WaylandCastPointer pointer = WaylandCastPointerNow(kept.serial);
  if (!pointer.known || !pointer.visible) return;
  if (pointer.imageSerial != kept.serial) {
    WaylandForgetPointerImage();
    kept.pixels = std::move(pointer.pixels);
    kept.surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(kept.pixels.data()), CAIRO_FORMAT_ARGB32, pointer.width,
        pointer.height, pointer.width * 4);
    kept.hotSpot = pointer.hotSpot;
    kept.serial = pointer.imageSerial;
  }
  if (kept.surface == nullptr) return;
  const double left = pointer.position.x - kept.hotSpot.x - magnifier.source.left;
  const double top = pointer.position.y - kept.hotSpot.y - magnifier.source.top;
  X11PaintPointerSurface(cr, magnifier, kept.surface, left, top);
}

void WaylandForgetPointerImage() {
  PointerSurface& kept = Kept();
  if (kept.surface != nullptr) cairo_surface_destroy(kept.surface);
  kept = PointerSurface{};
}
