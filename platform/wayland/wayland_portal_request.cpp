// The portal calls' shared pattern. A portal method answers at once with the object path of a
// Request, and the outcome (after the user's choice, if any) comes later as that Request's
// Response signal; the path is known before the call (it is built from our bus name and the
// handle_token we pass), so the signal is subscribed first and cannot be missed.
#include "platform/wayland/wayland_portal_request.h"

#include <cstring>
#include <vector>

namespace {

// The session bus, connected once, and those waiting for it.
struct PortalBus {
  bool asked = false;
  bool done = false;
  GDBusConnection* connection = nullptr;
  std::vector<std::pair<void (*)(GDBusConnection*, gpointer), gpointer>> waiting;
  unsigned tokens = 0;
  guint watch = 0;
  bool owned = false;  // the portal was seen on the bus since the watch began
  std::vector<void (*)()> goneHandlers;
};

// The one instance of the bus state.
PortalBus& Bus() {
  static PortalBus bus;
  return bus;
}

// Hands the connected bus (or null) to everyone waiting for it.
void OnBusConnected(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
  PortalBus& bus = Bus();
  GError* error = nullptr;
  bus.connection = g_bus_get_finish(result, &error);
  if (error != nullptr) g_error_free(error);
  // NOTE: GIO ends the process when the session bus goes away unless told otherwise; losing
  // the bus only loses the portals, the program keeps running.
  if (bus.connection != nullptr) g_dbus_connection_set_exit_on_close(bus.connection, FALSE);
  bus.done = true;
  const auto waiting = std::move(bus.waiting);
  bus.waiting.clear();
  for (const auto& [ready, data] : waiting) ready(bus.connection, data);
}

// A request between its call and its Response.
struct PendingRequest {
  GDBusConnection* bus = nullptr;
  std::string path;
  guint subscription = 0;
  PortalAnswerHandler handler = nullptr;
  gpointer data = nullptr;
  bool answered = false;  // the handler has run
  bool returned = false;  // the method call has returned
};

// Frees the request once both its call and its answer are over.
void ReleaseIfDone(PendingRequest* request) {
  if (!request->answered || !request->returned) return;
  if (request->subscription != 0) {
    g_dbus_connection_signal_unsubscribe(request->bus, request->subscription);
  }
  delete request;
}

// Hands the Response to the request's handler.
void OnResponse(GDBusConnection* /*bus*/, const gchar* /*sender*/, const gchar* /*path*/,
                const gchar* /*interface*/, const gchar* /*signal*/, GVariant* parameters,
                gpointer data) {
  auto* request = static_cast<PendingRequest*>(data);
  if (request->answered || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  PortalAnswer answer;
  guint32 code = kPortalEnded;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &code, &results);
  answer.code = code;
  answer.results = results;
  request->answered = true;
  request->handler(answer, request->data);
  g_variant_unref(results);
  ReleaseIfDone(request);
}

// Subscribes the request to the Response signal on its path.
void Subscribe(PendingRequest* request) {
  request->subscription = g_dbus_connection_signal_subscribe(
      request->bus, kPortalBusName, kRequestInterface, "Response", request->path.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, request, nullptr);
}

// The method call's return: the Request's path, or the call's failure.
void OnRequestReturned(GObject* source, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<PendingRequest*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  request->returned = true;
  if (reply == nullptr) {
    if (!request->answered) {
      PortalAnswer answer;
      answer.missing = PortalIsMissing(error);
      answer.error = PortalErrorText(error);
      request->answered = true;
      request->handler(answer, request->data);
    }
    g_error_free(error);
    ReleaseIfDone(request);
    return;
  }
  const gchar* handle = nullptr;
  g_variant_get(reply, "(&o)", &handle);
  // NOTE: portals older than 0.9 chose the path themselves; the subscription follows it.
  if (!request->answered && request->path != handle) {
    g_dbus_connection_signal_unsubscribe(request->bus, request->subscription);
    request->path = handle;
    Subscribe(request);
  }
  g_variant_unref(reply);
  ReleaseIfDone(request);
}

// `arguments` with `token` added to its last member, the options.
GVariant* WithHandleToken(GVariant* arguments, const std::string& token) {
  const gsize count = g_variant_n_children(arguments);
  std::vector<GVariant*> members;
  for (gsize i = 0; i + 1 < count; ++i) members.push_back(g_variant_get_child_value(arguments, i));
  GVariant* options = g_variant_get_child_value(arguments, count - 1);
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  GVariantIter iter;
  g_variant_iter_init(&iter, options);
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
    g_variant_builder_add(&builder, "{sv}", key, value);
    g_variant_unref(value);
  }
  g_variant_builder_add(&builder, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_unref(options);
  members.push_back(g_variant_builder_end(&builder));
  GVariant* tuple = g_variant_new_tuple(members.data(), members.size());
  for (gsize i = 0; i + 1 < members.size(); ++i) g_variant_unref(members[i]);
  g_variant_unref(g_variant_ref_sink(arguments));
  return tuple;
}

// A property read in flight.
struct PendingRead {
  void (*handler)(GVariant*, bool, const std::string&, gpointer);
  gpointer data;
};

// Hands the property's value (or its failure) to the reader.
void OnPropertyRead(GObject* source, GAsyncResult* result, gpointer data) {
  auto* read = static_cast<PendingRead*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply == nullptr) {
    // NOTE: GDBus answers a Get of an interface the object does not have with InvalidArgs.
    const bool missing =
        PortalIsMissing(error) || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS);
    read->handler(nullptr, missing, PortalErrorText(error), read->data);
    g_error_free(error);
  } else {
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    read->handler(value, false, std::string(), read->data);
    g_variant_unref(value);
    g_variant_unref(reply);
  }
  delete read;
}

