// The Wayland system's own calls, for the table in wayland_system.cpp. Internal to the Linux layer.
#pragma once

#include <cairo.h>

#include "platform/gtk/display_system.h"

// Binds the capture's shortcut where the desktop has the GlobalShortcuts portal: each
// activation asks for a capture as `scrivlume --capture` does; a refusal is said in the box.
// Nothing where the portal is missing: the desktop's own key bindings apply (wayland_portals).
void WaylandStartShortcut();

// Copies a rectangle of the screen (screen pixels) into the slot's reused image through
// wlr-screencopy, on a connection of its own; the parts outside every output come out black.
// False where the compositor offers no screen copy, or the copy failed.
bool WaylandGrabScreen(X11GrabSlot slot, int x, int y, int width, int height, X11Image* out);

// True when the compositor offers wlr-screencopy (asked once).
bool WaylandCanCopyScreen();

// Draws the pointer a screen cast describes into the magnifier's paint; nothing without a cast
// or while the pointer is off its monitor.
void WaylandPaintPointer(cairo_t* cr, const X11Magnifier& magnifier);

// Draws the mark by which the lens is found in the cast's frames at the lens's top-left corner
// (device pixels), while a cast runs.
void WaylandMarkLens(cairo_t* cr, HWND magnifier);

// Where the top-level's client area starts on the screen, found through the mark of its lens in
// the cast's latest frame; false while it has not been seen.
bool WaylandClientOrigin(HWND window, POINT* origin);

// The frame GTK draws around a top-level it decorates itself (its title bar), in physical
// pixels; all zero for a child, an undecorated window or one the compositor decorates.
FrameExtents WaylandFrameExtents(HWND window);

// Drops the kept pointer image.
void WaylandForgetPointerImage();
