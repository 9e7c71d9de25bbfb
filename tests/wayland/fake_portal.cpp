// A stand-in for xdg-desktop-portal on a private session bus: org.freedesktop.portal.Desktop
// with the ScreenCast and GlobalShortcuts interfaces, answering as the portal documentation
// says (Request objects at /org/freedesktop/portal/desktop/request/SENDER/TOKEN, the outcome in
// their Response signal after the call returns, a refusal as response 1, sessions at
// .../session/SENDER/TOKEN, a restore token good for one start and an unknown one ignored, so
// the picker shows), with the user's answers scripted through a control interface of its own.
// Usage: fake_portal [--screencast-version=N] [--cursor-modes=N] [--shortcuts-version=N]
// [--stream-x=N] (a version of 0 leaves that interface out; the stream's monitor stands N pixels
// right of the layout's corner, 0 by default).
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kControlPath[] = "/org/scrivlume/FakePortal";
constexpr char kFailed[] = "org.freedesktop.portal.Error.Failed";
constexpr char kInvalid[] = "org.freedesktop.portal.Error.InvalidArgument";

// GDBus checks incoming calls against this description before OnMethod sees them, so the handlers
// unpack arguments without testing their types. A signature changed here must change in the
// matching g_variant_get format too.
constexpr char kXml[] = R"xml(<node>
  <interface name="org.freedesktop.portal.ScreenCast">
    <method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="SelectSources"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="Start"><arg type="o" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="OpenPipeWireRemote"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/><arg type="h" direction="out"/></method>
    <property name="AvailableSourceTypes" type="u" access="read"/>
    <property name="AvailableCursorModes" type="u" access="read"/>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="BindShortcuts"><arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <signal name="Activated"><arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Request"><method name="Close"/>
    <signal name="Response"><arg type="u"/><arg type="a{sv}"/></signal></interface>
  <interface name="org.freedesktop.portal.Session"><method name="Close"/>
    <signal name="Closed"><arg type="a{sv}"/></signal></interface>
  <interface name="org.scrivlume.FakePortal">
    <method name="SetPicker"><arg type="s" direction="in"/></method>
    <method name="SetShortcutAnswer"><arg type="s" direction="in"/></method>
    <method name="FailNextStart"/>
    <method name="CloseCastSessions"/>
    <method name="CloseShortcutSessions"/>
    <method name="ExitAtNextStart"/>
    <method name="Exit"/>
    <method name="Activate"><arg type="s" direction="in"/></method>
    <method name="Counts"><arg type="(uuu)" direction="out"/></method>
    <method name="LastSources"><arg type="a{sv}" direction="out"/></method>
    <method name="LastShortcuts"><arg type="a(sa{sv})" direction="out"/></method>
  </interface>
</node>)xml";

// A cast session goes through all three in order: SelectSources, then Start, after which
// OpenPipeWireRemote is allowed. A shortcuts session jumps from kCreated straight to kStarted.
enum class Stage { kCreated, kSelected, kStarted };

// A session the portal made for a client.
struct Session {
  bool cast = true;
  std::string owner;  // the client's unique name
  Stage stage = Stage::kCreated;
  // The client's `persist_mode`; anything but 0 makes Start hand out a restore token.
  guint32 persist = 0;
  // Set when SelectSources was given a token the fake still knew; Start then skips the picker.
  bool restored = false;
  // GDBus's id for the exported Session object, needed to take it off the bus again.
  guint registration = 0;
  std::set<std::string> bound;  // shortcut ids
};

// The fake's whole state.
struct Portal {
  // Null until OnBusAcquired; exports and signals all go through it.
  GDBusConnection* bus = nullptr;
  GDBusNodeInfo* node = nullptr;
  guint32 castVersion = 5;
  guint32 cursorModes = 7;
  guint32 shortcutsVersion = 1;
  guint32 streamX = 0;
  // "grant" lets Start succeed, "refuse" makes it answer 1, and any other word makes it answer 2.
  std::string picker = "grant";
  // "grant" binds all the shortcuts asked for and "refuse" answers 1; any other word answers
  // success with an empty list.
  std::string shortcutAnswer = "grant";
  // Good for one Start, which clears it.
  bool failNextStart = false;
  bool exitAtNextStart = false;  // a crash while the user's answer is awaited
  guint32 pickers = 0;           // how often the user was asked
  guint32 restores = 0;          // starts granted by a restore token
  guint32 casts = 0;             // starts granted
  std::set<std::string> tokens;  // restore tokens not used yet
  guint32 nextToken = 0;
  std::map<std::string, Session> sessions;
  // Maps the object path to its GDBus registration id. An entry lives from Respond until
  // SendResponse or the client's Close, whichever comes first.
  std::map<std::string, guint> requests;  // pending Request objects
  // This and the next hold a reference of their own, released when a later call replaces them.
  GVariant* lastSources = nullptr;
  GVariant* lastShortcuts = nullptr;
};

