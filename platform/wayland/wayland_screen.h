// The Wayland system's own calls, for the table in wayland_system.cpp. Internal to the Linux layer.
#pragma once

#include <cairo.h>

#include <vector>

#include "platform/gtk/display_system.h"

// Binds the capture's shortcut where the desktop has the GlobalShortcuts portal: each
// activation asks for a capture as `scrivlume --capture` does; a refusal is said in the box.
// Nothing where the portal is missing: the desktop's own key bindings apply (wayland_portals).
void WaylandStartShortcut();

// Copies a rectangle of the screen (screen pixels) into the slot's reused image through
// wlr-screencopy, on a connection of its own; the parts outside every output come out black.
// False where the compositor offers no screen copy, or the copy failed.
bool WaylandGrabScreen(X11GrabSlot slot, int x, int y, int width, int height, X11Image* out);

// Copies a rectangle of the screen (screen pixels) as WaylandGrabScreen does, into an image of its
// own, with the pointer drawn in as the compositor shows it. False as WaylandGrabScreen.
bool WaylandGrabWithPointer(int x, int y, int width, int height, X11Image* out);

// The outputs the screen copy knows, in screen pixels; empty without screen copy.
std::vector<X11Rect> WaylandOutputRects();

// Where the pointer is, found in screen copies taken with the pointer drawn in (around its last
// place, the whole layout when it is lost); false while it is on none of them.
bool WaylandFindPointer(POINT* point);

// Searches a screen copy just taken with the pointer drawn in (its corner at (x, y), screen
// pixels) for the pointer, so that the next WaylandFindPointer needs no copy of its own.
void WaylandLookForPointer(const X11Image& image, int x, int y);

// The pointer as the screen copies last showed it: where, its hot spot, its image (premultiplied
// ARGB, kept by the finder) and which of the finder's images it is.
struct WaylandPointerSeen {
  POINT position;
  POINT hotSpot;
  int width;
  int height;
  const uint32_t* pixels;
  std::size_t shape;
};

// The pointer as last found in the screen copies; false while it is lost.
bool WaylandFoundPointer(WaylandPointerSeen* seen);

// Takes the pointer out of a screen copy (B, G, R, X, top-down, its corner at (x, y), screen
// pixels) where the compositor drew it in although it was not asked to (a pointer drawn in
// software): the pixels it covers in part show what lies under them, those it covers wholly the
// colour beside them. Nothing where the copy does not show the pointer where it was last found.
void WaylandTakePointerOut(uint8_t* pixels, int width, int height, int x, int y);

// True when the compositor offers wlr-screencopy (asked once).
bool WaylandCanCopyScreen();

// Draws the pointer a screen cast describes into the magnifier's paint; nothing without a cast
// or while the pointer is off its monitor.
void WaylandPaintPointer(cairo_t* cr, const X11Magnifier& magnifier);

// Makes the top-level a layer surface on the overlay layer where the compositor has wlr-layer-shell
// (before it is first shown), placed at window->x, window->y on the monitor that holds that point;
// at later calls it moves there. False where the window is an ordinary one.
bool WaylandPlaceOnOverlay(HWND window);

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
