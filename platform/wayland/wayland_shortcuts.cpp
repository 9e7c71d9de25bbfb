// The GlobalShortcuts portal client: one session with one shortcut, "capture", whose
// activations ask for a capture. Where the desktop has no such portal nothing is asked, and the
// desktop's own key bindings (running `scrivlume --capture`) are the way to capture.
#include <string>

#include "platform/wayland/wayland_portal.h"
#include "platform/wayland/wayland_portal_request.h"

namespace {

constexpr char kGlobalShortcuts[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kShortcutId[] = "capture";
constexpr char kShortcutDescription[] = "Read the text under the lens";
// Ctrl + Alt + R, in the XDG shortcut-trigger form the GlobalShortcuts portal takes.
constexpr char kPreferredTrigger[] = "CTRL+ALT+r";

// Everything the client keeps about the shortcut.
struct Shortcut {
  PortalShortcutState state = PortalShortcutState::kNone;
  PortalShortcutActivated onActivated = nullptr;
  PortalShortcutSettled onSettled = nullptr;
  guint attempt = 0;  // answers tagged with an older attempt are dropped
  GDBusConnection* bus = nullptr;
  std::string session;
  guint activatedSubscription = 0;
  guint closedSubscription = 0;
};

// The one instance of the shortcut's state.
Shortcut& Keys() {
  static Shortcut shortcut;
  return shortcut;
}

// True when `tag` is the attempt still waiting for the portal.
bool Current(gpointer tag) {
  return GPOINTER_TO_UINT(tag) == Keys().attempt && Keys().state == PortalShortcutState::kAsking;
}

// Forgets the session and its signals; closes it at the portal when `close`.
void EndSession(bool close) {
  Shortcut& keys = Keys();
  for (guint* subscription : {&keys.activatedSubscription, &keys.closedSubscription}) {
    if (*subscription != 0) g_dbus_connection_signal_unsubscribe(keys.bus, *subscription);
    *subscription = 0;
  }
  if (close) ClosePortalSession(keys.bus, keys.session);
  keys.session.clear();
}

// Settles the shortcut's state and says so.
void Settle(PortalShortcutState state, const std::string& trigger) {
  Shortcut& keys = Keys();
  if (state != PortalShortcutState::kBound) EndSession(true);
  keys.state = state;
  if (keys.onSettled != nullptr) keys.onSettled(state, trigger.c_str());
}

// The state an unhappy answer leaves.
PortalShortcutState StateFor(const PortalAnswer& answer) {
  if (answer.code == kPortalRefused) return PortalShortcutState::kRefused;
  if (answer.code == kPortalCallFailed && answer.missing) return PortalShortcutState::kAbsent;
  return PortalShortcutState::kFailed;
}

// A shortcut went off: ours, of our session, asks for a capture.
void OnActivated(GDBusConnection* /*bus*/, const gchar* /*sender*/, const gchar* /*path*/,
                 const gchar* /*interface*/, const gchar* /*signal*/, GVariant* parameters,
                 gpointer /*data*/) {
  Shortcut& keys = Keys();
  if (keys.state != PortalShortcutState::kBound ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) {
    return;
  }
  const gchar* session = nullptr;
  const gchar* id = nullptr;
  g_variant_get(parameters, "(&o&sta{sv})", &session, &id, nullptr, nullptr);
  if (keys.session == session && std::string(id) == kShortcutId && keys.onActivated != nullptr) {
    keys.onActivated();
  }
}

// The portal closed the session: no more activations come.
void OnClosed(GDBusConnection* /*bus*/, const gchar* /*sender*/, const gchar* /*path*/,
              const gchar* /*interface*/, const gchar* /*signal*/, GVariant* /*parameters*/,
              gpointer tag) {
  if (GPOINTER_TO_UINT(tag) != Keys().attempt) return;
  EndSession(false);
  Settle(PortalShortcutState::kFailed, std::string());
}

// The portal stopped: its session, and the binding, went with it.
void OnPortalStopped() {
  Shortcut& keys = Keys();
  if (keys.state != PortalShortcutState::kAsking && keys.state != PortalShortcutState::kBound) {
    return;
  }
  EndSession(false);
  ++keys.attempt;
  Settle(PortalShortcutState::kFailed, std::string());
}

// The bind's answer: which of our shortcuts the desktop (or the user) bound.
void OnBound(const PortalAnswer& answer, gpointer tag) {
  if (!Current(tag)) return;
  if (answer.code != kPortalGranted) {
    Settle(StateFor(answer), std::string());
    return;
  }
  GVariant* shortcuts =
      g_variant_lookup_value(answer.results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"));
  bool bound = false;
  std::string trigger;
  if (shortcuts != nullptr) {
    GVariantIter iter;
    g_variant_iter_init(&iter, shortcuts);
    const gchar* id = nullptr;
    GVariant* properties = nullptr;
    while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
      if (std::string(id) == kShortcutId) {
        bound = true;
        const gchar* description = nullptr;
        if (g_variant_lookup(properties, "trigger_description", "&s", &description)) {
          trigger = description;
        }
      }
      g_variant_unref(properties);
    }
    g_variant_unref(shortcuts);
  }
  // NOTE: the portal answers with the subset it bound; an empty one is a refusal.
  Settle(bound ? PortalShortcutState::kBound : PortalShortcutState::kRefused, trigger);
}

// Binds the capture's shortcut in the new session.
void OnSessionCreated(const PortalAnswer& answer, gpointer tag) {
  Shortcut& keys = Keys();
  const std::string session = answer.code == kPortalGranted ? SessionHandleOf(answer.results) : "";
  if (!Current(tag)) {
    ClosePortalSession(keys.bus, session);
    return;
  }
  if (answer.code != kPortalGranted || session.empty()) {
    Settle(answer.code == kPortalGranted ? PortalShortcutState::kFailed : StateFor(answer),
           std::string());
    return;
  }
  keys.session = session;
  keys.activatedSubscription = g_dbus_connection_signal_subscribe(
      keys.bus, kPortalBusName, kGlobalShortcuts, "Activated", kPortalObjectPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, OnActivated, nullptr, nullptr);
  keys.closedSubscription = g_dbus_connection_signal_subscribe(
      keys.bus, kPortalBusName, kSessionInterface, "Closed", session.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, OnClosed, tag, nullptr);
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&properties, "{sv}", "description",
                        g_variant_new_string(kShortcutDescription));
  g_variant_builder_add(&properties, "{sv}", "preferred_trigger",
                        g_variant_new_string(kPreferredTrigger));
  GVariantBuilder shortcuts;
  g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
  g_variant_builder_add(&shortcuts, "(sa{sv})", kShortcutId, &properties);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  CallPortalRequest(keys.bus, kGlobalShortcuts, "BindShortcuts",
                    g_variant_new("(oa(sa{sv})sa{sv})", session.c_str(), &shortcuts, "", &options),
                    OnBound, tag);
}

// The interface's version: whether the desktop has the portal at all.
void OnVersion(GVariant* value, bool missing, const std::string& /*error*/, gpointer tag) {
  if (!Current(tag)) return;
  if (value == nullptr) {
    Settle(missing ? PortalShortcutState::kAbsent : PortalShortcutState::kFailed, std::string());
    return;
  }
  if (!g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) || g_variant_get_uint32(value) < 1) {
    Settle(PortalShortcutState::kAbsent, std::string());
    return;
  }
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "session_handle_token",
                        g_variant_new_string(NewPortalToken().c_str()));
  CallPortalRequest(Keys().bus, kGlobalShortcuts, "CreateSession",
                    g_variant_new("(a{sv})", &options), OnSessionCreated, tag);
}

// The session bus is there (or not).
void OnBus(GDBusConnection* bus, gpointer tag) {
  if (!Current(tag)) return;
  if (bus == nullptr) {
    Settle(PortalShortcutState::kAbsent, std::string());
    return;
  }
  Keys().bus = bus;
  OnPortalGone(bus, OnPortalStopped);
  ReadPortalProperty(bus, kGlobalShortcuts, "version", OnVersion, tag);
}

}  // namespace

void StartPortalShortcut(PortalShortcutActivated onActivated, PortalShortcutSettled onSettled) {
  Shortcut& keys = Keys();
  keys.onActivated = onActivated;
  keys.onSettled = onSettled;
  if (keys.state == PortalShortcutState::kAsking || keys.state == PortalShortcutState::kBound) {
    return;
  }
  keys.state = PortalShortcutState::kAsking;
  ++keys.attempt;
  WithPortalBus(OnBus, GUINT_TO_POINTER(keys.attempt));
}

PortalShortcutState PortalShortcutStatus() { return Keys().state; }

void StopPortalShortcut() {
  Shortcut& keys = Keys();
  EndSession(true);
  keys.state = PortalShortcutState::kNone;
  ++keys.attempt;
}