// Shared by all handlers without a lock, since GDBus and the idle source call them from the one
// main loop.
Portal& State() {
  static Portal portal;
  return portal;
}

// SENDER as the portal's object paths spell it.
std::string PathElement(const char* sender) {
  // Drops the leading colon and turns dots into underscores, so ":1.42" becomes "1_42".
  std::string name = sender[0] == ':' ? sender + 1 : sender;
  for (char& c : name) {
    if (c == '.') c = '_';
  }
  return name;
}

// The handle for `kind` ("request", "session") from the token in `options`, or a made-up one.
std::string Handle(const char* kind, const char* sender, GVariant* options, const char* key) {
  // "&s" only borrows the text from `options`, and building `chosen` copies it. For sender
  // ":1.42", kind "request" and token "t1" the path ends in "/request/1_42/t1".
  const gchar* token = nullptr;
  std::string chosen = g_variant_lookup(options, key, "&s", &token)
                           ? token
                           : "fake" + std::to_string(g_random_int());
  return std::string(kPortalPath) + "/" + kind + "/" + PathElement(sender) + "/" + chosen;
}

// Declared ahead because Export needs the table that names it, while the handlers it calls need
// Export.
void OnMethod(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
              const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
              gpointer);

// No property getter: the Request, Session and control interfaces that use this table declare no
// properties.
const GDBusInterfaceVTable kVTable = {OnMethod, nullptr, nullptr, {}};

// Exports an object of `interface` at `path`.
guint Export(const std::string& path, const char* interface) {
  return g_dbus_connection_register_object(
      State().bus, path.c_str(), g_dbus_node_info_lookup_interface(State().node, interface),
      &kVTable, nullptr, nullptr, nullptr);
}

// A Response waiting to be sent once the method has returned.
struct Pending {
  // Keeps its own copy of the path, as the caller's strings are gone by the time the idle source
  // runs.
  std::string path;
  guint32 code;
  // Still a floating reference, which SendResponse must use up on either of its ways.
  GVariant* results;
};

// Sends the Response and removes the Request object.
gboolean SendResponse(gpointer data) {
  // Takes over the object that Respond allocated and deletes it at the end.
  auto* pending = static_cast<Pending*>(data);
  auto request = State().requests.find(pending->path);
  if (request != State().requests.end()) {  // not closed by the client meanwhile
    // Sent without a destination, so clients tell their own Response by the object path.
    // g_variant_new takes over the floating `results`.
    g_dbus_connection_emit_signal(
        State().bus, nullptr, pending->path.c_str(), "org.freedesktop.portal.Request", "Response",
        g_variant_new("(u@a{sv})", pending->code, pending->results), nullptr);
    g_dbus_connection_unregister_object(State().bus, request->second);
    State().requests.erase(request);
  } else {
    // Nothing consumed the floating results, so they are sunk into a real reference and dropped.
    g_variant_unref(g_variant_ref_sink(pending->results));
  }
  delete pending;
  // Takes the idle source off the loop, so each Response goes out once.
  return G_SOURCE_REMOVE;
}

// Returns the Request's handle and answers `code` with `results` soon after.
void Respond(GDBusMethodInvocation* invocation, const gchar* sender, GVariant* options,
             guint32 code, GVariant* results) {
  // The Request is exported before its handle is returned, so the client can call Close on it as
  // soon as it knows the path. The same path is the key by which SendResponse later finds out
  // whether the request is still open.
  const std::string path = Handle("request", sender, options, "handle_token");
  State().requests[path] = Export(path, "org.freedesktop.portal.Request");
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
  // The idle source runs only after the handler has returned to the main loop, which puts the
  // Response behind the method's reply. Callers may still change state after Respond; Start, for
  // instance, closes the session before the Response is sent.
  g_idle_add(SendResponse, new Pending{path, code, results});
}

