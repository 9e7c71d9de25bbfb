// A PipeWire video stream of one monitor, consumed on PipeWire's own thread loop. The newest
// buffer with a picture is held (not copied) until a newer one arrives, so that a frame costs the
// program nothing until the lens or a capture reads from it; the pointer's metadata is copied as
// it comes. Buffers are shared memory (MemFd, MemPtr): there is no GPU path (DMA-BUF) here.
#include "platform/wayland/wayland_pipewire.h"

#include <glib.h>
#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/utils/result.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The largest pointer image we take, per side.
// NOTE: Mutter (43) offers cursor metadata for images of up to 384 x 384 and leaves the metadata
// out altogether when our range ends elsewhere (measured: with 256 the buffers came without it).
constexpr int kMaxPointerSide = 384;

// Room for the cursor metadata with an image of `side` x `side` 32-bit pixels.
constexpr int CursorMetaSize(int side) {
  return static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * 4;
}

// What the stream thread hands to the UI thread, guarded by `lock`.
struct SharedFrame {
  pw_buffer* held = nullptr;  // the newest buffer with a picture, kept from the stream
  const uint8_t* pixels = nullptr;
  int stride = 0;
  uint64_t frames = 0;
  WaylandCastPointer pointer;
  uint64_t nextImageSerial = 1;
};

// Everything the cast keeps.
struct Cast {
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;
  pw_registry* registry = nullptr;
  uint32_t node = 0;
  spa_hook coreListener{};
  spa_hook streamListener{};
  spa_hook registryListener{};
  POINT origin{0, 0};
  // Written on the stream thread at negotiation, read under `lock`.
  uint32_t format = 0;
  int width = 0;
  int height = 0;
  std::mutex lock;
  std::condition_variable arrived;
  SharedFrame shared;
  WaylandCastState state = WaylandCastState::kNone;  // under `lock`
  uint64_t generation = 0;                           // under `lock`: which cast runs
  void (*ended)(void*) = nullptr;                    // UI thread only
  void* endedData = nullptr;
};

// The one instance.
Cast& TheCast() {
  static Cast cast;
  return cast;
}

// The ended-cast handler, run on the UI thread for the cast of that generation.
gboolean CallEnded(gpointer data) {
  Cast& cast = TheCast();
  const auto generation = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data));
  bool current = false;
  {
    std::lock_guard<std::mutex> hold(cast.lock);
    current = cast.generation == generation && cast.state == WaylandCastState::kEnded;
  }
  if (current && cast.ended != nullptr) cast.ended(cast.endedData);
  return G_SOURCE_REMOVE;
}

// Marks the running cast ended (stream thread) and tells the UI thread, once.
void EndCast(Cast* cast, const char* reason) {
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> hold(cast->lock);
    if (cast->state == WaylandCastState::kEnded || cast->state == WaylandCastState::kNone) return;
    cast->state = WaylandCastState::kEnded;
    generation = cast->generation;
  }
  cast->arrived.notify_all();
  std::fprintf(stderr, "scrivlume: the screen cast ended (%s)\n", reason);
  g_idle_add(CallEnded, reinterpret_cast<gpointer>(static_cast<uintptr_t>(generation)));
}

// Converts one pixel of the pointer's image in `format` to cairo's premultiplied ARGB word.
uint32_t PointerPixel(uint32_t format, const uint8_t* in) {
  uint32_t r = 0;
  uint32_t g = 0;
  uint32_t b = 0;
  uint32_t a = 0;
  switch (format) {
    case SPA_VIDEO_FORMAT_BGRA:
      b = in[0], g = in[1], r = in[2], a = in[3];
      break;
    case SPA_VIDEO_FORMAT_ARGB:
      a = in[0], r = in[1], g = in[2], b = in[3];
      break;
    case SPA_VIDEO_FORMAT_ABGR:
      a = in[0], b = in[1], g = in[2], r = in[3];
      break;
    default:  // RGBA, what Mutter sends
      r = in[0], g = in[1], b = in[2], a = in[3];
      break;
  }
  // NOTE: the images come premultiplied (Mutter reads its sprite as premultiplied RGBA); a colour
  // above its alpha is not allowed in cairo and is clamped.
  return (a << 24) | (std::min(r, a) << 16) | (std::min(g, a) << 8) | std::min(b, a);
}