// The portal took its name: it runs (started on demand by a call).
void OnPortalAppeared(GDBusConnection* /*bus*/, const gchar* /*name*/, const gchar* /*owner*/,
                      gpointer /*data*/) {
  Bus().owned = true;
}

// The portal's name has no owner. At the watch's start that only means it was not started yet;
// after it was seen, the portal stopped.
void OnPortalVanished(GDBusConnection* /*bus*/, const gchar* /*name*/, gpointer /*data*/) {
  PortalBus& bus = Bus();
  if (!bus.owned) return;
  bus.owned = false;
  const auto handlers = bus.goneHandlers;
  for (void (*handler)() : handlers) handler();
}

}  // namespace

void OnPortalGone(GDBusConnection* bus, void (*handler)()) {
  PortalBus& state = Bus();
  if (bus == nullptr) return;
  for (void (*known)() : state.goneHandlers) {
    if (known == handler) return;
  }
  state.goneHandlers.push_back(handler);
  if (state.watch == 0) {
    state.watch =
        g_bus_watch_name_on_connection(bus, kPortalBusName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       OnPortalAppeared, OnPortalVanished, nullptr, nullptr);
  }
}

void WithPortalBus(void (*ready)(GDBusConnection* bus, gpointer data), gpointer data) {
  PortalBus& bus = Bus();
  if (bus.done) {
    // Later, as when the bus was still being connected: the callers' callbacks never run
    // inside the call that asked.
    using Waiter = std::pair<void (*)(GDBusConnection*, gpointer), gpointer>;
    g_idle_add(
        [](gpointer waiter) -> gboolean {
          const auto* entry = static_cast<Waiter*>(waiter);
          entry->first(Bus().connection, entry->second);
          delete entry;
          return G_SOURCE_REMOVE;
        },
        new Waiter(ready, data));
    return;
  }
  bus.waiting.emplace_back(ready, data);
  if (bus.asked) return;
  bus.asked = true;
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, OnBusConnected, nullptr);
}

std::string NewPortalToken() {
  // Letters, digits and '_' only: the token becomes an object path element.
  return "scrivlume_" + std::to_string(++Bus().tokens) + "_" + std::to_string(g_random_int());
}

std::string PortalHandlePath(GDBusConnection* bus, const char* kind, const char* token) {
  std::string sender = g_dbus_connection_get_unique_name(bus);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalObjectPath) + "/" + kind + "/" + sender + "/" + token;
}

void CallPortalRequest(GDBusConnection* bus, const char* interface, const char* method,
                       GVariant* arguments, PortalAnswerHandler handler, gpointer data) {
  const std::string token = NewPortalToken();
  auto* request = new PendingRequest;
  request->bus = bus;
  request->path = PortalHandlePath(bus, "request", token.c_str());
  request->handler = handler;
  request->data = data;
  Subscribe(request);
  g_dbus_connection_call(bus, kPortalBusName, kPortalObjectPath, interface, method,
                         WithHandleToken(arguments, token), G_VARIANT_TYPE("(o)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, OnRequestReturned, request);
}

void ReadPortalProperty(GDBusConnection* bus, const char* interface, const char* property,
                        void (*handler)(GVariant* value, bool missing, const std::string& error,
                                        gpointer data),
                        gpointer data) {
  g_dbus_connection_call(bus, kPortalBusName, kPortalObjectPath, "org.freedesktop.DBus.Properties",
                         "Get", g_variant_new("(ss)", interface, property), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, OnPropertyRead,
                         new PendingRead{handler, data});
}

void ClosePortalSession(GDBusConnection* bus, const std::string& session) {
  if (bus == nullptr || session.empty()) return;
  g_dbus_connection_call(bus, kPortalBusName, session.c_str(), kSessionInterface, "Close", nullptr,
                         nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
}

std::string SessionHandleOf(GVariant* results) {
  if (results == nullptr) return std::string();
  GVariant* handle = g_variant_lookup_value(results, "session_handle", nullptr);
  if (handle == nullptr) return std::string();
  std::string path;
  // NOTE: the portals send the handle as a string ("s"), not the object path ("o") their
  // documentation names; either is taken, if it is a valid path.
  if (g_variant_is_of_type(handle, G_VARIANT_TYPE_OBJECT_PATH) ||
      (g_variant_is_of_type(handle, G_VARIANT_TYPE_STRING) &&
       g_variant_is_object_path(g_variant_get_string(handle, nullptr)))) {
    path = g_variant_get_string(handle, nullptr);
  }
  g_variant_unref(handle);
  return path;
}

bool PortalIsMissing(const GError* error) {
  if (error == nullptr) return false;
  gchar* remote = g_dbus_error_get_remote_error(error);
  if (remote == nullptr) return false;
  bool missing = false;
  for (const char* name :
       {"org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
        "org.freedesktop.DBus.Error.UnknownInterface", "org.freedesktop.DBus.Error.UnknownMethod",
        "org.freedesktop.DBus.Error.UnknownObject", "org.freedesktop.DBus.Error.UnknownProperty"}) {
    missing = missing || std::strcmp(remote, name) == 0;
  }
  g_free(remote);
  return missing;
}

std::string PortalErrorText(const GError* error) {
  if (error == nullptr) return std::string();
  GError* copy = g_error_copy(error);
  g_dbus_error_strip_remote_error(copy);
  std::string text = copy->message;
  g_error_free(copy);
  return text;
}
