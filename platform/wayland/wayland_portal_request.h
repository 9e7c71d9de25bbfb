// What the portal clients share: the session bus, the portal's names, the Request/Response
// pattern of every portal call, and the property reads. Internal to the Wayland portal client.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>

inline constexpr char kPortalBusName[] = "org.freedesktop.portal.Desktop";
inline constexpr char kPortalObjectPath[] = "/org/freedesktop/portal/desktop";
inline constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";
inline constexpr char kSessionInterface[] = "org.freedesktop.portal.Session";

// The Response signal's codes; kPortalCallFailed stands for a call that got no Request at all.
inline constexpr uint32_t kPortalGranted = 0;
inline constexpr uint32_t kPortalRefused = 1;
inline constexpr uint32_t kPortalEnded = 2;
inline constexpr uint32_t kPortalCallFailed = 3;

// A portal request's outcome.
struct PortalAnswer {
  uint32_t code = kPortalCallFailed;
  GVariant* results = nullptr;  // the Response's a{sv}; null when the call failed; borrowed
  bool missing = false;         // the call failed because the portal or its interface is not there
  std::string error;            // the D-Bus error's message when the call failed
};

// Takes a request's outcome; `data` is the caller's.
using PortalAnswerHandler = void (*)(const PortalAnswer& answer, gpointer data);

// Calls `ready` with the session bus once it is connected, or with null when there is none.
void WithPortalBus(void (*ready)(GDBusConnection* bus, gpointer data), gpointer data);

// Calls `handler` each time the portal leaves the bus after it was seen on it (it stopped or
// crashed: its requests will never be answered and its sessions are gone). Handlers are kept
// for the process's life; one registration per handler.
void OnPortalGone(GDBusConnection* bus, void (*handler)());

// A token for a handle_token or session_handle_token: unique in this process, not guessable.
std::string NewPortalToken();

// The object path the portal gives a request or session ("request", "session") made by this
// connection with `token`.
std::string PortalHandlePath(GDBusConnection* bus, const char* kind, const char* token);

// Calls `method` of the portal's `interface` with `arguments` (a tuple whose last member is
// the options a{sv}, which gains the handle_token), its Response signal subscribed before the
// call; `handler` gets the Response, or the call's failure. `arguments` is consumed.
void CallPortalRequest(GDBusConnection* bus, const char* interface, const char* method,
                       GVariant* arguments, PortalAnswerHandler handler, gpointer data);

// Reads the portal's `property` of `interface`; `handler` gets the value (null when it cannot
// be read: then `missing` says whether the interface or the portal is absent). Borrowed.
void ReadPortalProperty(GDBusConnection* bus, const char* interface, const char* property,
                        void (*handler)(GVariant* value, bool missing, const std::string& error,
                                        gpointer data),
                        gpointer data);

// Closes a portal session; the answer does not matter.
void ClosePortalSession(GDBusConnection* bus, const std::string& session);

// The session handle in a CreateSession Response: an object path, or a string as the portals
// send it; empty when there is none.
std::string SessionHandleOf(GVariant* results);

// True when the D-Bus error says the portal or the asked interface is not there.
bool PortalIsMissing(const GError* error);

// The error's message without GDBus's encoded error name.
std::string PortalErrorText(const GError* error);