// An empty array has no element to take its type from, so the type is given. The result is
// floating and passes to whatever container it is put in.
GVariant* NoResults() { return g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0); }

// Ends a session at the portal; with `tell`, its client gets the Closed signal.
void CloseSession(const std::string& path, bool tell = true) {
  auto session = State().sessions.find(path);
  // Closing a path that has no session does nothing.
  if (session == State().sessions.end()) return;
  // The signal goes out while the session's object is still exported.
  if (tell) {
    g_dbus_connection_emit_signal(State().bus, nullptr, path.c_str(),
                                  "org.freedesktop.portal.Session", "Closed",
                                  g_variant_new("(@a{sv})", NoResults()), nullptr);
  }
  g_dbus_connection_unregister_object(State().bus, session->second.registration);
  // Pointers got from CallersSession for this path dangle from here on.
  State().sessions.erase(session);
}

// The caller's session of the right kind at `path`, or null (the call is then answered).
Session* CallersSession(GDBusMethodInvocation* invocation, const gchar* sender, const char* path,
                        bool cast) {
  auto session = State().sessions.find(path);
  // An unknown path, another client's session and a session of the other kind all get the same
  // error, so the caller can't tell them apart.
  if (session == State().sessions.end() || session->second.owner != sender ||
      session->second.cast != cast) {
    g_dbus_method_invocation_return_dbus_error(
        invocation, "org.freedesktop.DBus.Error.AccessDenied", "Invalid session");
    return nullptr;
  }
  // Points into the map, where it stays valid while other sessions come and go, until this one is
  // erased.
  return &session->second;
}

// Makes a session for the caller.
void CreateSession(GDBusMethodInvocation* invocation, const gchar* sender, GVariant* options,
                   bool cast) {
  // The call carries two tokens: this one names the lasting session, and "handle_token", read in
  // Respond, names the short-lived request.
  const std::string path = Handle("session", sender, options, "session_handle_token");
  Session session;
  session.cast = cast;
  session.owner = sender;
  // Exported before the client learns the handle, so a Close on the session finds an object.
  session.registration = Export(path, "org.freedesktop.portal.Session");
  State().sessions[path] = session;
  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
  // As the real portal does: the handle as a string.
  g_variant_builder_add(&results, "{sv}", "session_handle", g_variant_new_string(path.c_str()));
  Respond(invocation, sender, options, 0, g_variant_builder_end(&results));
}

// SelectSources: once per session, and only what the portal offers.
void SelectSources(GDBusMethodInvocation* invocation, const gchar* sender, const char* path,
                   GVariant* options) {
  Session* session = CallersSession(invocation, sender, path, true);
  if (session == nullptr) return;
  // Recorded before the checks below, so LastSources also shows a selection that is then refused.
  if (State().lastSources != nullptr) g_variant_unref(State().lastSources);
  State().lastSources = g_variant_ref(options);
  if (session->stage != Stage::kCreated) {
    g_dbus_method_invocation_return_dbus_error(invocation, kFailed, "Sources already selected");
    return;
  }
  // Both stand at 1 when the client leaves the option out, as g_variant_lookup writes only on a
  // match.
  guint32 types = 1;
  guint32 cursor = 1;
  g_variant_lookup(options, "types", "u", &types);
  g_variant_lookup(options, "cursor_mode", "u", &cursor);
  // `types` may have no bit but the lowest, so 3 fails because 3 & ~1 is 2. `cursor` must be among
  // the offered modes and a single bit: with modes 7, 4 passes, 8 fails as 8 & 7 is 0, and 3 fails
  // as 3 & 2 is 2. A cursor of 0 fails the offer test.
  if ((types & ~1u) != 0 || (cursor & State().cursorModes) == 0 || (cursor & (cursor - 1)) != 0) {
    // Invalid input closes the session, as documented.
    CloseSession(path);
    g_dbus_method_invocation_return_dbus_error(invocation, kInvalid, "Invalid source selection");
    return;
  }
  // Without the option it stays 0, and Start gives no token.
  g_variant_lookup(options, "persist_mode", "u", &session->persist);
  const gchar* token = nullptr;
  // erase returns 1 only if the token was there, so testing and spending it are one step. It is
  // spent even if the Start that follows fails.
  if (g_variant_lookup(options, "restore_token", "&s", &token)) {
    // Good once; an unknown token is ignored and the user is asked.
    session->restored = State().tokens.erase(token) == 1;
  }
  session->stage = Stage::kSelected;
  // Selection asks the user nothing, so it succeeds at once; the scripted answers take effect in
  // Start.
  Respond(invocation, sender, options, 0, NoResults());
}