// Takes the pointer's metadata from a buffer into `pointer` (stream thread, under the lock).
void TakePointer(const spa_buffer* buffer, POINT origin, SharedFrame* shared) {
  const auto* cursor = static_cast<const spa_meta_cursor*>(
      spa_buffer_find_meta_data(buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
  if (cursor == nullptr || !spa_meta_cursor_is_valid(cursor)) return;
  WaylandCastPointer& pointer = shared->pointer;
  pointer.known = true;
  pointer.position = POINT{origin.x + cursor->position.x, origin.y + cursor->position.y};
  if (cursor->bitmap_offset < sizeof(spa_meta_cursor)) return;  // same image as before
  const auto* bitmap = SPA_PTROFF(cursor, cursor->bitmap_offset, const spa_meta_bitmap);
  const int width = static_cast<int>(bitmap->size.width);
  const int height = static_cast<int>(bitmap->size.height);
  pointer.hotSpot = POINT{cursor->hotspot.x, cursor->hotspot.y};
  pointer.imageSerial = shared->nextImageSerial++;
  pointer.pixels.clear();
  pointer.width = 0;
  pointer.height = 0;
  // A bitmap without data, or of no size, is a hidden pointer.
  pointer.visible = bitmap->format != 0 && bitmap->offset >= sizeof(spa_meta_bitmap) && width > 0 &&
                    height > 0 && width <= kMaxPointerSide && height <= kMaxPointerSide &&
                    bitmap->stride >= width * 4;
  if (!pointer.visible) return;
  const auto* rows = SPA_PTROFF(bitmap, bitmap->offset, const uint8_t);
  pointer.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = rows + static_cast<std::size_t>(y) * bitmap->stride;
    for (int x = 0; x < width; ++x) {
      pointer.pixels[static_cast<std::size_t>(y) * width + x] = PointerPixel(bitmap->format, in);
      in += 4;
    }
  }
  pointer.width = width;
  pointer.height = height;
}

// The stream's process event: the newest buffer is kept when it carries a picture, the others go
// back at once.
void OnProcess(void* data) {
  auto* cast = static_cast<Cast*>(data);
  pw_buffer* newest = nullptr;
  while (pw_buffer* next = pw_stream_dequeue_buffer(cast->stream)) {
    if (newest != nullptr) {
      std::lock_guard<std::mutex> hold(cast->lock);
      TakePointer(newest->buffer, cast->origin, &cast->shared);
      pw_stream_queue_buffer(cast->stream, newest);
    }
    newest = next;
  }
  if (newest == nullptr) return;
  const spa_buffer* buffer = newest->buffer;
  const spa_data& plane = buffer->datas[0];
  // NOTE: Mutter sends pointer moves alone as buffers whose chunk is empty: the picture stays.
  const bool picture = buffer->n_datas > 0 && plane.data != nullptr && plane.chunk->size > 0 &&
                       (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) == 0;
  pw_buffer* giveBack = newest;
  {
    std::lock_guard<std::mutex> hold(cast->lock);
    TakePointer(buffer, cast->origin, &cast->shared);
    if (picture) {
      giveBack = cast->shared.held;
      cast->shared.held = newest;
      cast->shared.pixels = static_cast<const uint8_t*>(plane.data) + plane.chunk->offset;
      cast->shared.stride =
          plane.chunk->stride > 0 ? plane.chunk->stride : static_cast<int>(cast->width * 4);
      ++cast->shared.frames;
      if (cast->state == WaylandCastState::kStarting) cast->state = WaylandCastState::kStreaming;
    }
  }
  if (giveBack != nullptr) pw_stream_queue_buffer(cast->stream, giveBack);
  cast->arrived.notify_all();
}

// The stream's remove_buffer event: a buffer going away (the cast ended, or a new format) is no
// longer read from.
void OnRemoveBuffer(void* data, pw_buffer* buffer) {
  auto* cast = static_cast<Cast*>(data);
  std::lock_guard<std::mutex> hold(cast->lock);
  if (cast->shared.held != buffer) return;
  cast->shared.held = nullptr;
  cast->shared.pixels = nullptr;
}

// Builds the buffer and metadata parameters for the negotiated size and tells the stream.
void AnswerFormat(Cast* cast) {
  uint8_t storage[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof storage);
  const spa_pod* params[3];
  const int stride = cast->width * 4;
  params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
      SPA_POD_CHOICE_RANGE_Int(8, 3, 16), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
      SPA_PARAM_BUFFERS_size, SPA_POD_Int(stride * cast->height), SPA_PARAM_BUFFERS_stride,
      SPA_POD_Int(stride), SPA_PARAM_BUFFERS_dataType,
      SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
  params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
      SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
  params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
      SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
      SPA_POD_CHOICE_RANGE_Int(CursorMetaSize(64), CursorMetaSize(1),
                               CursorMetaSize(kMaxPointerSide))));
  pw_stream_update_params(cast->stream, params, 3);
}

