// The ScreenCast portal client: CreateSession, SelectSources (one monitor, the pointer as
// metadata where the desktop offers it, the permission kept until withdrawn), Start (where the
// desktop shows its picker, unless a kept restore token stands for the user's earlier yes) and
// OpenPipeWireRemote, each step started by the previous one's answer on the GLib main loop.
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <string>

#include "platform/wayland/wayland_notices.h"
#include "platform/wayland/wayland_parent_window.h"
#include "platform/wayland/wayland_portal.h"
#include "platform/wayland/wayland_portal_request.h"
#include "platform/wayland/wayland_restore_token.h"

namespace {

constexpr char kScreenCast[] = "org.freedesktop.portal.ScreenCast";
constexpr guint32 kMonitorSource = 1;
constexpr guint32 kCursorHidden = 1;
constexpr guint32 kCursorMetadata = 4;
constexpr guint32 kPersistUntilRevoked = 2;

// Everything the client keeps about the cast.
struct ScreenCast {
  PortalCastState state = PortalCastState::kNone;
  bool wanted = false;  // a cast was asked for and not stopped
  PortalCastReady onReady = nullptr;
  PortalCastFailed onFailed = nullptr;
  // Counts the attempts; an answer tagged with an older one belongs to an attempt given up.
  guint attempt = 0;
  GDBusConnection* bus = nullptr;
  std::string session;
  guint closedSubscription = 0;
  guint32 version = 0;
  guint32 cursorModes = 0;
  bool usedToken = false;  // this attempt's SelectSources carried a restore token
  bool retried = false;    // this attempt already fell back from a token to the picker
  PortalCast cast;
};

// The one instance of the cast's state.
ScreenCast& Cast() {
  static ScreenCast cast;
  return cast;
}

// The current attempt, as callback data.
gpointer Tag() { return GUINT_TO_POINTER(Cast().attempt); }

// True when `tag` is the attempt that is still starting.
bool Current(gpointer tag) {
  return GPOINTER_TO_UINT(tag) == Cast().attempt && Cast().state == PortalCastState::kStarting;
}

// Forgets the session (closing it at the portal) and its Closed subscription.
void EndSession() {
  ScreenCast& cast = Cast();
  if (cast.closedSubscription != 0) {
    g_dbus_connection_signal_unsubscribe(cast.bus, cast.closedSubscription);
    cast.closedSubscription = 0;
  }
  ClosePortalSession(cast.bus, cast.session);
  cast.session.clear();
}

// Gives the attempt up and tells the consumer why.
void Fail(const std::string& notice) {
  ScreenCast& cast = Cast();
  EndSession();
  cast.state = PortalCastState::kNone;
  ++cast.attempt;
  if (cast.onFailed != nullptr) cast.onFailed(notice.c_str());
}

// Fails with the notice that fits a request's unhappy answer.
void FailFor(const PortalAnswer& answer) {
  if (answer.code == kPortalRefused) {
    Fail(CastRefusedNotice());
  } else if (answer.code == kPortalCallFailed) {
    Fail(answer.missing ? CastMissingNotice(answer.error) : CastErrorNotice(answer.error));
  } else {
    Fail(CastErrorNotice("the desktop ended the request"));
  }
}

void CreateSession();

// The session was closed by the portal: the running cast has ended (or the start failed).
void OnSessionClosed(GDBusConnection* /*bus*/, const gchar* /*sender*/, const gchar* /*path*/,
                     const gchar* /*interface*/, const gchar* /*signal*/, GVariant* /*parameters*/,
                     gpointer tag) {
  ScreenCast& cast = Cast();
  if (GPOINTER_TO_UINT(tag) != cast.attempt || cast.state == PortalCastState::kNone) return;
  const bool running = cast.state == PortalCastState::kRunning;
  // The portal has closed it: nothing to close any more.
  cast.session.clear();
  Fail(running ? CastEndedNotice() : CastErrorNotice("the desktop closed the session"));
}

// The PipeWire remote's descriptor: the cast is ready.
void OnRemoteOpened(GObject* source, GAsyncResult* result, gpointer tag) {
  GUnixFDList* descriptors = nullptr;
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_with_unix_fd_list_finish(G_DBUS_CONNECTION(source),
                                                                    &descriptors, result, &error);
  int descriptor = -1;
  if (reply != nullptr) {
    gint32 index = -1;
    g_variant_get(reply, "(h)", &index);
    if (descriptors != nullptr && index >= 0 && index < g_unix_fd_list_get_length(descriptors)) {
      descriptor = g_unix_fd_list_get(descriptors, index, nullptr);  // a copy, ours
    }
    g_variant_unref(reply);
  }
  if (descriptors != nullptr) g_object_unref(descriptors);
  const std::string why = error != nullptr ? PortalErrorText(error) : "no PipeWire remote";
  if (error != nullptr) g_error_free(error);
  if (!Current(tag)) {
    if (descriptor >= 0) close(descriptor);
    return;
  }
  if (descriptor < 0) {
    Fail(CastErrorNotice(why));
    return;
  }
  ScreenCast& cast = Cast();
  cast.state = PortalCastState::kRunning;
  cast.cast.pipewireFd = descriptor;
  if (cast.onReady != nullptr) cast.onReady(cast.cast);
}

// Keeps what a granted Start gave: the monitor's stream and the next restore token.
void OnStarted(const PortalAnswer& answer, gpointer tag) {
  if (!Current(tag)) return;
  ScreenCast& cast = Cast();
  if (answer.code == kPortalEnded && cast.usedToken && !cast.retried) {
    // NOTE: a token the desktop cannot honour should be ignored (the picker shows instead), but
    // a backend that fails the Start on it would leave the user with no way in; the token is
    // dropped and the picker asked for once.
    ForgetRestoreToken();
    cast.retried = true;
    EndSession();
    CreateSession();
    return;
  }
  if (answer.code != kPortalGranted) {
    // A token is good for one start; after a refusal the next start asks the user.
    if (cast.usedToken) ForgetRestoreToken();
    FailFor(answer);
    return;
  }
  GVariant* streams =
      g_variant_lookup_value(answer.results, "streams", G_VARIANT_TYPE("a(ua{sv})"));
  const bool anyStream = streams != nullptr && g_variant_n_children(streams) > 0;
  if (anyStream) {
    GVariant* properties = nullptr;
    g_variant_get_child(streams, 0, "(u@a{sv})", &cast.cast.node, &properties);
    gint32 width = 0;
    gint32 height = 0;
    if (g_variant_lookup(properties, "size", "(ii)", &width, &height)) {
      cast.cast.width = width;
      cast.cast.height = height;
    }
    gint32 x = 0;
    gint32 y = 0;
    if (g_variant_lookup(properties, "position", "(ii)", &x, &y)) {
      cast.cast.placed = true;
      cast.cast.x = x;
      cast.cast.y = y;
    }
    g_variant_unref(properties);
  }
  if (streams != nullptr) g_variant_unref(streams);
  const gchar* token = nullptr;
  if (g_variant_lookup(answer.results, "restore_token", "&s", &token)) {
    KeepRestoreToken(token);
  } else if (cast.usedToken) {
    ForgetRestoreToken();
  }
  if (!anyStream) {
    Fail(CastErrorNotice("the desktop shared no monitor"));
    return;
  }
  g_dbus_connection_call_with_unix_fd_list(
      cast.bus, kPortalBusName, kPortalObjectPath, kScreenCast, "OpenPipeWireRemote",
      g_variant_new("(o@a{sv})", cast.session.c_str(),
                    g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
      G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, OnRemoteOpened, tag);
}

// Starts the session once the parent window is known: the picker, or a restored permission.
void StartWithParent(const std::string& parent, gpointer tag) {
  if (!Current(tag)) return;
  ScreenCast& cast = Cast();
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  CallPortalRequest(cast.bus, kScreenCast, "Start",
                    g_variant_new("(osa{sv})", cast.session.c_str(), parent.c_str(), &options),
                    OnStarted, tag);
}

// The sources are chosen: the dialog's parent is looked up, then the session started.
void OnSourcesSelected(const PortalAnswer& answer, gpointer tag) {
  if (!Current(tag)) return;
  if (answer.code != kPortalGranted) {
    FailFor(answer);
    return;
  }
  WithPortalParent(StartWithParent, tag);
}

// Chooses what to share: one monitor, the pointer as metadata where the desktop offers it.
void OnSessionCreated(const PortalAnswer& answer, gpointer tag) {
  ScreenCast& cast = Cast();
  const std::string session = answer.code == kPortalGranted ? SessionHandleOf(answer.results) : "";
  if (!Current(tag)) {
    ClosePortalSession(cast.bus, session);
    return;
  }
  if (answer.code != kPortalGranted) {
    FailFor(answer);
    return;
  }
  if (session.empty()) {
    Fail(CastErrorNotice("the desktop gave no session"));
    return;
  }
  cast.session = session;
  cast.closedSubscription = g_dbus_connection_signal_subscribe(
      cast.bus, kPortalBusName, kSessionInterface, "Closed", session.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, OnSessionClosed, tag, nullptr);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kMonitorSource));
  g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
  // NOTE: where the pointer cannot come as metadata it is left out of the frames rather than
  // drawn into them: the lens cannot follow a pointer it is not told about, and a pointer drawn
  // over the text would be read with it.
  const guint32 mode = (cast.cursorModes & kCursorMetadata) != 0 ? kCursorMetadata : kCursorHidden;
  cast.cast.cursorMetadata = mode == kCursorMetadata;
  if (cast.version >= 2 && (cast.cursorModes & mode) != 0) {
    g_variant_builder_add(&options, "{sv}", "cursor_mode", g_variant_new_uint32(mode));
  }
  cast.usedToken = false;
  if (cast.version >= 4) {
    g_variant_builder_add(&options, "{sv}", "persist_mode",
                          g_variant_new_uint32(kPersistUntilRevoked));
    const std::string token = cast.retried ? std::string() : ReadRestoreToken();
    if (!token.empty()) {
      g_variant_builder_add(&options, "{sv}", "restore_token", g_variant_new_string(token.c_str()));
      cast.usedToken = true;
    }
  }
  CallPortalRequest(cast.bus, kScreenCast, "SelectSources",
                    g_variant_new("(oa{sv})", session.c_str(), &options), OnSourcesSelected, tag);
}