// Start: the picker, unless the session was restored.
void Start(GDBusMethodInvocation* invocation, const gchar* sender, const char* path,
           GVariant* options) {
  Session* session = CallersSession(invocation, sender, path, true);
  if (session == nullptr) return;
  // Wants exactly kSelected, so a second Start on a running session is turned away as well.
  if (session->stage != Stage::kSelected) {
    g_dbus_method_invocation_return_dbus_error(invocation, kFailed, "Sources not selected");
    return;
  }
  // Tested before any Respond, so the client gets neither a request handle nor a Response. The
  // flush lets messages queued earlier reach the bus first.
  if (State().exitAtNextStart) {
    // The portal stops with the request unanswered, as a crashed portal does.
    g_dbus_connection_flush_sync(State().bus, nullptr, nullptr);
    _exit(1);
  }
  // Comes before the picker, so a failed start leaves all three counters alone.
  if (State().failNextStart) {
    State().failNextStart = false;
    Respond(invocation, sender, options, 2, NoResults());
    CloseSession(path, false);  // as the portal does after a failed start: no Closed signal
    return;
  }
  if (!session->restored) {
    // Counted before the answer is looked at, so refusals are included.
    ++State().pickers;
    if (State().picker != "grant") {
      Respond(invocation, sender, options, State().picker == "refuse" ? 1 : 2, NoResults());
      CloseSession(path, false);
      return;
    }
  } else {
    // A restored session never looks at `picker`, so it starts even while that says "refuse".
    ++State().restores;
  }
  // Reached by granted starts only, whether picked or restored.
  ++State().casts;
  session->stage = Stage::kStarted;
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&properties, "{sv}", "size", g_variant_new("(ii)", 1920, 1080));
  // The unsigned option is read back as signed, so a monitor to the left works too:
  // "--stream-x=-1920" is stored as 4294965376 and becomes -1920 here.
  g_variant_builder_add(&properties, "{sv}", "position",
                        g_variant_new("(ii)", static_cast<gint32>(State().streamX), 0));
  g_variant_builder_add(&properties, "{sv}", "source_type", g_variant_new_uint32(1));
  GVariantBuilder streams;
  g_variant_builder_init(&streams, G_VARIANT_TYPE("a(ua{sv})"));
  // Passing the builder's address for "a{sv}" ends that builder, so `properties` can't be added to
  // afterwards.
  g_variant_builder_add(&streams, "(ua{sv})", 47u, &properties);
  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&results, "{sv}", "streams", g_variant_builder_end(&streams));
  // Needs both the client's wish and a version of at least 4. A restored session that asks again
  // gets a fresh token, its old one being spent; the first is "fake-token-1".
  if (session->persist != 0 && State().castVersion >= 4) {
    const std::string token = "fake-token-" + std::to_string(++State().nextToken);
    State().tokens.insert(token);
    g_variant_builder_add(&results, "{sv}", "restore_token", g_variant_new_string(token.c_str()));
  }
  Respond(invocation, sender, options, 0, g_variant_builder_end(&results));
}

// OpenPipeWireRemote: one end of a socket pair stands in for the PipeWire remote.
void OpenRemote(GDBusMethodInvocation* invocation, const gchar* sender, const char* path) {
  Session* session = CallersSession(invocation, sender, path, true);
  if (session == nullptr) return;
  // Only a granted Start reaches this stage, so a refused or merely selected cast gets no
  // descriptor.
  if (session->stage != Stage::kStarted) {
    g_dbus_method_invocation_return_dbus_error(
        invocation, "org.freedesktop.DBus.Error.AccessDenied", "Session not started");
    return;
  }
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  GUnixFDList* list = g_unix_fd_list_new();
  // The list keeps a duplicate of the descriptor, so both original ends can be closed here. With
  // the other end gone, the client holds a real socket that reports end of file when read.
  const gint index = g_unix_fd_list_append(list, pair[0], nullptr);
  close(pair[0]);
  close(pair[1]);
  // "h" carries the index into the list, not a descriptor number; the descriptor travels beside
  // the message.
  g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", index),
                                                          list);
  g_object_unref(list);
}

