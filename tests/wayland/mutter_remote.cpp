// Mutter's RemoteDesktop and ScreenCast D-Bus calls, made synchronously on the session bus.
#include "tests/wayland/mutter_remote.h"

#include <chrono>

namespace {

// The two service names double as the interface names of the root objects that answer
// CreateSession. Calls on a created session use a longer interface name ending in ".Session".
constexpr const char* kRemoteDesktop = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* kScreenCast = "org.gnome.Mutter.ScreenCast";
// Bounds one call, not the whole start: with a remote desktop session, five calls in a row can
// take up to nearly 5 x 10 s before the 30 s wait for the node begins.
constexpr int kCallTimeoutMs = 10000;
// BTN_LEFT from linux/input-event-codes.h.
constexpr int32_t kButtonLeft = 0x110;

// Calls `method` of `interface` on `path` of the `service`; the reply, or null with `error` set.
GVariant* Call(const MutterCast& cast, const char* service, const std::string& path,
               const char* interface, const char* method, GVariant* arguments, std::string* error) {
  GError* failure = nullptr;
  // The call takes over the floating `arguments`, so callers build them inline and never release
  // them. No reply type is given, so each caller's unpacking format has to match what the method
  // returns.
  GVariant* reply = g_dbus_connection_call_sync(cast.bus, service, path.c_str(), interface, method,
                                                arguments, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                kCallTimeoutMs, nullptr, &failure);
  // Callers that only need success or failure pass a null `error`; the GError is still freed
  // below.
  if (reply == nullptr && error != nullptr) {
    *error = std::string(method) + ": " + (failure != nullptr ? failure->message : "no reply");
  }
  if (failure != nullptr) g_error_free(failure);
  return reply;
}

// The object path a call returned.
std::string PathOf(GVariant* reply) {
  const gchar* path = nullptr;
  // "&o" lends a pointer into the reply, so the text is copied before the unref. The reply is used
  // up here and the caller must not touch it again.
  g_variant_get(reply, "(&o)", &path);
  std::string text = path;
  g_variant_unref(reply);
  return text;
}

// PipeWireStreamAdded: keeps the node.
void OnStreamAdded(GDBusConnection* /*bus*/, const gchar* /*sender*/, const gchar* /*path*/,
                   const gchar* /*interface*/, const gchar* /*signal*/, GVariant* parameters,
                   gpointer data) {
  // `data` points at the local `node` of StartMutterCast, so the subscription has to be gone
  // before that function returns.
  g_variant_get(parameters, "(u)", static_cast<uint32_t*>(data));
}

}  // namespace

// Fills `cast` step by step: bus, sessions, stream, and the node last. A failure leaves what was
// filled so far in place, so StopMutterCast can still release the connection.
bool StartMutterCast(MutterCast* cast, std::string* error, bool remoteDesktop) {
  GError* failure = nullptr;
  cast->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
  if (cast->bus == nullptr) {
    *error = std::string("no session bus: ") + failure->message;
    g_error_free(failure);
    return false;
  }
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  if (remoteDesktop) {
    GVariant* reply = Call(*cast, kRemoteDesktop, "/org/gnome/Mutter/RemoteDesktop", kRemoteDesktop,
                           "CreateSession", nullptr, error);
    if (reply == nullptr) return false;
    cast->remoteSession = PathOf(reply);
    // The cast session joins the remote desktop session by its id, so that pointer events given
    // in stream coordinates land on the cast monitor.
    GVariant* id =
        Call(*cast, kRemoteDesktop, cast->remoteSession, "org.freedesktop.DBus.Properties", "Get",
             g_variant_new("(ss)", "org.gnome.Mutter.RemoteDesktop.Session", "SessionId"), error);
    if (id == nullptr) return false;
    GVariant* boxed = nullptr;
    // Properties.Get wraps its value in a variant, hence the second unpacking. The new string is a
    // copy, so both variants can be released afterwards.
    g_variant_get(id, "(v)", &boxed);
    g_variant_builder_add(&options, "{sv}", "remote-desktop-session-id",
                          g_variant_new_string(g_variant_get_string(boxed, nullptr)));
    g_variant_unref(boxed);
    g_variant_unref(id);
  }
  // Building the arguments uses up `options`, which is why it is initialised again for
  // RecordMonitor. Without a remote desktop session this dictionary is empty.
  GVariant* reply = Call(*cast, kScreenCast, "/org/gnome/Mutter/ScreenCast", kScreenCast,
                         "CreateSession", g_variant_new("(a{sv})", &options), error);
  if (reply == nullptr) return false;
  cast->castSession = PathOf(reply);
  // An empty connector names the primary monitor; cursor mode 2 sends the pointer as metadata.
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "cursor-mode", g_variant_new_uint32(2));
  reply = Call(*cast, kScreenCast, cast->castSession, "org.gnome.Mutter.ScreenCast.Session",
               "RecordMonitor", g_variant_new("(sa{sv})", "", &options), error);
  if (reply == nullptr) return false;
  cast->stream = PathOf(reply);
  uint32_t node = 0;
  // Subscribed before Start, since a signal sent while no one listens would be lost and the wait
  // below would run out. The stream's path keeps other casts' nodes out.
  const guint subscription = g_dbus_connection_signal_subscribe(
      cast->bus, nullptr, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded",
      cast->stream.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnStreamAdded, &node, nullptr);
  // The remote desktop session starts its cast with it; a cast alone is started itself.
  reply = remoteDesktop ? Call(*cast, kRemoteDesktop, cast->remoteSession,
                               "org.gnome.Mutter.RemoteDesktop.Session", "Start", nullptr, error)
                        : Call(*cast, kScreenCast, cast->castSession,
                               "org.gnome.Mutter.ScreenCast.Session", "Start", nullptr, error);
  if (reply == nullptr) {
    g_dbus_connection_signal_unsubscribe(cast->bus, subscription);
    return false;
  }
  g_variant_unref(reply);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The signal handler runs only when this loop dispatches the main context. The iteration does
  // not block, so the deadline is checked about every 10 ms; 0 means no node yet.
  while (node == 0 && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(10000);
  }
  // Removed before either return below, because the handler writes to this stack frame.
  g_dbus_connection_signal_unsubscribe(cast->bus, subscription);
  if (node == 0) {
    *error = "no PipeWireStreamAdded within 30 s";
    return false;
  }
  cast->node = node;
  return true;
}

