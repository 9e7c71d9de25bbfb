// The pointer on compositors that offer screen copy (sway and the other wlroots desktops), which
// tell a client where the pointer is only while it is over that client's own windows: found in
// screen copies with the pointer drawn in, by the pointer images of the desktop's cursor theme.
// The compositor draws those images unchanged at scale 1, so their opaque pixels show exactly.
#include <X11/Xcursor/Xcursor.h>
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/gtk/gtk_screen.h"
#include "platform/wayland/wayland_screen.h"

namespace {

// Half the side of the square searched around the last place when the lens's copy missed it.
constexpr int kNearRadius = 128;
// While the pointer is lost, how often the whole layout is searched (microseconds).
// NOTE: a search of a 1920x1080 output costs about 60 ms of CPU (measured on headless sway);
// twice a second that was 12 % of a core for a program whose pointer is hidden.
constexpr gint64 kLostSearchInterval = 2000000;
// While the pointer is lost, how often a lens copy is searched for it (microseconds): every
// tick's search cost 3 % of a core.
constexpr gint64 kLostLensSearchInterval = 100000;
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

// One pixel of a pointer image that covers what lies under it, wholly or in part: its place from
// the hot spot, its alpha and its premultiplied colour.
struct CoveringPixel {
  int dx = 0;
  int dy = 0;
  uint32_t argb = 0;
};

// A pointer image as its opaque pixels around the hot spot, how far they reach, and every pixel
// that is not transparent.
struct PointerShape {
  std::vector<OpaquePixel> pixels;
  std::vector<CoveringPixel> covering;
  std::vector<uint32_t> image;  // the whole image, premultiplied ARGB, for the lens to draw
  int width = 0;
  int height = 0;
  POINT hotSpot{0, 0};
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
  POINT last{0, 0};           // screen pixels
  std::size_t shape = 0;      // which of `shapes` was seen there
  bool looked = false;        // a copy was searched since the last question
  bool seen = false;          // ... and it showed the pointer, at `last`
  gint64 lastSearch = 0;      // the last whole-layout search
  gint64 lastLensSearch = 0;  // the last search of a lens copy while the pointer was lost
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
      const int dx = x - static_cast<int>(image.xhot);
      const int dy = y - static_cast<int>(image.yhot);
      if ((argb >> 24) != 0) shape.covering.push_back(CoveringPixel{dx, dy, argb});
      if ((argb >> 24) != 0xFF) continue;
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
  shape.image.assign(image.pixels,
                     image.pixels + static_cast<std::size_t>(image.width) * image.height);
  shape.width = static_cast<int>(image.width);
  shape.height = static_cast<int>(image.height);
  shape.hotSpot = POINT{static_cast<LONG>(image.xhot), static_cast<LONG>(image.yhot)};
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
  const int size =
      sizeText != nullptr && std::atoi(sizeText) > 0 ? std::atoi(sizeText) : kDefaultCursorSize;
  for (const char* name : kShapes) {
    XcursorImages* images = XcursorLibraryLoadImages(name, theme, size);
    if (images == nullptr) continue;
    if (images->nimage > 0) {
      PointerShape shape = ShapeOf(*images->images[0]);
      // A theme names one image under several names (Adwaita's arrow is both "default" and
      // "left_ptr"): each image is searched once.
      const bool known =
          std::any_of(state.shapes.begin(), state.shapes.end(),
                      [&](const PointerShape& kept) { return kept.image == shape.image; });
      if (!shape.pixels.empty() && !known) state.shapes.push_back(std::move(shape));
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
bool SearchImage(const X11Image& image, int originX, int originY, POINT near, POINT* found,
                 std::size_t* which) {
  LoadShapes();
  long best = std::numeric_limits<long>::max();
  const std::vector<PointerShape>& shapes = Finder().shapes;
  for (std::size_t index = 0; index < shapes.size(); ++index) {
    const PointerShape& shape = shapes[index];
    for (int y = -shape.top; y < image.height - shape.bottom; ++y) {
      for (int x = -shape.left; x < image.width - shape.right; ++x) {
        if (!ShapeAt(shape, image, x, y)) continue;
        const long dx = originX + x - near.x;
        const long dy = originY + y - near.y;
        if (dx * dx + dy * dy >= best) continue;
        best = dx * dx + dy * dy;
        *found = POINT{originX + x, originY + y};
        *which = index;
      }
    }
  }
  return best != std::numeric_limits<long>::max();
}

// Copies the rectangle with the pointer drawn in and searches it.
bool SearchScreen(int x, int y, int width, int height, POINT near, POINT* found,
                  std::size_t* which) {
  X11Image image{};
  return WaylandGrabWithPointer(x, y, width, height, &image) &&
         SearchImage(image, x, y, near, found, which);
}

// What lay under a pointer pixel drawn over it with premultiplied `argb`, one channel.
uint8_t Unblend(uint8_t shown, uint32_t argb, int shift) {
  const int alpha = static_cast<int>(argb >> 24);
  const int source = static_cast<int>((argb >> shift) & 0xFF);
  const int under = (static_cast<int>(shown) - source) * 255 / (255 - alpha);
  return static_cast<uint8_t>(std::clamp(under, 0, 255));
}

}  // namespace

void WaylandLookForPointer(const X11Image& image, int x, int y) {
  PointerFinder& state = Finder();
  POINT found{};
  std::size_t which = 0;
  state.looked = true;
  // NOTE: most copies show the pointer where it was (it stands still far more than it moves):
  // one look there saves searching the whole copy.
  if (state.known && state.shape < state.shapes.size()) {
    const PointerShape& shape = state.shapes[state.shape];
    const int hotX = state.last.x - x;
    const int hotY = state.last.y - y;
    state.seen = hotX + shape.left >= 0 && hotY + shape.top >= 0 &&
                 hotX + shape.right < image.width && hotY + shape.bottom < image.height &&
                 ShapeAt(shape, image, hotX, hotY);
    if (state.seen) return;
  }
  if (!state.known) {
    const gint64 now = g_get_monotonic_time();
    if (now - state.lastLensSearch < kLostLensSearchInterval) {
      state.looked = false;
      return;
    }
    state.lastLensSearch = now;
  }
  state.seen = SearchImage(image, x, y, state.last, &found, &which);
  if (!state.seen) return;
  state.known = true;
  state.last = found;
  state.shape = which;
}

void WaylandTakePointerOut(uint8_t* pixels, int width, int height, int x, int y) {
  PointerFinder& state = Finder();
  if (!state.known || state.shape >= state.shapes.size()) return;
  const PointerShape& shape = state.shapes[state.shape];
  const int hotX = state.last.x - x;
  const int hotY = state.last.y - y;
  if (hotX + shape.left < 0 || hotY + shape.top < 0 || hotX + shape.right >= width ||
      hotY + shape.bottom >= height) {
    return;
  }
  const X11Image image{pixels, width, height, width * 4};
  if (!ShapeAt(shape, image, hotX, hotY)) return;  // the pointer is not in this copy
  // The pixels the pointer covers in part show what lies under them again; those it covers
  // wholly take the colour of the nearest pixel left of them in the row that it does not.
  std::vector<bool> covered(static_cast<std::size_t>(width) * height, false);
  for (const CoveringPixel& pixel : shape.covering) {
    const int px = hotX + pixel.dx;
    const int py = hotY + pixel.dy;
    if (px < 0 || py < 0 || px >= width || py >= height) continue;
    uint8_t* at = pixels + (static_cast<std::size_t>(py) * width + px) * 4;
    if ((pixel.argb >> 24) == 0xFF) {
      covered[static_cast<std::size_t>(py) * width + px] = true;
      continue;
    }
    at[0] = Unblend(at[0], pixel.argb, 0);
    at[1] = Unblend(at[1], pixel.argb, 8);
    at[2] = Unblend(at[2], pixel.argb, 16);
  }
  for (const CoveringPixel& pixel : shape.covering) {
    const int px = hotX + pixel.dx;
    const int py = hotY + pixel.dy;
    if ((pixel.argb >> 24) != 0xFF || px < 0 || py < 0 || px >= width || py >= height) continue;
    int from = px;
    while (from > 0 && covered[static_cast<std::size_t>(py) * width + from]) --from;
    std::memcpy(pixels + (static_cast<std::size_t>(py) * width + px) * 4,
                pixels + (static_cast<std::size_t>(py) * width + from) * 4, 4);
  }
}

bool WaylandFindPointer(POINT* point) {
  PointerFinder& state = Finder();
  const bool lookedAndSaw = state.looked && state.seen;
  state.looked = false;
  state.seen = false;
  POINT found{};
  std::size_t which = state.shape;
  if (lookedAndSaw) {
    found = state.last;
  } else if (state.known &&
             SearchScreen(state.last.x - kNearRadius, state.last.y - kNearRadius, 2 * kNearRadius,
                          2 * kNearRadius, state.last, &found, &which)) {
  } else {
    // Lost: the whole layout, output by output, now and then (a copy of every output and a
    // search of it is costly).
    const gint64 now = g_get_monotonic_time();
    bool seen = false;
    // The pointer just gone from around its place has most likely moved fast: the layout is
    // searched at once, and then now and then while it stays lost.
    if (state.known || now - state.lastSearch >= kLostSearchInterval) {
      state.lastSearch = now;
      for (const X11Rect& output : WaylandOutputRects()) {
        seen = SearchScreen(output.x, output.y, output.width, output.height, state.last, &found,
                            &which);
        if (seen) break;
      }
    }
    state.known = seen;
    if (!seen) return false;
  }
  state.known = true;
  state.last = found;
  state.shape = which;
  if (point != nullptr) *point = found;
  return true;
}

bool WaylandFoundPointer(WaylandPointerSeen* seen) {
  const PointerFinder& state = Finder();
  if (!state.known || state.shape >= state.shapes.size()) return false;
  const PointerShape& shape = state.shapes[state.shape];
  *seen = WaylandPointerSeen{state.last,   shape.hotSpot,      shape.width,
                             shape.height, shape.image.data(), state.shape};
  return true;
}
