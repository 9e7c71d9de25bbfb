// Screen grabs: the root window's pixels (every mapped window included) copied into a reused
// MIT-SHM segment per slot, or through XGetSubImage where shared memory is not available.
#include <gdk/gdkx.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/x11/x11_system.h"

namespace {

constexpr std::size_t kBytesPerPixel = 4;
// The widest grab whose row length in bytes still fits in an int.
constexpr int kMaxWidth = std::numeric_limits<int>::max() / static_cast<int>(kBytesPerPixel);

// True when the image's pixels are little-endian 0x00RRGGBB words, i.e. bytes B, G, R, X.
bool IsBgrx(const XImage* image) {
  return image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
         image->red_mask == 0xff0000 && image->green_mask == 0x00ff00 &&
         image->blue_mask == 0x0000ff;
}

// Runs `request` with X errors trapped, so that GTK's default handler does not abort on them;
// true when the server reported none.
template <typename Request>
bool WithoutXErrors(Display* display, Request request) {
  GdkDisplay* gdkDisplay = gdk_x11_lookup_xdisplay(display);
  gdk_x11_display_error_trap_push(gdkDisplay);
  request();
  return gdk_x11_display_error_trap_pop(gdkDisplay) == 0;
}

// Frees an image header without letting Xlib free pixels that are not its own.
void DestroyImageHeader(XImage** image) {
  if (!*image) return;
  (*image)->data = nullptr;
  XDestroyImage(*image);
  *image = nullptr;
}

// Detaches and frees the slot's shared segment and its image header.
void ReleaseSegment(Display* display, X11GrabBuffer* buffer) {
  DestroyImageHeader(&buffer->image);
  if (!buffer->segment.shmaddr) return;
  XShmDetach(display, &buffer->segment);
  XSync(display, False);
  shmdt(buffer->segment.shmaddr);
  buffer->segment = XShmSegmentInfo{};
  buffer->segmentBytes = 0;
}

// Makes sure the slot's segment holds at least `bytes`; a smaller one is replaced, a larger one
// kept. False when shared memory cannot be used on this display.
bool EnsureSegment(Display* display, X11GrabBuffer* buffer, std::size_t bytes) {
  if (buffer->segmentBytes >= bytes) return true;
  ReleaseSegment(display, buffer);
  XShmSegmentInfo segment{};
  segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment.shmid < 0) return false;
  void* address = shmat(segment.shmid, nullptr, 0);
  // shmat reports failure as the address (void*)-1.
  if (reinterpret_cast<std::intptr_t>(address) == -1) {
    shmctl(segment.shmid, IPC_RMID, nullptr);
    return false;
  }
  segment.shmaddr = static_cast<char*>(address);
  segment.readOnly = False;
  // NOTE: MIT-SHM may be advertised yet unusable (a remote or sandboxed server); the attach then
  // fails with an X error, which GTK's default handler would turn into an abort.
  const bool attached = WithoutXErrors(display, [&] {
    XShmAttach(display, &segment);
    XSync(display, False);
  });
  // Marked for removal now, so the kernel frees it when both sides have detached or exited.
  shmctl(segment.shmid, IPC_RMID, nullptr);
  if (!attached) {
    shmdt(segment.shmaddr);
    return false;
  }
  buffer->segment = segment;
  buffer->segmentBytes = bytes;
  return true;
}

// Spreads the tightly packed `inner` block at the start of `pixels` to its place (dx, dy) in a
// width x height image and blacks out everything around it.
void SpreadInPlace(uint8_t* pixels, int width, int height, const X11Rect& inner) {
  const std::size_t stride = static_cast<std::size_t>(width) * kBytesPerPixel;
  const std::size_t innerStride = static_cast<std::size_t>(inner.width) * kBytesPerPixel;
  // Last row first: every row moves to an offset at or after its own, never over an unmoved row.
  for (int row = inner.height - 1; row >= 0; --row) {
    std::memmove(pixels + (row + inner.y) * stride + inner.x * kBytesPerPixel,
                 pixels + row * innerStride, innerStride);
  }
  std::memset(pixels, 0, inner.y * stride);
  for (int row = inner.y; row < inner.y + inner.height; ++row) {
    uint8_t* line = pixels + row * stride;
    std::memset(line, 0, inner.x * kBytesPerPixel);
    std::memset(line + inner.x * kBytesPerPixel + innerStride, 0,
                stride - inner.x * kBytesPerPixel - innerStride);
  }
  std::memset(pixels + (inner.y + inner.height) * stride, 0,
              (height - inner.y - inner.height) * stride);
}