// Asks the portal for a new session.
void CreateSession() {
  ScreenCast& cast = Cast();
  cast.cast = PortalCast{};
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "session_handle_token",
                        g_variant_new_string(NewPortalToken().c_str()));
  CallPortalRequest(cast.bus, kScreenCast, "CreateSession", g_variant_new("(a{sv})", &options),
                    OnSessionCreated, Tag());
}

// Keeps the cursor modes the desktop offers (none known before version 2).
void OnCursorModes(GVariant* value, bool /*missing*/, const std::string& /*error*/, gpointer tag) {
  if (!Current(tag)) return;
  Cast().cursorModes = value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)
                           ? g_variant_get_uint32(value)
                           : 0;
  CreateSession();
}

// The interface's version: whether the portal has ScreenCast, and which options it knows.
void OnVersion(GVariant* value, bool missing, const std::string& error, gpointer tag) {
  if (!Current(tag)) return;
  ScreenCast& cast = Cast();
  if (value == nullptr) {
    Fail(missing ? CastMissingNotice(error) : CastErrorNotice(error));
    return;
  }
  if (!g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
    Fail(CastErrorNotice("the ScreenCast portal gave no version"));
    return;
  }
  cast.version = g_variant_get_uint32(value);
  if (cast.version < 2) {
    cast.cursorModes = 0;
    CreateSession();
    return;
  }
  ReadPortalProperty(cast.bus, kScreenCast, "AvailableCursorModes", OnCursorModes, tag);
}