bool MoveMutterPointer(const MutterCast& cast, double x, double y) {
  GVariant* reply = Call(cast, kRemoteDesktop, cast.remoteSession,
                         "org.gnome.Mutter.RemoteDesktop.Session", "NotifyPointerMotionAbsolute",
                         g_variant_new("(sdd)", cast.stream.c_str(), x, y), nullptr);
  if (reply != nullptr) g_variant_unref(reply);
  // The released pointer is only compared with null here, never read.
  return reply != nullptr;
}

// Returns once Mutter has replied, so a press followed by a release arrives in that order. A click
// takes both calls.
bool PressMutterButton(const MutterCast& cast, bool down) {
  GVariant* reply =
      Call(cast, kRemoteDesktop, cast.remoteSession, "org.gnome.Mutter.RemoteDesktop.Session",
           "NotifyPointerButton", g_variant_new("(ib)", kButtonLeft, down ? TRUE : FALSE), nullptr);
  if (reply != nullptr) g_variant_unref(reply);
  return reply != nullptr;
}

// A keystroke also takes two calls: for the letter a, keysym 0x61 with `down` true, then false.
bool PressMutterKey(const MutterCast& cast, uint32_t keysym, bool down) {
  GVariant* reply =
      Call(cast, kRemoteDesktop, cast.remoteSession, "org.gnome.Mutter.RemoteDesktop.Session",
           "NotifyKeyboardKeysym", g_variant_new("(ub)", keysym, down ? TRUE : FALSE), nullptr);
  if (reply != nullptr) g_variant_unref(reply);
  return reply != nullptr;
}

void StopMutterCast(MutterCast* cast) {
  // A second stop, or one on a cast never started, ends here, as the reset below clears `bus`.
  if (cast->bus == nullptr) return;
  // A joined cast is stopped through its remote desktop session, a lone one through its own. A
  // failed Stop is ignored and the cleanup goes on.
  GVariant* reply = cast->castSession.empty() ? nullptr
                    : !cast->remoteSession.empty()
                        ? Call(*cast, kRemoteDesktop, cast->remoteSession,
                               "org.gnome.Mutter.RemoteDesktop.Session", "Stop", nullptr, nullptr)
                        : Call(*cast, kScreenCast, cast->castSession,
                               "org.gnome.Mutter.ScreenCast.Session", "Stop", nullptr, nullptr);
  if (reply != nullptr) g_variant_unref(reply);
  // Drops only this cast's reference: GIO shares one session connection per process, so another
  // running cast keeps it.
  g_object_unref(cast->bus);
  *cast = MutterCast{};
}