// BindShortcuts: once per session; the user's scripted answer.
void BindShortcuts(GDBusMethodInvocation* invocation, const gchar* sender, const char* path,
                   GVariant* shortcuts, GVariant* options) {
  Session* session = CallersSession(invocation, sender, path, false);
  if (session == nullptr) return;
  // Recorded before the stage test, so LastShortcuts also shows a repeated bind that is refused.
  if (State().lastShortcuts != nullptr) g_variant_unref(State().lastShortcuts);
  State().lastShortcuts = g_variant_ref(shortcuts);
  if (session->stage != Stage::kCreated) {
    g_dbus_method_invocation_return_dbus_error(invocation, kFailed, "Shortcuts already bound");
    return;
  }
  // Set before the answer is looked at, so a session the user refused can't ask again.
  session->stage = Stage::kStarted;
  if (State().shortcutAnswer == "refuse") {
    // Unlike a refused Start, this leaves the session open, with nothing bound.
    Respond(invocation, sender, options, 1, NoResults());
    return;
  }
  GVariantBuilder bound;
  g_variant_builder_init(&bound, G_VARIANT_TYPE("a(sa{sv})"));
  // For a word that is neither "grant" nor "refuse", the list stays empty but the call still
  // succeeds.
  if (State().shortcutAnswer == "grant") {
    GVariantIter iter;
    g_variant_iter_init(&iter, shortcuts);
    const gchar* id = nullptr;
    GVariant* properties = nullptr;
    // `id` is borrowed from the array, while "@a{sv}" gives a new reference to `properties` that
    // each round has to release.
    while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
      // Activate looks here to decide which sessions get the signal.
      session->bound.insert(id);
      GVariantBuilder shown;
      g_variant_builder_init(&shown, G_VARIANT_TYPE_VARDICT);
      // Every shortcut gets this same description, whatever trigger the client preferred.
      g_variant_builder_add(&shown, "{sv}", "trigger_description",
                            g_variant_new_string("Ctrl+Alt+R"));
      g_variant_builder_add(&bound, "(sa{sv})", id, &shown);
      g_variant_unref(properties);
    }
  }
  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&results, "{sv}", "shortcuts", g_variant_builder_end(&bound));
  Respond(invocation, sender, options, 0, g_variant_builder_end(&results));
}

// The control interface: what the user does, and what the tests read back.
void Control(GDBusMethodInvocation* invocation, const gchar* method, GVariant* parameters) {
  // Methods that return a value answer and leave from their own branch; the others fall through to
  // the empty reply at the end. A new method must do one or the other, as an invocation may be
  // answered only once.
  Portal& portal = State();
  const gchar* word = nullptr;
  if (std::strcmp(method, "SetPicker") == 0) {
    g_variant_get(parameters, "(&s)", &word);
    // Copies the word, which is borrowed from the call's parameters. It isn't checked, so a
    // misspelt "grant" counts as some other answer.
    portal.picker = word;
  } else if (std::strcmp(method, "SetShortcutAnswer") == 0) {
    g_variant_get(parameters, "(&s)", &word);
    portal.shortcutAnswer = word;
  } else if (std::strcmp(method, "FailNextStart") == 0) {
    portal.failNextStart = true;
  } else if (std::strcmp(method, "CloseCastSessions") == 0 ||
             std::strcmp(method, "CloseShortcutSessions") == 0) {
    const bool cast = std::strcmp(method, "CloseCastSessions") == 0;
    // The paths are gathered first because CloseSession erases from the map, which would break the
    // loop over it.
    std::vector<std::string> closing;
    for (const auto& [path, session] : portal.sessions) {
      if (session.cast == cast) closing.push_back(path);
    }
    // Uses the default `tell`, so each client gets a Closed signal, as when the portal itself ends
    // a session.
    for (const std::string& path : closing) CloseSession(path);
  } else if (std::strcmp(method, "ExitAtNextStart") == 0) {
    // Only arms the exit; this call is still answered, and the process goes at the next Start that
    // passes its session checks.
    portal.exitAtNextStart = true;
  } else if (std::strcmp(method, "Exit") == 0) {
    // Answered first, so that the test's call returns; then gone, sessions and all.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // The reply has only been queued so far, and _exit could drop it before it is written to the
    // bus.
    g_dbus_connection_flush_sync(portal.bus, nullptr, nullptr);
    _exit(1);
  } else if (std::strcmp(method, "Activate") == 0) {
    const gchar* id = nullptr;
    g_variant_get(parameters, "(&s)", &id);
    for (const auto& [path, session] : portal.sessions) {
      // Passes over cast sessions and those that never bound this id. If two sessions bound it,
      // both get a signal.
      if (session.cast || session.bound.count(id) == 0) continue;
      // Sent from the portal's own path, with the session named in the first argument. The time is
      // in milliseconds, made from GLib's microseconds.
      g_dbus_connection_emit_signal(portal.bus, nullptr, kPortalPath,
                                    "org.freedesktop.portal.GlobalShortcuts", "Activated",
                                    g_variant_new("(ost@a{sv})", path.c_str(), id,
                                                  g_get_monotonic_time() / 1000, NoResults()),
                                    nullptr);
    }
  } else if (std::strcmp(method, "Counts") == 0) {
    // The doubled parentheses are the reply's tuple around a single struct argument.
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("((uuu))", portal.pickers, portal.restores, portal.casts));
    return;
  } else if (std::strcmp(method, "LastSources") == 0) {
    // Before the first selection an empty dictionary goes back, so the reply has the same type
    // either way.
    g_dbus_method_invocation_return_value(
        invocation,
        g_variant_new("(@a{sv})", portal.lastSources != nullptr ? g_variant_ref(portal.lastSources)
                                                                : NoResults()));
    return;
  } else if (std::strcmp(method, "LastShortcuts") == 0) {
    // An empty array must be given its element type, or it couldn't fill the declared a(sa{sv}).
    g_dbus_method_invocation_return_value(
        invocation,
        g_variant_new("(@a(sa{sv}))",
                      portal.lastShortcuts != nullptr
                          ? g_variant_ref(portal.lastShortcuts)
                          : g_variant_new_array(G_VARIANT_TYPE("(sa{sv})"), nullptr, 0)));
    return;
  }
  // A null value stands for an empty reply.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

