// The Wayland system's own calls, for the table in wayland_system.cpp. Internal to the Linux layer.
#pragma once

#include "platform/gtk/display_system.h"
#include "platform/wayland/wayland_portal.h"

// Copies a rectangle of the screen (screen pixels) into the slot's reused image through
// wlr-screencopy, on a connection of its own; the parts outside every output come out black.
// False where the compositor offers no screen copy, or the copy failed.
bool WaylandGrabScreen(X11GrabSlot slot, int x, int y, int width, int height, X11Image* out);

// True when the compositor offers wlr-screencopy (asked once).
bool WaylandCanCopyScreen();

// The screen cast for the frame consumer, on compositors without screen copy: asks the
// ScreenCast portal (StartPortalCast) and, besides the consumer's callbacks, tells the user in
// the box and on the standard error stream when no cast could be had or the cast ended. After
// that, the next capture asks for a new cast.
void WaylandStartCast(PortalCastReady onReady, PortalCastFailed onFailed);

// At a capture: asks for a new cast when one was asked for before and none runs or starts now,
// and says so in the box.
void WaylandOfferCastAtCapture();

// Binds the capture's shortcut where the desktop has the GlobalShortcuts portal: each
// activation asks for a capture as `scrivlume --capture` does; a refusal is said in the box.
// Nothing where the portal is missing: the desktop's own key bindings apply.
void WaylandStartShortcut();
