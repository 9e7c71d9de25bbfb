// The Wayland display system. GTK draws our windows natively. The screen's pixels and the
// pointer come from a screen cast (PipeWire) while one runs, else from wlr-screencopy where the
// compositor offers it; where a Wayland client is shown nothing (the pointer outside our windows
// without a cast, the keys held elsewhere, the screen on desktops with neither) the calls answer
// with an honest "no".
#include <gdk/gdkwayland.h>
#include <gtk/gtk.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gtk/display_system.h"
#include "platform/gtk/gtk_windows.h"
#include "platform/wayland/wayland_notices.h"
#include "platform/wayland/wayland_pipewire.h"
#include "platform/wayland/wayland_portal.h"
#include "platform/wayland/wayland_portals.h"
#include "platform/wayland/wayland_screen.h"

namespace {

// How long a capture waits for a cast's first frame, and for the frame after its own repaint.
constexpr int kFirstFrameMs = 3000;
constexpr int kNextFrameMs = 250;

// The slots' images cut out of the cast's frames.
std::vector<uint8_t>& CastImage(X11GrabSlot slot) {
  static std::vector<uint8_t> images[2];
  return images[slot == X11GrabSlot::kCapture ? 0 : 1];
}

// The lens grab that LensUnchanged took for a repaint it asked for, handed to that paint.
struct LensGrab {
  bool fresh = false;
  X11Rect rect{0, 0, 0, 0};
  X11Image image{};
};

// The one instance.
LensGrab& KeptLensGrab() {
  static LensGrab kept;
  return kept;
}

// What the lens showed when last painted: its source, scale, pointer and pixels.
struct LensPicture {
  bool valid = false;
  RECT source{0, 0, 0, 0};
  float scaleX = 0;
  float scaleY = 0;
  bool pointerShown = false;
  bool pointerVisible = false;
  POINT pointer{0, 0};
  uint64_t pointerImage = 0;
  bool grabbed = false;
  X11Rect rect{0, 0, 0, 0};
  std::vector<uint8_t> pixels;
};

// The one instance.
LensPicture& LastPicture() {
  static LensPicture last;
  return last;
}

// True when two rectangles are the same.
bool SameRect(const X11Rect& a, const X11Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

int ScaleFactor();

// A cast the portal granted: its frames from here on, placed where the portal says its monitor
// is (the layout's logical pixels, made physical with GTK's scale).
// NOTE: where the portal gives no place, the stream is taken to start at the layout's corner.
void OnPortalCast(const PortalCast& cast) {
  const int scale = ScaleFactor();
  const POINT origin = cast.placed ? POINT{cast.x * scale, cast.y * scale} : POINT{0, 0};
  WaylandStartCast(cast.pipewireFd, cast.node, origin);
}

// The portal's word that there is no cast (refused, failed or ended): the stream stops too.
void OnPortalNoCast(const char* /*reason*/) { WaylandStopCast(); }

// Set when the stream ended before the portal said so: the next capture asks the portal anew.
bool& AskPortalAtCapture() {
  static bool ask = false;
  return ask;
}

// The stream ended (its node went, or it failed) while the portal's session may still be open:
// the session is closed, the user told, and the next capture asks for a new cast.
void OnStreamEnded(void* /*data*/) {
  StopPortalCast();
  AskPortalAtCapture() = true;
  PostScreenAccessChange(CastEndedNotice());
}

// At a capture that finds no cast, on a compositor without screen copy: a new cast is asked for.
void OfferCastAtCapture() {
  if (WaylandCanCopyScreen()) return;
  if (AskPortalAtCapture()) {
    AskPortalAtCapture() = false;
    WaylandAskForCast(OnPortalCast, OnPortalNoCast);
    PostScreenAccessChange(CastAskingNotice());
    return;
  }
  WaylandOfferCastAtCapture();
}

// The screen grab: from the cast while one was started, else by screen copy. A capture waits for
// the frame that follows what was drawn before it (the lens's repaint), a lens frame takes the
// latest, or the one LensUnchanged has just taken for it.
bool Grab(X11GrabSlot slot, int x, int y, int width, int height, X11Image* out) {
  if (slot == X11GrabSlot::kLens && out != nullptr) {
    LensGrab& kept = KeptLensGrab();
    const bool fresh = kept.fresh && SameRect(kept.rect, X11Rect{x, y, width, height});
    kept.fresh = false;
    if (fresh) {
      *out = kept.image;
      return true;
    }
  }
  if (slot == X11GrabSlot::kCapture) WaylandOfferShortcutAtCapture();
  const WaylandCastState state = WaylandCastStateNow();
  if (slot == X11GrabSlot::kCapture &&
      (state == WaylandCastState::kNone || state == WaylandCastState::kEnded)) {
    OfferCastAtCapture();
  }
  if (state == WaylandCastState::kNone) return WaylandGrabScreen(slot, x, y, width, height, out);
  if (out == nullptr || width <= 0 || height <= 0) return false;
  if (slot == X11GrabSlot::kCapture) {
    if (state == WaylandCastState::kStarting) WaylandWaitForCastFrame(0, kFirstFrameMs);
    // NOTE: the compositor sends a frame only when something on the monitor changed; when nothing
    // did, the wait ends empty and the latest frame is the screen as it is.
    WaylandWaitForCastFrame(WaylandCastFrameCount(), kNextFrameMs);
  }
  std::vector<uint8_t>& image = CastImage(slot);
  if (!WaylandCopyCastFrame(x, y, width, height, &image)) return false;
  *out = X11Image{image.data(), width, height, width * 4};
  return true;
}

// Grabs the lens's source as its paint would and compares the picture with the last one; when it
// differs, the grab is kept for the repaint, which then takes no second grab.
bool LensUnchanged(HWND window) {
  if (window->content == nullptr || !gtk_widget_is_drawable(window->content)) return false;
  const X11Magnifier& magnifier = window->magnifier;
  LensPicture& last = LastPicture();
  LensPicture now;
  now.valid = true;
  now.source = magnifier.source;
  now.scaleX = magnifier.scaleX;
  now.scaleY = magnifier.scaleY;
  now.pointerShown = (window->style & MS_SHOWMAGNIFIEDCURSOR) != 0;
  WaylandPointerSeen seen{};
  if (now.pointerShown && WaylandCastStateNow() == WaylandCastState::kNone) {
    // The pointer found in the screen copies, which the paint draws over them.
    now.pointerVisible = WaylandFoundPointer(&seen);
    now.pointer = seen.position;
    now.pointerImage = seen.shape;
  } else if (now.pointerShown) {
    const WaylandCastPointer pointer = WaylandCastPointerNow(last.pointerImage);
    now.pointerVisible = pointer.known && pointer.visible;
    now.pointer = pointer.position;
    now.pointerImage = pointer.imageSerial;
  }
  X11Image image{};
  KeptLensGrab().fresh = false;  // a grab no paint took is stale by now
  now.grabbed =
      X11MagnifierGrabRect(magnifier, &now.rect) &&
      Grab(X11GrabSlot::kLens, now.rect.x, now.rect.y, now.rect.width, now.rect.height, &image);
  const std::size_t rowBytes = static_cast<std::size_t>(now.rect.width) * 4;
  bool same = last.valid && last.source.left == now.source.left &&
              last.source.top == now.source.top && last.source.right == now.source.right &&
              last.source.bottom == now.source.bottom && last.scaleX == now.scaleX &&
              last.scaleY == now.scaleY && last.pointerShown == now.pointerShown &&
              last.pointerVisible == now.pointerVisible && last.pointer.x == now.pointer.x &&
              last.pointer.y == now.pointer.y && last.pointerImage == now.pointerImage &&
              last.grabbed == now.grabbed && SameRect(last.rect, now.rect);
  for (int row = 0; same && now.grabbed && row < now.rect.height; ++row) {
    same = std::memcmp(last.pixels.data() + rowBytes * row,
                       image.pixels + static_cast<std::size_t>(row) * image.stride, rowBytes) == 0;
  }
  if (same) return true;
  // NOTE: the last picture's pixels are kept in place, so an unchanged lens (most ticks) costs a
  // comparison and no allocation or copy.
  now.pixels = std::move(last.pixels);
  if (now.grabbed) {
    now.pixels.resize(rowBytes * now.rect.height);
    for (int row = 0; row < now.rect.height; ++row) {
      std::memcpy(now.pixels.data() + rowBytes * row,
                  image.pixels + static_cast<std::size_t>(row) * image.stride, rowBytes);
    }
  }
  KeptLensGrab() = LensGrab{now.grabbed, now.rect, image};
  last = std::move(now);
  return false;
}

// The pointer from the cast's metadata, where it sends it; without a cast, found in screen copies
// where the compositor offers them.
// NOTE: Wayland tells a client where the pointer is only while it is over that client's own
// surfaces; where neither a cast nor a screen copy shows it, the call fails rather than guess.
bool CursorPos(POINT* point) {
  if (WaylandCastStateNow() != WaylandCastState::kNone) return WaylandCastPointerPosition(point);
  return WaylandCanCopyScreen() && WaylandFindPointer(point);
}

// The rectangle all monitors span, from the layout's origin, in physical pixels.
X11Rect RootArea() {
  GdkDisplay* display = gdk_display_get_default();
  int right = 0;
  int bottom = 0;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    right = std::max(right, (geometry.x + geometry.width) * scale);
    bottom = std::max(bottom, (geometry.y + geometry.height) * scale);
  }
  return X11Rect{0, 0, right, bottom};
}

// The first monitor's scale: GTK on Wayland scales per monitor.
int ScaleFactor() {
  GdkMonitor* monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
  return monitor != nullptr ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

// Nothing is kept.
void Nothing() {}

// NOTE: key and button state reaches only the focused client, so there is no global state to
// report; the capture is asked for through `scrivlume --capture` instead.
bool NoKeyDown(int /*virtualKey*/) { return false; }

// False: the question has no answer here.
bool No() { return false; }

// Where the program placed its layer surface (no frame around it), else where the lens's mark
// was last seen in the cast's frames.
// NOTE: a Wayland client is never told where an ordinary window of its own is on the screen.
bool ClientOrigin(HWND window, POINT* origin) {
  if (window->placedBySystem) {
    *origin = POINT{window->x, window->y};
    return true;
  }
  return WaylandClientOrigin(window, origin);
}

// A layer surface has no frame; an ordinary window has the title bar GTK draws, if any.
FrameExtents FrameOf(HWND window) {
  if (window->placedBySystem) return FrameExtents{};
  return WaylandFrameExtents(window);
}

// The compositor manages every window.
bool Yes() { return true; }

// Clients cannot restack themselves on Wayland.
void NoRaise(HWND /*window*/) {}

// Asks for "keep above"; most compositors ignore it for ordinary windows.
void KeepAbove(HWND window) { gtk_window_set_keep_above(GTK_WINDOW(window->widget), TRUE); }

// The sync's answer.
void OnSyncDone(void* data, wl_callback* /*callback*/, uint32_t /*serial*/) {
  *static_cast<bool*>(data) = true;
}
constexpr wl_callback_listener kSyncListener{OnSyncDone};

// How long a flush waits at most for GTK to commit what was drawn.
constexpr gint64 kCommitWaitMicroseconds = 100000;

// Notes that the frame clock has finished a frame.
void OnAfterPaint(GdkFrameClock* /*clock*/, gpointer data) { *static_cast<bool*>(data) = true; }

// Lets GTK commit what was drawn into our shown top-levels: their frame clocks run one frame.
// NOTE: GTK commits a drawn frame only at its frame clock's "after paint" phase, a main-loop
// iteration or a compositor frame later, so without this a repaint drawn just before reaches the
// screen after the photograph, which would show our own window as the previous tick drew it (the
// lens with its pointer). Committing GTK's surface ourselves breaks GTK's bookkeeping of its
// buffers (GTK's checks fail on the next release); running its frame clock does not.
void CommitDrawnFrames() {
  for (const std::unique_ptr<HWND__>& entry : X11WindowsState().windows) {
    if (entry->kind != X11WindowKind::kTopLevel || !gtk_widget_get_mapped(entry->widget)) continue;
    GdkWindow* native = gtk_widget_get_window(entry->widget);
    GdkFrameClock* clock = native != nullptr ? gdk_window_get_frame_clock(native) : nullptr;
    if (clock == nullptr) continue;
    bool done = false;
    const gulong handler = g_signal_connect(clock, "after-paint", G_CALLBACK(OnAfterPaint), &done);
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
    // A wake-up source keeps the blocking iterations from sleeping past the deadline.
    const guint wake = g_timeout_add(
        5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    const gint64 deadline = g_get_monotonic_time() + kCommitWaitMicroseconds;
    while (!done && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(wake);
    g_signal_handler_disconnect(clock, handler);
  }
}

// Sends what GTK has drawn to the compositor and waits until the compositor has handled it, so
// that a screen copy or cast frame asked for afterwards, on any connection, shows it.
// NOTE: the sync is made on a queue of our own, so GTK's events are not dispatched from here.
void Flush() {
  CommitDrawnFrames();
  GdkDisplay* display = gdk_display_get_default();
  gdk_display_flush(display);
  wl_display* wayland = gdk_wayland_display_get_wl_display(display);
  wl_event_queue* queue = wl_display_create_queue(wayland);
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(wayland));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
  wl_callback* sync = wl_display_sync(wrapper);
  bool done = false;
  wl_callback_add_listener(sync, &kSyncListener, &done);
  int result = 0;
  while (!done && result >= 0) result = wl_display_dispatch_queue(wayland, queue);
  wl_callback_destroy(sync);
  wl_proxy_wrapper_destroy(wrapper);
  wl_event_queue_destroy(queue);
}

// What this desktop lets the program see.
// NOTE: told apart by the screen cast that runs or is asked for, then by asking the compositor for
// its screen-copy protocol (wlroots desktops have it; GNOME and KDE Plasma offer the screen only
// through a screen cast).
const char* ScreenNotice() {
  if (WaylandCastStateNow() != WaylandCastState::kNone ||
      PortalCastStatus() != PortalCastState::kNone) {
    return "On this Wayland desktop Scrivlume sees the screen through a screen cast, but it is "
           "not told when left Ctrl + click is pressed. To capture, run \"scrivlume --capture\" "
           "(bind it to a key in the desktop's settings).";
  }
  if (!WaylandCanCopyScreen()) {
    return "Scrivlume cannot see the screen on this Wayland desktop: it offers no screen copy "
           "to programs (GNOME and KDE Plasma do not), so the lens and the captures stay black. "
           "To use Scrivlume, log out and choose an Xorg/X11 session at the login screen (for "
           "example \"GNOME on Xorg\").";
  }
  return "On this Wayland desktop Scrivlume photographs the screen and finds the pointer in it, "
         "but it is not told when left Ctrl + click is pressed. To capture, run "
         "\"scrivlume --capture\" (bind it to a key in the desktop's settings).";
}

// Why the last grab failed: no cast to read (refused, ended or still being asked for), or the
// compositor's screen copy failed.
const char* ReadFailureNotice() {
  if (WaylandCastStateNow() != WaylandCastState::kNone || !WaylandCanCopyScreen()) {
    return CastMissingForCaptureNotice();
  }
  return ScreenCopyFailedNotice();
}

constexpr DisplaySystem kWaylandSystem{.name = "Wayland",
                                       .rootArea = RootArea,
                                       .scaleFactor = ScaleFactor,
                                       .grabScreen = Grab,
                                       .paintPointer = WaylandPaintPointer,
                                       .markLens = WaylandMarkLens,
                                       .forgetPointerImage = WaylandForgetPointerImage,
                                       .cursorPos = CursorPos,
                                       .keyDown = NoKeyDown,
                                       .buttonsSwapped = No,
                                       .listenForButtons = No,
                                       .readPendingButtons = Nothing,
                                       .frameExtents = FrameOf,
                                       .clientOrigin = ClientOrigin,
                                       .placeTopLevel = WaylandPlaceOnOverlay,
                                       .windowManagerRunning = Yes,
                                       .raise = NoRaise,
                                       .keepAbove = KeepAbove,
                                       .flush = Flush,
                                       .screenNotice = ScreenNotice,
                                       .readFailureNotice = ReadFailureNotice,
                                       .watchWorkAreas = Nothing,
                                       .lensUnchanged = LensUnchanged};

}  // namespace

const DisplaySystem* WaylandSystemFor(GdkDisplay* display) {
  if (!GDK_IS_WAYLAND_DISPLAY(display)) return nullptr;
  // Ctrl + click is not shown to a Wayland client; the desktop's shortcut portal may give a
  // trigger of its own.
  WaylandStartShortcut();
  // Without screen copy the screen comes from a cast: the portal's, unless one was started
  // already (a test's own).
  WaylandOnCastEnded(OnStreamEnded, nullptr);
  if (!WaylandCanCopyScreen() && WaylandCastStateNow() == WaylandCastState::kNone) {
    WaylandAskForCast(OnPortalCast, OnPortalNoCast);
  }
  return &kWaylandSystem;
}