// The stream's param_changed event: learns the negotiated format.
void OnParamChanged(void* data, uint32_t id, const spa_pod* param) {
  auto* cast = static_cast<Cast*>(data);
  if (param == nullptr || id != SPA_PARAM_Format) return;
  uint32_t mediaType = 0;
  uint32_t mediaSubtype = 0;
  if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
      mediaSubtype != SPA_MEDIA_SUBTYPE_raw) {
    return;
  }
  spa_video_info_raw info{};
  if (spa_format_video_raw_parse(param, &info) < 0) return;
  {
    std::lock_guard<std::mutex> hold(cast->lock);
    cast->format = info.format;
    cast->width = static_cast<int>(info.size.width);
    cast->height = static_cast<int>(info.size.height);
  }
  AnswerFormat(cast);
}

// The stream's state_changed event: an error, or a stream that lost its node, ends the cast.
void OnStateChanged(void* data, pw_stream_state /*old*/, pw_stream_state state, const char* error) {
  auto* cast = static_cast<Cast*>(data);
  if (state == PW_STREAM_STATE_ERROR) {
    EndCast(cast, error != nullptr ? error : "stream error");
  } else if (state == PW_STREAM_STATE_UNCONNECTED) {
    EndCast(cast, "the stream was disconnected");
  }
}

// The core's error event: a fatal error of the connection or of our stream's node ends the cast.
void OnCoreError(void* data, uint32_t id, int /*seq*/, int res, const char* message) {
  auto* cast = static_cast<Cast*>(data);
  if (id == PW_ID_CORE || res == -EPIPE) EndCast(cast, message != nullptr ? message : "error");
}

// The registry's global_remove event: the cast's node going away is the cast's end.
// NOTE: the stream itself only falls back to "paused" when its node goes (measured with PipeWire
// 0.3.65 and Mutter 43), waiting to be linked again; the node never comes back.
void OnGlobalRemove(void* data, uint32_t id) {
  auto* cast = static_cast<Cast*>(data);
  if (id == cast->node) EndCast(cast, "its node went away");
}

pw_registry_events RegistryEvents() {
  pw_registry_events events{};
  events.version = PW_VERSION_REGISTRY_EVENTS;
  events.global_remove = OnGlobalRemove;
  return events;
}

pw_stream_events StreamEvents() {
  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.state_changed = OnStateChanged;
  events.param_changed = OnParamChanged;
  events.remove_buffer = OnRemoveBuffer;
  events.process = OnProcess;
  return events;
}

pw_core_events CoreEvents() {
  pw_core_events events{};
  events.version = PW_VERSION_CORE_EVENTS;
  events.error = OnCoreError;
  return events;
}

const pw_stream_events kStreamEvents = StreamEvents();
const pw_core_events kCoreEvents = CoreEvents();
const pw_registry_events kRegistryEvents = RegistryEvents();

// The formats we read: 32-bit pixels with blue first (the screen grab's own layout) or red first.
const spa_pod* VideoFormats(spa_pod_builder* builder) {
  spa_rectangle size = SPA_RECTANGLE(1920, 1080);
  spa_rectangle minSize = SPA_RECTANGLE(1, 1);
  spa_rectangle maxSize = SPA_RECTANGLE(16384, 16384);
  spa_fraction rate = SPA_FRACTION(0, 1);
  spa_fraction minRate = SPA_FRACTION(0, 1);
  spa_fraction maxRate = SPA_FRACTION(1000, 1);
  return static_cast<const spa_pod*>(spa_pod_builder_add_object(
      builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
      SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
      SPA_FORMAT_VIDEO_format,
      SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                             SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
      SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &minSize, &maxSize),
      SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &minRate, &maxRate)));
}

// Takes the stream and the connection down (the loop stopped or locked by the caller).
void TearDown(Cast* cast) {
  if (cast->stream != nullptr) {
    {
      std::lock_guard<std::mutex> hold(cast->lock);
      cast->shared.held = nullptr;
      cast->shared.pixels = nullptr;
    }
    spa_hook_remove(&cast->streamListener);
    pw_stream_destroy(cast->stream);
    cast->stream = nullptr;
  }
  if (cast->registry != nullptr) {
    spa_hook_remove(&cast->registryListener);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(cast->registry));
    cast->registry = nullptr;
  }
  if (cast->core != nullptr) {
    spa_hook_remove(&cast->coreListener);
    pw_core_disconnect(cast->core);
    cast->core = nullptr;
  }
}

}  // namespace