void OnMethod(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
              const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
              gpointer) {
  // Matters to CreateSession alone, the one method that both portal interfaces have; the others
  // are told apart by name.
  const bool cast = std::strcmp(interface, "org.freedesktop.portal.ScreenCast") == 0;
  if (std::strcmp(interface, "org.scrivlume.FakePortal") == 0) {
    Control(invocation, method, parameters);
  } else if (std::strcmp(interface, "org.freedesktop.portal.Request") == 0) {
    auto request = State().requests.find(path);
    if (request != State().requests.end()) {
      // With its entry gone, the SendResponse still waiting finds nothing and sends no signal.
      g_dbus_connection_unregister_object(State().bus, request->second);
      State().requests.erase(request);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (std::strcmp(interface, "org.freedesktop.portal.Session") == 0) {
    auto session = State().sessions.find(path);
    // A call from anyone but the owner changes nothing, yet gets the same empty reply.
    if (session != State().sessions.end() && session->second.owner == sender) {
      // Closed by its client: no Closed signal.
      g_dbus_connection_unregister_object(State().bus, session->second.registration);
      State().sessions.erase(session);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (std::strcmp(method, "CreateSession") == 0) {
    // Gives a new reference, released once the handler is done; a handler that wants to keep the
    // options takes its own.
    GVariant* options = g_variant_get_child_value(parameters, 0);
    CreateSession(invocation, sender, options, cast);
    g_variant_unref(options);
  } else if (std::strcmp(method, "SelectSources") == 0) {
    const gchar* session = nullptr;
    GVariant* options = nullptr;
    // The path is borrowed from `parameters`, but "@" hands over a reference to `options`, hence
    // the unref below.
    g_variant_get(parameters, "(&o@a{sv})", &session, &options);
    SelectSources(invocation, sender, session, options);
    g_variant_unref(options);
  } else if (std::strcmp(method, "Start") == 0) {
    const gchar* session = nullptr;
    GVariant* options = nullptr;
    // The null skips the parent window's name, which the fake has no use for.
    g_variant_get(parameters, "(&o&s@a{sv})", &session, nullptr, &options);
    Start(invocation, sender, session, options);
    g_variant_unref(options);
  } else if (std::strcmp(method, "OpenPipeWireRemote") == 0) {
    const gchar* session = nullptr;
    // The options are skipped, as this method makes no Request and so needs no handle token.
    g_variant_get(parameters, "(&oa{sv})", &session, nullptr);
    OpenRemote(invocation, sender, session);
  } else if (std::strcmp(method, "BindShortcuts") == 0) {
    const gchar* session = nullptr;
    GVariant* shortcuts = nullptr;
    GVariant* options = nullptr;
    g_variant_get(parameters, "(&o@a(sa{sv})&s@a{sv})", &session, &shortcuts, nullptr, &options);
    BindShortcuts(invocation, sender, session, shortcuts, options);
    g_variant_unref(shortcuts);
    g_variant_unref(options);
  }
}

// The portal's properties.
GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                        const gchar* property, GError**, gpointer) {
  // Asked first because both interfaces have a property called "version"; after this, only those
  // of ScreenCast are left.
  if (std::strcmp(interface, "org.freedesktop.portal.GlobalShortcuts") == 0) {
    return g_variant_new_uint32(State().shortcutsVersion);
  }
  if (std::strcmp(property, "AvailableCursorModes") == 0) {
    return g_variant_new_uint32(State().cursorModes);
  }
  if (std::strcmp(property, "AvailableSourceTypes") == 0) return g_variant_new_uint32(1);
  return g_variant_new_uint32(State().castVersion);
}

// The table for the two portal interfaces, which unlike the others have properties to read.
const GDBusInterfaceVTable kPortalVTable = {OnMethod, OnGetProperty, nullptr, {}};

// Exports the portal's interfaces (those with a version) before the name is taken.
void OnBusAcquired(GDBusConnection* bus, const gchar*, gpointer) {
  Portal& portal = State();
  // Must be set before any call comes in, as the handlers reach the bus through the shared state.
  portal.bus = bus;
  const std::pair<const char*, guint32> interfaces[] = {
      {"org.freedesktop.portal.ScreenCast", portal.castVersion},
      {"org.freedesktop.portal.GlobalShortcuts", portal.shortcutsVersion}};
  for (const auto& [name, version] : interfaces) {
    if (version == 0) continue;
    // Both interfaces go on the same path, with one registration for each.
    g_dbus_connection_register_object(bus, kPortalPath,
                                      g_dbus_node_info_lookup_interface(portal.node, name),
                                      &kPortalVTable, nullptr, nullptr, nullptr);
  }
  // Exported whatever the versions are, so a test can steer the fake even with both portal
  // interfaces left out.
  g_dbus_connection_register_object(
      bus, kControlPath, g_dbus_node_info_lookup_interface(portal.node, "org.scrivlume.FakePortal"),
      &kVTable, nullptr, nullptr, nullptr);
}

// Another portal owns the name (or the bus went away): nothing to stand in for.
void OnNameLost(GDBusConnection*, const gchar*, gpointer) {
  // The name is requested without queueing, so a name already taken ends the process here instead
  // of leaving it waiting.
  std::fprintf(stderr, "fake_portal: could not own org.freedesktop.portal.Desktop\n");
  std::exit(1);
}

// The value of `--name=N` in `argument`, or `fallback`.
guint32 Option(const char* argument, const char* name, guint32 fallback) {
  const std::size_t length = std::strlen(name);
  // The test for "=" keeps a longer option with the same beginning from matching. In
  // "--stream-x=1920" the name is 10 characters, so the number starts at index 11; text that is no
  // number gives 0.
  if (std::strncmp(argument, name, length) != 0 || argument[length] != '=') return fallback;
  return static_cast<guint32>(std::strtoul(argument + length + 1, nullptr, 10));
}

}  // namespace

int main(int argc, char** argv) {
  Portal& portal = State();
  for (int i = 1; i < argc; ++i) {
    // Every argument is tried against all four options, and one that doesn't match keeps the
    // present value. A repeated option's last value wins, and unknown arguments are ignored.
    portal.castVersion = Option(argv[i], "--screencast-version", portal.castVersion);
    portal.cursorModes = Option(argv[i], "--cursor-modes", portal.cursorModes);
    portal.shortcutsVersion = Option(argv[i], "--shortcuts-version", portal.shortcutsVersion);
    portal.streamX = Option(argv[i], "--stream-x", portal.streamX);
  }
  // Parsed before the name is requested, because OnBusAcquired looks its interfaces up here.
  portal.node = g_dbus_node_info_new_for_xml(kXml, nullptr);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.portal.Desktop",
                 G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, OnBusAcquired, nullptr, OnNameLost, nullptr,
                 nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // The callbacks above run from this loop, and nothing quits it: the process ends through an exit
  // in a handler or from outside.
  g_main_loop_run(loop);
  return 0;
}
