// Where our windows are on a Wayland screen. A Wayland client is never told where the compositor
// put its windows, but while a screen cast runs the program sees the screen: the lens draws a
// short row of known colours at its top-left corner, and the row's place in the cast's latest
// frame is the lens's place; the top-level's client area and frame follow from GTK's layout.
#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/gtk/display_system.h"
#include "platform/gtk/gtk_windows.h"
#include "platform/wayland/wayland_pipewire.h"
#include "platform/wayland/wayland_screen.h"

namespace {

// How many pixels the lens's mark has, and how long a search of the whole frame holds off the
// next one while the mark is not where it was.
constexpr int kMarkLength = 16;
constexpr gint64 kFullSearchGapMicroseconds = 200000;

// The mark's colours: scattered values that a page's own pixels do not line up with by chance.
constexpr std::array<uint32_t, kMarkLength> MarkColours() {
  std::array<uint32_t, kMarkLength> colours{};
  uint32_t value = 0x2545F491u;
  for (uint32_t& colour : colours) {
    value = value * 1664525u + 1013904223u;
    colour = (value >> 8) & 0xFFFFFFu;
  }
  return colours;
}
constexpr std::array<uint32_t, kMarkLength> kMark = MarkColours();

// What the search last found.
struct Place {
  HWND magnifier = nullptr;  // the lens that draws the mark
  bool found = false;
  POINT mark{0, 0};  // where the mark stood on the screen
  uint64_t searchedFrame = 0;
  gint64 lastFullSearch = 0;
};

// The one instance.
Place& Kept() {
  static Place place;
  return place;
}

// Looks for the mark in the cast's latest frame, once per frame (the whole frame at most every
// kFullSearchGapMicroseconds while it is not where it was).
void Search() {
  Place& place = Kept();
  const uint64_t frame = WaylandCastFrameCount();
  if (frame == place.searchedFrame || WaylandCastStateNow() != WaylandCastState::kStreaming) {
    return;
  }
  place.searchedFrame = frame;
  POINT at{};
  if (place.found && WaylandFindInCastFrame(kMark.data(), kMarkLength, place.mark, true, &at)) {
    return;
  }
  const gint64 now = g_get_monotonic_time();
  if (place.found && now - place.lastFullSearch < kFullSearchGapMicroseconds) return;
  place.lastFullSearch = now;
  // NOTE: while the lens is covered, or shows itself at a zoom of 1 (two marks), the last place
  // found stands: the window is where it was last seen.
  if (WaylandFindInCastFrame(kMark.data(), kMarkLength, place.mark, false, &at)) {
    place.found = true;
    place.mark = at;
  }
}

// The offset of the lens's corner from the client area's corner of its top-level, in physical
// pixels; false when GTK has not laid them out.
bool LensOffset(HWND magnifier, HWND topLevel, POINT* offset) {
  if (magnifier->content == nullptr || topLevel->container == nullptr) return false;
  int x = 0;
  int y = 0;
  if (!gtk_widget_translate_coordinates(magnifier->content, topLevel->container, 0, 0, &x, &y)) {
    return false;
  }
  const int scale = gtk_widget_get_scale_factor(magnifier->content);
  *offset = POINT{x * scale, y * scale};
  return true;
}

// A top-level's children as GtkWindow lists them: its content and, where GTK decorates the
// window itself, its title bar.
struct Children {
  GtkWidget* content = nullptr;
  GtkWidget* titleBar = nullptr;
};

// Takes the first child that is not the content: the title bar.
void TakeTitleBar(GtkWidget* child, gpointer data) {
  auto* children = static_cast<Children*>(data);
  if (children->titleBar == nullptr && child != children->content) children->titleBar = child;
}

}  // namespace

void WaylandMarkLens(cairo_t* cr, HWND magnifier) {
  if (WaylandCastStateNow() != WaylandCastState::kStreaming) return;
  Kept().magnifier = magnifier;
  cairo_save(cr);
  for (int i = 0; i < kMarkLength; ++i) {
    const uint32_t colour = kMark[static_cast<std::size_t>(i)];
    cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                         (colour & 0xFF) / 255.0);
    cairo_rectangle(cr, i, 0, 1, 1);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

bool WaylandClientOrigin(HWND window, POINT* origin) {
  Place& place = Kept();
  HWND magnifier = X11FindWindow(place.magnifier);
  if (magnifier == nullptr || X11TopLevelOf(magnifier) != window) return false;
  Search();
  POINT offset{};
  if (!place.found || !LensOffset(magnifier, window, &offset)) return false;
  *origin = POINT{place.mark.x - offset.x, place.mark.y - offset.y};
  return true;
}

FrameExtents WaylandFrameExtents(HWND window) {
  GtkWidget* top = window->widget;
  if (window->kind != X11WindowKind::kTopLevel || top == nullptr || window->container == nullptr ||
      !gtk_widget_get_realized(top)) {
    return FrameExtents{};
  }
  // NOTE: GTK decorates a Wayland window itself: the title bar is a widget of the window's, and
  // the window's allocation also holds the shadow around it, which is no part of the frame.
  // The title bar's edges are the frame's outer edges; the sides below it are as wide as the
  // left one.
  Children children;
  children.content = gtk_bin_get_child(GTK_BIN(top));
  gtk_container_forall(GTK_CONTAINER(top), TakeTitleBar, &children);
  GtkWidget* titleBar = children.titleBar;
  if (titleBar == nullptr || !gtk_widget_get_visible(titleBar)) return FrameExtents{};
  GtkAllocation bar;
  gtk_widget_get_allocation(titleBar, &bar);
  int x = 0;
  int y = 0;
  if (!gtk_widget_translate_coordinates(window->container, top, 0, 0, &x, &y)) {
    return FrameExtents{};
  }
  const int width = gtk_widget_get_allocated_width(window->container);
  const int scale = gtk_widget_get_scale_factor(top);
  const int left = std::max(0, x - bar.x);
  return FrameExtents{left * scale, std::max(0, bar.x + bar.width - x - width) * scale,
                      std::max(0, y - bar.y) * scale, left * scale};
}
