// The pointer on compositors that offer screen copy (sway and the other wlroots desktops), which
// tell a client where the pointer is only while it is over that client's own windows: found in
// screen copies with the pointer drawn in, by the pointer images of the desktop's cursor theme.
// The compositor draws those images unchanged at scale 1, so their opaque pixels show exactly.
#include <X11/Xcursor/Xcursor.h>
#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/gtk/gtk_screen.h"
#include "platform/wayland/wayland_screen.h"

namespace {

// Half the side of the square searched around the last place when the lens's copy missed it.
constexpr int kNearRadius = 128;
// While the pointer is lost, how often the whole layout is searched (microseconds).
constexpr gint64 kLostSearchInterval = 500000;
// The shapes the desktop and ordinary programs show: the arrow, the text beam, the hand, under
// their CSS and X names (a theme may have either).
constexpr const char* kShapes[] = {"default", "left_ptr", "text", "xterm", "pointer", "hand2"};
// The cursor size compositors use when XCURSOR_SIZE is not set.
constexpr int kDefaultCursorSize = 24;

// One opaque pixel of a pointer image: its place from the hot spot and its colour (0xRRGGBB).
struct OpaquePixel {
  int dx = 0;
  int dy = 0;
  uint32_t rgb = 0;
};

// A pointer image as its opaque pixels around the hot spot, and how far they reach.
struct PointerShape {
  std::vector<OpaquePixel> pixels;
  int left = 0;  // the smallest dx
  int top = 0;   // the smallest dy
  int right = 0;
  int bottom = 0;
};

// Everything the finder keeps.
struct PointerFinder {
  bool loaded = false;
  std::vector<PointerShape> shapes;
  bool known = false;
  POINT last{0, 0};        // screen pixels
  bool looked = false;     // a copy was searched since the last question
  bool seen = false;       // ... and it showed the pointer, at `last`
  gint64 lastSearch = 0;   // the last whole-layout search
};

// The one instance.
PointerFinder& Finder() {
  static PointerFinder state;
  return state;
}

// The opaque pixels of one Xcursor image; empty for an image with too few to tell it apart.
PointerShape ShapeOf(const XcursorImage& image) {
  PointerShape shape;
  for (int y = 0; y < static_cast<int>(image.height); ++y) {
    for (int x = 0; x < static_cast<int>(image.width); ++x) {
      const uint32_t argb = image.pixels[static_cast<std::size_t>(y) * image.width + x];
      if ((argb >> 24) != 0xFF) continue;
      const int dx = x - static_cast<int>(image.xhot);
      const int dy = y - static_cast<int>(image.yhot);
      if (shape.pixels.empty()) {
        shape.left = shape.right = dx;
        shape.top = shape.bottom = dy;
      }
      shape.pixels.push_back(OpaquePixel{dx, dy, argb & 0xFFFFFFu});
      shape.left = std::min(shape.left, dx);
      shape.right = std::max(shape.right, dx);
      shape.top = std::min(shape.top, dy);
      shape.bottom = std::max(shape.bottom, dy);
    }
  }
  if (shape.pixels.size() < 8) shape.pixels.clear();
  return shape;
}

// Loads the theme's pointer images once, in the theme and size the compositor was started with.
// NOTE: wlroots compositors load their pointer from XCURSOR_THEME and XCURSOR_SIZE (sway sets
// them for the programs it starts), the default theme at 24 pixels without them.
void LoadShapes() {
  PointerFinder& state = Finder();
  if (state.loaded) return;
  state.loaded = true;
  const char* theme = std::getenv("XCURSOR_THEME");
  const char* sizeText = std::getenv("XCURSOR_SIZE");
  const int size = sizeText != nullptr && std::atoi(sizeText) > 0 ? std::atoi(sizeText)
                                                                   : kDefaultCursorSize;
  for (const char* name : kShapes) {
    XcursorImages* images = XcursorLibraryLoadImages(name, theme, size);
    if (images == nullptr) continue;
    if (images->nimage > 0) {
      PointerShape shape = ShapeOf(*images->images[0]);
      if (!shape.pixels.empty()) state.shapes.push_back(std::move(shape));
    }
    XcursorImagesDestroy(images);
  }
}

// True when `shape` lies in `image` with its hot spot at (x, y) of the image.
bool ShapeAt(const PointerShape& shape, const X11Image& image, int x, int y) {
  for (const OpaquePixel& pixel : shape.pixels) {
    const uint8_t* at = image.pixels + static_cast<std::size_t>(y + pixel.dy) * image.stride +
                        static_cast<std::size_t>(x + pixel.dx) * 4;
    const uint32_t rgb = static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                         (static_cast<uint32_t>(at[2]) << 16);
    if (rgb != pixel.rgb) return false;
  }
  return true;
}

// Searches the image (a copy of the screen at (originX, originY), pointer drawn in) for a
// pointer image; the hot spot nearest `near`, in screen pixels, or false when none is there.
bool SearchImage(const X11Image& image, int originX, int originY, POINT near, POINT* found) {
  LoadShapes();
  long best = std::numeric_limits<long>::max();
  for (const PointerShape& shape : Finder().shapes) {
    for (int y = -shape.top; y < image.height - shape.bottom; ++y) {
      for (int x = -shape.left; x < image.width - shape.right; ++x) {
        if (!ShapeAt(shape, image, x, y)) continue;
        const long dx = originX + x - near.x;
        const long dy = originY + y - near.y;
        if (dx * dx + dy * dy >= best) continue;
        best = dx * dx + dy * dy;
        *found = POINT{originX + x, originY + y};
      }
    }
  }
  return best != std::numeric_limits<long>::max();
}

// Copies the rectangle with the pointer drawn in and searches it.
bool SearchScreen(int x, int y, int width, int height, POINT near, POINT* found) {
  X11Image image{};
  return WaylandGrabWithPointer(x, y, width, height, &image) &&
         SearchImage(image, x, y, near, found);
}

}  // namespace

void WaylandLookForPointer(const X11Image& image, int x, int y) {
  PointerFinder& state = Finder();
  POINT found{};
  state.looked = true;
  state.seen = SearchImage(image, x, y, state.last, &found);
  if (!state.seen) return;
  state.known = true;
  state.last = found;
}

bool WaylandFindPointer(POINT* point) {
  PointerFinder& state = Finder();
  const bool lookedAndSaw = state.looked && state.seen;
  state.looked = false;
  state.seen = false;
  POINT found{};
  if (lookedAndSaw) {
    found = state.last;
  } else if (state.known &&
             SearchScreen(state.last.x - kNearRadius, state.last.y - kNearRadius, 2 * kNearRadius,
                          2 * kNearRadius, state.last, &found)) {
  } else {
    // Lost: the whole layout, output by output, now and then (a copy of every output and a
    // search of it is costly).
    const gint64 now = g_get_monotonic_time();
    bool seen = false;
    if (now - state.lastSearch >= kLostSearchInterval) {
      state.lastSearch = now;
      for (const X11Rect& output : WaylandOutputRects()) {
        seen = SearchScreen(output.x, output.y, output.width, output.height, state.last, &found);
        if (seen) break;
      }
    }
    state.known = seen;
    if (!seen) return false;
  }
  state.known = true;
  state.last = found;
  if (point != nullptr) *point = found;
  return true;
}
