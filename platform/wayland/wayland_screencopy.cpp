// Screen pixels on Wayland compositors that offer wlr-screencopy (sway, Hyprland, other wlroots
// desktops): each grab asks the compositor for one frame of the output's region and waits for it,
// on a connection of our own so that GTK's event queue never sees these objects.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/wayland/wayland_portals.h"
#include "platform/wayland/wayland_screen.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

// How long a grab waits for the compositor's frame.
constexpr int kFrameTimeoutMs = 1000;

// One output: its place in the layout and its size, in pixels.
struct WaylandOutput {
  wl_output* output = nullptr;
  zxdg_output_v1* xdgOutput = nullptr;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int logicalWidth = 0;  // its size in the layout's units, from xdg-output
};

// A slot's shared-memory buffer, kept while the frames keep the same shape.
struct WaylandShmBuffer {
  wl_buffer* buffer = nullptr;
  void* data = MAP_FAILED;
  std::size_t bytes = 0;
  uint32_t format = 0;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// The frame being copied, filled by its events.
struct WaylandFrame {
  WaylandShmBuffer* target = nullptr;
  bool bufferKnown = false;
  uint32_t format = 0;
  int width = 0;
  int height = 0;
  int stride = 0;
  bool yInverted = false;
  bool done = false;
  bool failed = false;
};

// Everything the screen copy keeps.
struct WaylandScreencopy {
  bool tried = false;
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_shm* shm = nullptr;
  zwlr_screencopy_manager_v1* manager = nullptr;
  zxdg_output_manager_v1* xdgOutputs = nullptr;
  std::vector<WaylandOutput> outputs;
  // The capture's, the lens's and the pointer search's.
  WaylandShmBuffer slots[3];
  std::vector<uint8_t> images[3];  // what the grabs hand out: B, G, R, X, top-down
};

// The one instance.
WaylandScreencopy& Screencopy() {
  static WaylandScreencopy state;
  return state;
}

// The output record for `output`.
WaylandOutput* FindOutput(wl_output* output) {
  for (WaylandOutput& entry : Screencopy().outputs) {
    if (entry.output == output) return &entry;
  }
  return nullptr;
}

// wl_output's events: where the output lies and its current mode.
void OnGeometry(void* /*data*/, wl_output* output, int32_t x, int32_t y, int32_t /*mmWidth*/,
                int32_t /*mmHeight*/, int32_t /*subpixel*/, const char* /*make*/,
                const char* /*model*/, int32_t /*transform*/) {
  if (WaylandOutput* entry = FindOutput(output)) {
    entry->x = x;
    entry->y = y;
  }
}
void OnMode(void* /*data*/, wl_output* output, uint32_t flags, int32_t width, int32_t height,
            int32_t /*refresh*/) {
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  if (WaylandOutput* entry = FindOutput(output)) {
    entry->width = width;
    entry->height = height;
  }
}
void OnOutputDone(void* /*data*/, wl_output* /*output*/) {}
void OnScale(void* /*data*/, wl_output* /*output*/, int32_t /*factor*/) {}
void OnName(void* /*data*/, wl_output* /*output*/, const char* /*name*/) {}
constexpr wl_output_listener kOutputListener{OnGeometry, OnMode, OnOutputDone,
                                             OnScale,    OnName, OnName};

// The output record for `xdgOutput`.
WaylandOutput* FindXdgOutput(zxdg_output_v1* xdgOutput) {
  for (WaylandOutput& entry : Screencopy().outputs) {
    if (entry.xdgOutput == xdgOutput) return &entry;
  }
  return nullptr;
}

// xdg-output's events: the output's place and size in the layout.
// NOTE: wlroots compositors send (0, 0) as every output's place in wl_output's geometry; the
// layout's places come only through xdg-output.
void OnLogicalPosition(void* /*data*/, zxdg_output_v1* xdgOutput, int32_t x, int32_t y) {
  if (WaylandOutput* entry = FindXdgOutput(xdgOutput)) {
    entry->x = x;
    entry->y = y;
  }
}
void OnLogicalSize(void* /*data*/, zxdg_output_v1* xdgOutput, int32_t width, int32_t /*height*/) {
  if (WaylandOutput* entry = FindXdgOutput(xdgOutput)) entry->logicalWidth = width;
}
void OnXdgDone(void* /*data*/, zxdg_output_v1* /*xdgOutput*/) {}
void OnXdgName(void* /*data*/, zxdg_output_v1* /*xdgOutput*/, const char* /*name*/) {}
constexpr zxdg_output_v1_listener kXdgOutputListener{OnLogicalPosition, OnLogicalSize, OnXdgDone,
                                                     OnXdgName, OnXdgName};

// Asks xdg-output for the place of every output not asked about yet.
void AskForPlaces() {
  WaylandScreencopy& state = Screencopy();
  if (state.xdgOutputs == nullptr) return;
  for (WaylandOutput& entry : state.outputs) {
    if (entry.xdgOutput != nullptr) continue;
    entry.xdgOutput = zxdg_output_manager_v1_get_xdg_output(state.xdgOutputs, entry.output);
    zxdg_output_v1_add_listener(entry.xdgOutput, &kXdgOutputListener, nullptr);
  }
}

// The registry's globals: the shared-memory factory, the screen-copy manager, the outputs.
void OnGlobal(void* /*data*/, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t /*version*/) {
  WaylandScreencopy& state = Screencopy();
  if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    state.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
    state.manager = static_cast<zwlr_screencopy_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1));
  } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
    state.xdgOutputs = static_cast<zxdg_output_manager_v1*>(
        wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 2));
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    WaylandOutput entry;
    entry.output =
        static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
    state.outputs.push_back(entry);
    wl_output_add_listener(entry.output, &kOutputListener, nullptr);
    AskForPlaces();
  }
}
void OnGlobalRemove(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}
constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