bool WaylandStartCast(int pipewireFd, uint32_t node, POINT origin) {
  WaylandStopCast();
  Cast& cast = TheCast();
  if (cast.loop == nullptr) {
    pw_init(nullptr, nullptr);
    cast.loop = pw_thread_loop_new("scrivlume-cast", nullptr);
    if (cast.loop == nullptr) {
      if (pipewireFd >= 0) close(pipewireFd);
      std::fputs("scrivlume: cannot make PipeWire's thread loop\n", stderr);
      return false;
    }
    cast.context = pw_context_new(pw_thread_loop_get_loop(cast.loop), nullptr, 0);
    if (cast.context == nullptr || pw_thread_loop_start(cast.loop) < 0) {
      if (pipewireFd >= 0) close(pipewireFd);
      std::fputs("scrivlume: cannot start PipeWire's thread loop\n", stderr);
      return false;
    }
  }
  pw_thread_loop_lock(cast.loop);
  cast.origin = origin;
  cast.core = pipewireFd >= 0 ? pw_context_connect_fd(cast.context, pipewireFd, nullptr, 0)
                              : pw_context_connect(cast.context, nullptr, 0);
  if (cast.core == nullptr) {
    pw_thread_loop_unlock(cast.loop);
    std::fprintf(stderr, "scrivlume: cannot connect to PipeWire: %s\n", std::strerror(errno));
    return false;
  }
  pw_core_add_listener(cast.core, &cast.coreListener, &kCoreEvents, &cast);
  cast.node = node;
  cast.registry = pw_core_get_registry(cast.core, PW_VERSION_REGISTRY, 0);
  if (cast.registry != nullptr) {
    pw_registry_add_listener(cast.registry, &cast.registryListener, &kRegistryEvents, &cast);
  }
  cast.stream = pw_stream_new(cast.core, "Scrivlume lens",
                              pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                                "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
  if (cast.stream == nullptr) {
    TearDown(&cast);
    pw_thread_loop_unlock(cast.loop);
    std::fputs("scrivlume: cannot make a PipeWire stream\n", stderr);
    return false;
  }
  pw_stream_add_listener(cast.stream, &cast.streamListener, &kStreamEvents, &cast);
  {
    std::lock_guard<std::mutex> hold(cast.lock);
    cast.state = WaylandCastState::kStarting;
    ++cast.generation;
    cast.shared.pointer = WaylandCastPointer{};
  }
  uint8_t storage[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof storage);
  const spa_pod* params[1] = {VideoFormats(&builder)};
  const int result = pw_stream_connect(
      cast.stream, PW_DIRECTION_INPUT, node,
      static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                   PW_STREAM_FLAG_DONT_RECONNECT),
      params, 1);
  if (result < 0) {
    TearDown(&cast);
    {
      std::lock_guard<std::mutex> hold(cast.lock);
      cast.state = WaylandCastState::kEnded;
    }
    pw_thread_loop_unlock(cast.loop);
    std::fprintf(stderr, "scrivlume: cannot connect to the screen cast: %s\n",
                 spa_strerror(result));
    return false;
  }
  pw_thread_loop_unlock(cast.loop);
  return true;
}

void WaylandStopCast() {
  Cast& cast = TheCast();
  if (cast.loop == nullptr) return;
  pw_thread_loop_lock(cast.loop);
  TearDown(&cast);
  {
    std::lock_guard<std::mutex> hold(cast.lock);
    cast.state = WaylandCastState::kNone;
  }
  pw_thread_loop_unlock(cast.loop);
  cast.arrived.notify_all();
}

WaylandCastState WaylandCastStateNow() {
  Cast& cast = TheCast();
  std::lock_guard<std::mutex> hold(cast.lock);
  return cast.state;
}

void WaylandOnCastEnded(void (*ended)(void* data), void* data) {
  TheCast().ended = ended;
  TheCast().endedData = data;
}

uint64_t WaylandCastFrameCount() {
  Cast& cast = TheCast();
  std::lock_guard<std::mutex> hold(cast.lock);
  return cast.shared.frames;
}

bool WaylandWaitForCastFrame(uint64_t after, int timeoutMs) {
  Cast& cast = TheCast();
  std::unique_lock<std::mutex> hold(cast.lock);
  return cast.arrived.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
    return cast.shared.frames > after || cast.state == WaylandCastState::kEnded ||
           cast.state == WaylandCastState::kNone;
  }) && cast.shared.frames > after;
}