// Grabs root area `source` into the slot's segment and lays it out at `inner` of a
// width x height image.
bool GrabShared(Display* display, X11GrabBuffer* buffer, const X11Rect& source,
                const X11Rect& inner, int width, int height) {
  const std::size_t bytes = static_cast<std::size_t>(width) * height * kBytesPerPixel;
  if (!EnsureSegment(display, buffer, bytes)) return false;
  uint8_t* pixels = reinterpret_cast<uint8_t*>(buffer->segment.shmaddr);
  if (inner.width == 0 || inner.height == 0) {
    std::memset(pixels, 0, bytes);
    return true;
  }
  if (!buffer->image || buffer->image->width != inner.width ||
      buffer->image->height != inner.height) {
    DestroyImageHeader(&buffer->image);
    const int screen = DefaultScreen(display);
    buffer->image =
        XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                        ZPixmap, nullptr, &buffer->segment, inner.width, inner.height);
    if (!buffer->image) return false;
    buffer->image->data = buffer->segment.shmaddr;
  }
  if (!IsBgrx(buffer->image)) return false;
  Status status = 0;
  const bool clean = WithoutXErrors(display, [&] {
    status = XShmGetImage(display, DefaultRootWindow(display), buffer->image, source.x, source.y,
                          AllPlanes);
  });
  if (!clean || !status) return false;
  if (inner.width != width || inner.height != height) {
    SpreadInPlace(pixels, width, height, inner);
  }
  return true;
}

// Grabs root area `source` with XGetSubImage into a client buffer, at `inner` of a
// width x height image.
bool GrabClient(Display* display, X11GrabBuffer* buffer, const X11Rect& source,
                const X11Rect& inner, int width, int height) {
  const std::size_t bytes = static_cast<std::size_t>(width) * height * kBytesPerPixel;
  buffer->clientPixels.assign(bytes, 0);
  if (inner.width == 0 || inner.height == 0) return true;
  const int screen = DefaultScreen(display);
  XImage* image =
      XCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                   0, reinterpret_cast<char*>(buffer->clientPixels.data()), width, height, 32,
                   static_cast<int>(width * kBytesPerPixel));
  if (!image) return false;
  bool grabbed = false;
  if (IsBgrx(image)) {
    XImage* result = nullptr;
    grabbed = WithoutXErrors(display, [&] {
      result = XGetSubImage(display, DefaultRootWindow(display), source.x, source.y, source.width,
                            source.height, AllPlanes, ZPixmap, image, inner.x, inner.y);
    });
    grabbed = grabbed && result != nullptr;
  }
  // The header is not kept: the slot's `image` always describes the shared segment.
  DestroyImageHeader(&image);
  return grabbed;
}

// True when MIT-SHM is present and allowed; the first real use may still turn it off.
bool SharedMemoryUsable(X11Connection* state) {
  if (!state->sharedMemoryAllowed) return false;
  if (state->sharedMemory < 0) state->sharedMemory = XShmQueryExtension(state->display) ? 1 : 0;
  return state->sharedMemory == 1;
}

}  // namespace

void X11SetSharedMemoryAllowed(bool allowed) { X11ConnectionState().sharedMemoryAllowed = allowed; }

bool X11GrabScreen(X11GrabSlot slot, int x, int y, int width, int height, X11Image* out) {
  Display* display = X11Display();
  if (!display || width <= 0 || height <= 0 || !out) return false;
  // Row lengths in bytes are ints, in XImage and in X11Image alike: a wider row has no stride.
  if (width > kMaxWidth) return false;
  X11Connection& state = X11ConnectionState();
  X11GrabBuffer* buffer = &state.slots[slot == X11GrabSlot::kCapture ? 0 : 1];
  const POINT corner = X11RootFromScreen(0, 0);
  Screen* screen = DefaultScreenOfDisplay(display);
  // Work in 64 bits: the caller's rectangle may reach far past the screen.
  const long long left = static_cast<long long>(x) + corner.x;
  const long long top = static_cast<long long>(y) + corner.y;
  const long long clipLeft = std::max(left, 0LL);
  const long long clipTop = std::max(top, 0LL);
  const long long clipRight = std::min(left + width, static_cast<long long>(WidthOfScreen(screen)));
  const long long clipBottom =
      std::min(top + height, static_cast<long long>(HeightOfScreen(screen)));
  X11Rect source{static_cast<int>(clipLeft), static_cast<int>(clipTop), 0, 0};
  X11Rect inner{0, 0, 0, 0};
  if (clipRight > clipLeft && clipBottom > clipTop) {
    source.width = static_cast<int>(clipRight - clipLeft);
    source.height = static_cast<int>(clipBottom - clipTop);
    inner = X11Rect{static_cast<int>(clipLeft - left), static_cast<int>(clipTop - top),
                    source.width, source.height};
  }
  bool grabbed = false;
  uint8_t* pixels = nullptr;
  if (SharedMemoryUsable(&state)) {
    grabbed = GrabShared(display, buffer, source, inner, width, height);
    if (grabbed) {
      pixels = reinterpret_cast<uint8_t*>(buffer->segment.shmaddr);
      std::vector<uint8_t>().swap(buffer->clientPixels);
    } else if (buffer->segmentBytes == 0) {
      // The segment could not be created or attached: this display gets the slower path.
      state.sharedMemory = 0;
    }
  }
  if (!grabbed && !SharedMemoryUsable(&state)) {
    ReleaseSegment(display, buffer);
    grabbed = GrabClient(display, buffer, source, inner, width, height);
    pixels = buffer->clientPixels.data();
  }
  if (!grabbed) return false;
  *out = X11Image{pixels, width, height, static_cast<int>(width * kBytesPerPixel)};
  return true;
}