// The output's place in physical pixels: the layout counts in logical units, which a scaled output
// has fewer of than pixels.
POINT PlaceOf(const WaylandOutput& output) {
  if (output.logicalWidth <= 0 || output.logicalWidth == output.width)
    return POINT{output.x, output.y};
  return POINT{output.x * output.width / output.logicalWidth,
               output.y * output.width / output.logicalWidth};
}

// Connects and learns the globals once; false without the screen-copy protocol.
bool Connect() {
  WaylandScreencopy& state = Screencopy();
  if (!state.tried) {
    state.tried = true;
    state.display = wl_display_connect(nullptr);
    if (state.display != nullptr) {
      state.registry = wl_display_get_registry(state.display);
      wl_registry_add_listener(state.registry, &kRegistryListener, nullptr);
      // Two round trips: the globals, then the outputs' geometry, modes and places.
      wl_display_roundtrip(state.display);
      AskForPlaces();
      wl_display_roundtrip(state.display);
    }
  }
  return state.display != nullptr && state.shm != nullptr && state.manager != nullptr;
}

// Makes (or keeps) the slot's buffer in the frame's shape; false when it cannot.
bool PrepareBuffer(WaylandShmBuffer* buffer, const WaylandFrame& frame) {
  if (buffer->buffer != nullptr && buffer->format == frame.format && buffer->width == frame.width &&
      buffer->height == frame.height && buffer->stride == frame.stride) {
    return true;
  }
  if (buffer->buffer != nullptr) wl_buffer_destroy(buffer->buffer);
  if (buffer->data != MAP_FAILED) munmap(buffer->data, buffer->bytes);
  *buffer = WaylandShmBuffer{};
  const std::size_t bytes = static_cast<std::size_t>(frame.stride) * frame.height;
  const int fd = memfd_create("scrivlume-screencopy", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return false;
  }
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(Screencopy().shm, fd, static_cast<int32_t>(bytes));
  buffer->buffer =
      wl_shm_pool_create_buffer(pool, 0, frame.width, frame.height, frame.stride, frame.format);
  wl_shm_pool_destroy(pool);
  close(fd);
  buffer->data = data;
  buffer->bytes = bytes;
  buffer->format = frame.format;
  buffer->width = frame.width;
  buffer->height = frame.height;
  buffer->stride = frame.stride;
  return true;
}

// The frame's events: the buffer it wants (copied into at once), its flags, and the outcome.
void OnBuffer(void* data, zwlr_screencopy_frame_v1* handle, uint32_t format, uint32_t width,
              uint32_t height, uint32_t stride) {
  auto* frame = static_cast<WaylandFrame*>(data);
  frame->format = format;
  frame->width = static_cast<int>(width);
  frame->height = static_cast<int>(height);
  frame->stride = static_cast<int>(stride);
  frame->bufferKnown = true;
  if (!PrepareBuffer(frame->target, *frame)) {
    frame->failed = true;
    return;
  }
  zwlr_screencopy_frame_v1_copy(handle, frame->target->buffer);
}
void OnFlags(void* data, zwlr_screencopy_frame_v1* /*handle*/, uint32_t flags) {
  static_cast<WaylandFrame*>(data)->yInverted =
      (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}
void OnReady(void* data, zwlr_screencopy_frame_v1* /*handle*/, uint32_t /*secondsHigh*/,
             uint32_t /*secondsLow*/, uint32_t /*nanoseconds*/) {
  static_cast<WaylandFrame*>(data)->done = true;
}
void OnFailed(void* data, zwlr_screencopy_frame_v1* /*handle*/) {
  static_cast<WaylandFrame*>(data)->failed = true;
}
constexpr zwlr_screencopy_frame_v1_listener kFrameListener{OnBuffer, OnFlags, OnReady, OnFailed};

// Dispatches the connection's events until the frame is done or failed, or the time is up.
bool WaitForFrame(const WaylandFrame& frame) {
  wl_display* display = Screencopy().display;
  while (!frame.done && !frame.failed) {
    while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
    wl_display_flush(display);
    pollfd wait{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&wait, 1, kFrameTimeoutMs) <= 0) {
      wl_display_cancel_read(display);
      return false;
    }
    if (wl_display_read_events(display) != 0) return false;
    wl_display_dispatch_pending(display);
  }
  return frame.done;
}