bool WaylandCopyCastFrame(int x, int y, int width, int height, std::vector<uint8_t>* image) {
  Cast& cast = TheCast();
  std::lock_guard<std::mutex> hold(cast.lock);
  if (cast.shared.pixels == nullptr || cast.state != WaylandCastState::kStreaming) return false;
  image->assign(static_cast<std::size_t>(width) * height * 4, 0);
  const int left = std::max(x, static_cast<int>(cast.origin.x));
  const int top = std::max(y, static_cast<int>(cast.origin.y));
  const int right = std::min(x + width, static_cast<int>(cast.origin.x) + cast.width);
  const int bottom = std::min(y + height, static_cast<int>(cast.origin.y) + cast.height);
  if (right <= left || bottom <= top) return true;  // off the cast's monitor: all black
  const bool redFirst =
      cast.format == SPA_VIDEO_FORMAT_RGBx || cast.format == SPA_VIDEO_FORMAT_RGBA;
  for (int row = top; row < bottom; ++row) {
    const uint8_t* in = cast.shared.pixels +
                        static_cast<std::size_t>(row - cast.origin.y) * cast.shared.stride +
                        static_cast<std::size_t>(left - cast.origin.x) * 4;
    uint8_t* out = image->data() + (static_cast<std::size_t>(row - y) * width + (left - x)) * 4;
    const std::size_t count = static_cast<std::size_t>(right - left);
    if (!redFirst) {
      std::memcpy(out, in, count * 4);
      continue;
    }
    for (std::size_t col = 0; col < count; ++col) {
      out[col * 4] = in[col * 4 + 2];
      out[col * 4 + 1] = in[col * 4 + 1];
      out[col * 4 + 2] = in[col * 4];
      out[col * 4 + 3] = 0;
    }
  }
  return true;
}

bool WaylandFindInCastFrame(const uint32_t* row, int count, POINT hint, bool onlyAtHint,
                            POINT* found) {
  Cast& cast = TheCast();
  std::lock_guard<std::mutex> hold(cast.lock);
  if (cast.shared.pixels == nullptr || cast.state != WaylandCastState::kStreaming || count <= 0) {
    return false;
  }
  const bool redFirst =
      cast.format == SPA_VIDEO_FORMAT_RGBx || cast.format == SPA_VIDEO_FORMAT_RGBA;
  const auto pixel = [&](int x, int y) {
    const uint8_t* p = cast.shared.pixels + static_cast<std::size_t>(y) * cast.shared.stride +
                       static_cast<std::size_t>(x) * 4;
    return redFirst ? uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]
                    : uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
  };
  const auto matches = [&](int x, int y) {
    if (x < 0 || y < 0 || y >= cast.height || x + count > cast.width) return false;
    for (int i = 0; i < count; ++i) {
      if (pixel(x + i, y) != (row[i] & 0xFFFFFFu)) return false;
    }
    return true;
  };
  const int hintX = static_cast<int>(hint.x - cast.origin.x);
  const int hintY = static_cast<int>(hint.y - cast.origin.y);
  if (matches(hintX, hintY)) {
    *found = hint;
    return true;
  }
  if (onlyAtHint) return false;
  int places = 0;
  for (int y = 0; y < cast.height && places < 2; ++y) {
    for (int x = 0; x + count <= cast.width; ++x) {
      if (pixel(x, y) != (row[0] & 0xFFFFFFu) || !matches(x, y)) continue;
      if (++places > 1) break;
      *found = POINT{cast.origin.x + x, cast.origin.y + y};
    }
  }
  return places == 1;
}

bool WaylandCastPointerPosition(POINT* position) {
  Cast& cast = TheCast();
  std::lock_guard<std::mutex> hold(cast.lock);
  const bool running =
      cast.state == WaylandCastState::kStreaming || cast.state == WaylandCastState::kStarting;
  if (!running || !cast.shared.pointer.known) return false;
  *position = cast.shared.pointer.position;
  return true;
}

WaylandCastPointer WaylandCastPointerNow(uint64_t haveSerial) {
  Cast& cast = TheCast();
  std::lock_guard<std::mutex> hold(cast.lock);
  if (cast.state != WaylandCastState::kStreaming && cast.state != WaylandCastState::kStarting) {
    return WaylandCastPointer{};
  }
  const WaylandCastPointer& pointer = cast.shared.pointer;
  if (pointer.imageSerial == haveSerial) {
    WaylandCastPointer copy;
    copy.known = pointer.known;
    copy.visible = pointer.visible;
    copy.position = pointer.position;
    copy.hotSpot = pointer.hotSpot;
    copy.width = pointer.width;
    copy.height = pointer.height;
    copy.imageSerial = pointer.imageSerial;
    return copy;
  }
  return pointer;
}
