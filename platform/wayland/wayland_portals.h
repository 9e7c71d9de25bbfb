// What the Wayland display system does with the desktop portals (wayland_portal.h): the entry
// point for the screen cast's frame consumer and the new cast offered at a capture (the capture's
// shortcut is started from wayland_screen.h's WaylandStartShortcut). Internal to the Linux layer.
#pragma once

#include "platform/wayland/wayland_portal.h"

// The screen cast for the frame consumer, on compositors without screen copy: asks the
// ScreenCast portal (StartPortalCast) and, besides the consumer's callbacks, tells the user in
// the box and on the standard error stream when no cast could be had or the cast ended. After
// that, the next capture asks for a new cast.
void WaylandAskForCast(PortalCastReady onReady, PortalCastFailed onFailed);

// At a capture: asks for a new cast when one was asked for before and none runs or starts now,
// and says so in the box.
void WaylandOfferCastAtCapture();

// At a capture: binds the capture's shortcut again when the portal failed it or dropped it (its
// session closed, or the portal stopped) since it was asked for.
void WaylandOfferShortcutAtCapture();