// Copies the frame's pixels into `image` (width x height, B, G, R, X) at (left, top), top-down.
void CopyPixels(const WaylandFrame& frame, const WaylandShmBuffer& buffer, uint8_t* image,
                int imageWidth, int left, int top) {
  const bool swapRedBlue =
      frame.format == WL_SHM_FORMAT_XBGR8888 || frame.format == WL_SHM_FORMAT_ABGR8888;
  const auto* source = static_cast<const uint8_t*>(buffer.data);
  for (int row = 0; row < frame.height; ++row) {
    const int from = frame.yInverted ? frame.height - 1 - row : row;
    const uint8_t* in = source + static_cast<std::size_t>(from) * frame.stride;
    uint8_t* out = image + (static_cast<std::size_t>(top + row) * imageWidth + left) * 4;
    if (!swapRedBlue) {
      std::memcpy(out, in, static_cast<std::size_t>(frame.width) * 4);
      continue;
    }
    for (std::size_t col = 0; col < static_cast<std::size_t>(frame.width); ++col) {
      out[col * 4] = in[col * 4 + 2];
      out[col * 4 + 1] = in[col * 4 + 1];
      out[col * 4 + 2] = in[col * 4];
      out[col * 4 + 3] = 0;
    }
  }
}

// Copies the screen rectangle into slot `index`'s image, the pointer drawn in when `withPointer`.
bool GrabInto(int index, bool withPointer, int x, int y, int width, int height, X11Image* out) {
  if (out == nullptr || width <= 0 || height <= 0 || !Connect()) return false;
  WaylandScreencopy& state = Screencopy();
  std::vector<uint8_t>& image = state.images[index];
  image.assign(static_cast<std::size_t>(width) * height * 4, 0);
  // NOTE: screen coordinates are the layout's pixels, the primary (first) output at (0, 0).
  const POINT corner = X11RootFromScreen(0, 0);
  for (const WaylandOutput& output : state.outputs) {
    const POINT place = PlaceOf(output);
    const int left = std::max(x + corner.x, static_cast<int>(place.x));
    const int top = std::max(y + corner.y, static_cast<int>(place.y));
    const int right = std::min(x + corner.x + width, static_cast<int>(place.x) + output.width);
    const int bottom = std::min(y + corner.y + height, static_cast<int>(place.y) + output.height);
    if (right <= left || bottom <= top) continue;
    WaylandFrame frame;
    frame.target = &state.slots[index];
    zwlr_screencopy_frame_v1* handle = zwlr_screencopy_manager_v1_capture_output_region(
        state.manager, withPointer ? 1 : 0, output.output, left - static_cast<int>(place.x),
        top - static_cast<int>(place.y), right - left, bottom - top);
    zwlr_screencopy_frame_v1_add_listener(handle, &kFrameListener, &frame);
    const bool copied = WaitForFrame(frame);
    zwlr_screencopy_frame_v1_destroy(handle);
    const bool fits = frame.width == right - left && frame.height == bottom - top;
    if (!copied || !fits) return false;
    CopyPixels(frame, state.slots[index], image.data(), width, left - (x + corner.x),
               top - (y + corner.y));
  }
  *out = X11Image{image.data(), width, height, width * 4};
  return true;
}

}  // namespace

bool WaylandCanCopyScreen() { return Connect(); }

bool WaylandGrabScreen(X11GrabSlot slot, int x, int y, int width, int height, X11Image* out) {
  // NOTE: where the compositor has no screen copy the screen comes only from a portal cast; a
  // capture that finds none asks for a new one here (the grab fails: the answer comes later).
  if (slot == X11GrabSlot::kCapture && !WaylandCanCopyScreen()) WaylandOfferCastAtCapture();
  if (slot == X11GrabSlot::kCapture) {
    if (!GrabInto(0, false, x, y, width, height, out)) return false;
    // NOTE: a compositor that draws the pointer in software (headless sway, machines without a
    // cursor plane) draws it into every copy, asked for or not; in the photograph it would be
    // read as a letter.
    WaylandTakePointerOut(Screencopy().images[0].data(), width, height, x, y);
    return true;
  }
  // The lens's copy, centred on the pointer, is where the pointer is looked for first; then it is
  // taken out, and the lens draws it magnified where its style asks for it.
  if (!GrabInto(1, true, x, y, width, height, out)) return false;
  WaylandLookForPointer(*out, x, y);
  WaylandTakePointerOut(Screencopy().images[1].data(), width, height, x, y);
  return true;
}

bool WaylandGrabWithPointer(int x, int y, int width, int height, X11Image* out) {
  return GrabInto(2, true, x, y, width, height, out);
}

std::vector<X11Rect> WaylandOutputRects() {
  std::vector<X11Rect> rects;
  if (!Connect()) return rects;
  const POINT corner = X11RootFromScreen(0, 0);
  for (const WaylandOutput& output : Screencopy().outputs) {
    const POINT place = PlaceOf(output);
    rects.push_back(X11Rect{static_cast<int>(place.x - corner.x),
                            static_cast<int>(place.y - corner.y), output.width, output.height});
  }
  return rects;
}