// The portal stopped: an attempt still waiting for it gets no answer, ever; it fails, so that the
// next capture asks again. A running cast ends through its stream or its session's Closed.
void OnPortalStopped() {
  if (Cast().state != PortalCastState::kStarting) return;
  Cast().session.clear();  // gone with the portal
  Fail(CastErrorNotice("the desktop's portal stopped before it answered"));
}

// The session bus is there (or not): the first question to the portal.
void OnBus(GDBusConnection* bus, gpointer tag) {
  if (!Current(tag)) return;
  if (bus == nullptr) {
    Fail(CastMissingNotice("there is no session bus"));
    return;
  }
  Cast().bus = bus;
  OnPortalGone(bus, OnPortalStopped);
  ReadPortalProperty(bus, kScreenCast, "version", OnVersion, tag);
}

// Begins a new attempt with the kept callbacks.
void BeginAttempt() {
  ScreenCast& cast = Cast();
  cast.state = PortalCastState::kStarting;
  ++cast.attempt;
  cast.usedToken = false;
  cast.retried = false;
  WithPortalBus(OnBus, Tag());
}

}  // namespace

void StartPortalCast(PortalCastReady onReady, PortalCastFailed onFailed) {
  ScreenCast& cast = Cast();
  cast.onReady = onReady;
  cast.onFailed = onFailed;
  cast.wanted = true;
  if (cast.state == PortalCastState::kNone) BeginAttempt();
}

bool OfferPortalCastAgain() {
  ScreenCast& cast = Cast();
  if (!cast.wanted || cast.state != PortalCastState::kNone) return false;
  BeginAttempt();
  return true;
}

PortalCastState PortalCastStatus() { return Cast().state; }

void StopPortalCast() {
  ScreenCast& cast = Cast();
  cast.wanted = false;
  if (cast.state == PortalCastState::kNone) return;
  EndSession();
  cast.state = PortalCastState::kNone;
  ++cast.attempt;
}
