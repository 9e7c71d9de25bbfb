// The parent window the portal calls name, so that the desktop's dialogs open above ours.
// Internal to the Wayland portal client.
#pragma once

#include <glib.h>

#include <string>

// Takes the parent_window string: "wayland:HANDLE", or empty when there is none to give.
using PortalParentReady = void (*)(const std::string& parent, gpointer data);

// Calls `ready` on the GLib main loop with our main window as the portals' parent_window,
// exported through xdg-foreign (waiting up to 2 s for the window to be mapped); with an empty
// string where it cannot be had.
void WithPortalParent(PortalParentReady ready, gpointer data);
