// A top-level as a layer surface on the compositor's overlay layer (wlr-layer-shell: sway, KDE
// Plasma, Hyprland and the other wlroots desktops), so that the program places its window itself,
// above every other window, fullscreen ones included, and knows where it is.
#include <gtk-layer-shell/gtk-layer-shell.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/gtk/gtk_screen.h"
#include "platform/gtk/gtk_windows.h"
#include "platform/wayland/wayland_screen.h"

namespace {

// Makes the not yet shown window a layer surface on the overlay layer, anchored at the top-left
// corner of a monitor; false where the compositor has no layer shell or the window is shown.
// NOTE: gtk_layer_init_for_window must come before the window is mapped; after it, gtk-layer-shell
// warns and the window stays an ordinary one.
bool MakeLayerSurface(GtkWindow* top) {
  if (gtk_layer_is_layer_window(top)) return true;
  if (!gtk_layer_is_supported() || gtk_widget_get_mapped(GTK_WIDGET(top))) return false;
  gtk_layer_init_for_window(top);
  gtk_layer_set_namespace(top, "scrivlume");
  gtk_layer_set_layer(top, GTK_LAYER_SHELL_LAYER_OVERLAY);
  gtk_layer_set_anchor(top, GTK_LAYER_SHELL_EDGE_TOP, TRUE);
  gtk_layer_set_anchor(top, GTK_LAYER_SHELL_EDGE_LEFT, TRUE);
  // NOTE: -1 places the surface from the monitor's own corner, ignoring the space panels keep for
  // themselves; with 0 the compositor would move it out of their way by an amount no client is
  // told, and the program would not know where its window is.
  gtk_layer_set_exclusive_zone(top, -1);
  // Focus only when clicked, so the text box can be selected and copied without the window
  // taking the keyboard from the program the user reads.
  gtk_layer_set_keyboard_mode(top, GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND);
  return true;
}

}  // namespace

bool WaylandPlaceOnOverlay(HWND window) {
  GtkWindow* top = GTK_WINDOW(window->widget);
  if (!MakeLayerSurface(top)) return false;
  // The monitor that holds the corner asked for, and the corner's distance from the monitor's.
  const int scale = X11ScaleFactor();
  const POINT root = X11RootFromScreen(window->x, window->y);
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_point(gdk_display_get_default(), root.x / scale, root.y / scale);
  if (monitor == nullptr) return true;
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  const int left = std::clamp(root.x / scale - geometry.x, 0, std::max(0, geometry.width - 1));
  const int top_ = std::clamp(root.y / scale - geometry.y, 0, std::max(0, geometry.height - 1));
  gtk_layer_set_monitor(top, monitor);
  gtk_layer_set_margin(top, GTK_LAYER_SHELL_EDGE_LEFT, left);
  gtk_layer_set_margin(top, GTK_LAYER_SHELL_EDGE_TOP, top_);
  // Where the window is now, should the corner asked for lie off every monitor.
  const POINT placed = X11ScreenFromRoot((geometry.x + left) * scale, (geometry.y + top_) * scale);
  window->x = placed.x;
  window->y = placed.y;
  return true;
}
