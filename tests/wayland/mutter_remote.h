// A cast of the monitor and a virtual pointer through Mutter's own D-Bus services
// (org.gnome.Mutter.RemoteDesktop and org.gnome.Mutter.ScreenCast), which ask no one: what the
// tests and benchmarks on headless mutter use in place of the desktop portal's dialog.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>

// A screen cast of the primary monitor, the pointer sent as metadata beside the frames, in a
// remote desktop session (which moves a virtual pointer) or alone. Mutter ends the sessions when
// this process leaves the bus.
struct MutterCast {
  GDBusConnection* bus = nullptr;
  std::string remoteSession;  // object path of the RemoteDesktop session
  std::string castSession;    // object path of the ScreenCast session
  std::string stream;         // object path of the monitor's stream
  uint32_t node = 0;          // the PipeWire node the frames come from
};

// Starts the session(s) and waits for the cast's PipeWire node; false, with the reason in
// `error`, when Mutter refuses or does not answer. Without `remoteDesktop` the cast stands alone
// and the pointer calls below fail.
bool StartMutterCast(MutterCast* cast, std::string* error, bool remoteDesktop = true);

// Moves the virtual pointer to (x, y), the stream's pixels; false when Mutter refuses.
bool MoveMutterPointer(const MutterCast& cast, double x, double y);

// Presses (down) or releases the left button of the virtual pointer.
bool PressMutterButton(const MutterCast& cast, bool down);

// Presses (down) or releases the key of the X keysym `keysym` on the virtual keyboard.
bool PressMutterKey(const MutterCast& cast, uint32_t keysym, bool down);

// Stops the session, which ends its cast; the connection is closed.
void StopMutterCast(MutterCast* cast);
