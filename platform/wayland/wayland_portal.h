// The desktop portals Scrivlume talks to on Wayland, through direct D-Bus calls on the GLib main
// loop (xdg-desktop-portal's org.freedesktop.portal.Desktop on the session bus): ScreenCast, for
// the monitor's frames where the compositor offers no screen copy, and GlobalShortcuts, for the
// capture's trigger. Every call returns at once; the answers come later, on the GLib main loop.
// Internal to the Linux layer.
#pragma once

#include <cstdint>

// What a granted screen cast hands its frame consumer.
struct PortalCast {
  int pipewireFd = -1;  // the PipeWire remote (pw_context_connect_fd); the consumer owns it
  uint32_t node = 0;    // the monitor's stream node on that remote
  bool cursorMetadata =
      false;      // the pointer comes as stream metadata; else it is not in the frames
  int width = 0;  // the stream's size as the portal gave it; 0 when it gave none
  int height = 0;
  bool placed = false;  // the portal gave the monitor's place in the desktop's layout
  int x = 0;            // that place (the layout's logical pixels)
  int y = 0;
};

// Takes a cast that has started.
using PortalCastReady = void (*)(const PortalCast& cast);
// Takes the one-line reason why there is no cast: none could be had, or the running one ended.
using PortalCastFailed = void (*)(const char* reason);

// Where the screen cast stands.
enum class PortalCastState { kNone, kStarting, kRunning };

// Asks the ScreenCast portal for a cast of one monitor: with the permission kept from an earlier
// start (the restore token in the user's state folder) the desktop shows no picker; without one
// it asks the user. Later, on the GLib main loop, either `onReady` or `onFailed` runs once; after
// `onReady`, `onFailed` runs once more when the cast ends (a monitor unplugged, the permission
// withdrawn). While a cast runs or starts, only the callbacks are replaced.
void StartPortalCast(PortalCastReady onReady, PortalCastFailed onFailed);

// Asks again, with the last StartPortalCast's callbacks, when a cast was asked for before and
// none runs or starts now (after a refusal, a failure or an ended cast). True when it asked.
bool OfferPortalCastAgain();

// Where the screen cast stands now.
PortalCastState PortalCastStatus();

// Ends the cast that runs or starts (its session closed); no callback runs for it, and
// OfferPortalCastAgain asks nothing until the next StartPortalCast.
void StopPortalCast();

// Where the capture's shortcut stands.
enum class PortalShortcutState {
  kNone,     // not asked for, or stopped
  kAsking,   // waiting for the portal or the user
  kAbsent,   // the desktop has no GlobalShortcuts portal
  kRefused,  // the user or the desktop did not bind it
  kFailed,   // the portal failed, or closed the session
  kBound,    // bound: its activations arrive
};

// Takes each activation of the capture's shortcut.
using PortalShortcutActivated = void (*)();
// Takes the shortcut's state once it is settled (any state but kAsking), and the desktop's
// description of the trigger when bound (may be empty).
using PortalShortcutSettled = void (*)(PortalShortcutState state, const char* trigger);

// Binds the capture's shortcut through the GlobalShortcuts portal where the desktop has one
// (suggesting left Ctrl + Alt + R; the user may choose another in the desktop's dialog).
void StartPortalShortcut(PortalShortcutActivated onActivated, PortalShortcutSettled onSettled);

// Where the shortcut stands now.
PortalShortcutState PortalShortcutStatus();

// Closes the shortcut's session; no callback runs afterwards.
void StopPortalShortcut();
