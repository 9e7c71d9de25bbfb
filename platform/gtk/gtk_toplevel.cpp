// The widgets behind top-level windows and plain child windows, and the GTK signals that become
// WM_SIZE, WM_MOUSEWHEEL and WM_CLOSE.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "platform/gtk/display_system.h"
#include "platform/gtk/gtk_screen.h"
#include "platform/gtk/gtk_windows.h"

namespace {

// Windows' COLOR_BTNFACE and COLOR_WINDOW brushes (the class background is color index + 1).
constexpr intptr_t kButtonFaceBrush = 15 + 1;
constexpr intptr_t kWindowBrush = 5 + 1;
// How long a size request of ours may take before other sizes from the server count again.
constexpr gint64 kRequestGrace = 500000;

// The live record for a signal's user data, or nullptr once it is going away.
HWND LiveWindow(gpointer data) {
  HWND window = X11FindWindow(static_cast<HWND>(data));
  return (window != nullptr && !window->destroying) ? window : nullptr;
}

// Paints the class background under the children: button face grey (240, 240, 240) or white.
gboolean OnContainerDraw(GtkWidget* /*widget*/, cairo_t* cr, gpointer data) {
  HWND window = LiveWindow(data);
  if (window == nullptr || window->background == nullptr) return FALSE;
  const intptr_t brush = reinterpret_cast<intptr_t>(window->background);
  const double level = brush == kWindowBrush ? 1.0 : 240.0 / 255.0;
  if (brush != kButtonFaceBrush && brush != kWindowBrush) return FALSE;
  cairo_set_source_rgb(cr, level, level, level);
  cairo_paint(cr);
  return FALSE;
}

// The window manager's close button: queue WM_CLOSE and keep the window; the program decides.
gboolean OnDelete(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer data) {
  if (HWND window = LiveWindow(data)) X11PostMessage(window, WM_CLOSE, 0, 0);
  return TRUE;
}

// Alt+F4 in a window the system placed itself (a layer surface, which no window manager frames
// and no desktop key closes): WM_CLOSE, as Windows' default window procedure sends it.
gboolean OnKeyPress(GtkWidget* /*widget*/, GdkEventKey* event, gpointer data) {
  HWND window = LiveWindow(data);
  const bool altF4 = event->keyval == GDK_KEY_F4 && (event->state & GDK_MOD1_MASK) != 0;
  if (window == nullptr || !window->placedBySystem || !altF4) return FALSE;
  X11PostMessage(window, WM_CLOSE, 0, 0);
  return TRUE;
}

// Notes that the window has been drawn, for UpdateWindow.
gboolean OnTopLevelDrawn(GtkWidget* /*widget*/, cairo_t* /*cr*/, gpointer data) {
  if (HWND window = LiveWindow(data)) window->painted = true;
  return FALSE;
}

// Takes `width` x `height` (logical units) as the client size the server reports, and tells the
// program when it changed.
void TakeReportedSize(HWND window, int width, int height) {
  window->pendingSizes.clear();
  const int scale = X11ScaleFactor();
  const int physicalWidth = width * scale;
  const int physicalHeight = height * scale;
  if (physicalWidth == window->width && physicalHeight == window->height) return;
  window->width = physicalWidth;
  window->height = physicalHeight;
  if (!window->minimized) {
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(physicalWidth, physicalHeight));
  }
}

// Forgets a size set aside, if any.
void DropDeferredSize(HWND window) {
  if (window->deferredSizeSource != 0) g_source_remove(window->deferredSizeSource);
  window->deferredSizeSource = 0;
}

// The grace for our own request is over and no answer to it came: the size set aside is the
// window's size.
gboolean OnDeferredSize(gpointer data) {
  HWND window = LiveWindow(data);
  if (window == nullptr) return G_SOURCE_REMOVE;
  window->deferredSizeSource = 0;
  TakeReportedSize(window, window->deferredSize.first, window->deferredSize.second);
  return G_SOURCE_REMOVE;
}

// What of a configured size is not client area (logical units): the title bar and the shadow
// GTK draws around a window it decorates itself (on Wayland, where the configured size is the
// whole surface); nothing where the window manager's frame lies outside it (X11).
std::pair<int, int> Decoration(HWND window) {
  if (window->container == nullptr || !gtk_widget_get_realized(window->widget)) return {0, 0};
  GtkAllocation top;
  GtkAllocation client;
  gtk_widget_get_allocation(window->widget, &top);
  gtk_widget_get_allocation(window->container, &client);
  if (top.width <= 1 || client.width <= 1) return {0, 0};
  return {std::max(0, top.width - client.width), std::max(0, top.height - client.height)};
}

// The X server (or the window manager) changed the client size: tell the program, unless the
// size is one we asked for ourselves and have already reported.
gboolean OnConfigure(GtkWidget* /*widget*/, GdkEventConfigure* event, gpointer data) {
  HWND window = LiveWindow(data);
  if (window == nullptr) return FALSE;
  DropDeferredSize(window);
  const auto [decorationWidth, decorationHeight] = Decoration(window);
  const int width = event->width - decorationWidth;
  const int height = event->height - decorationHeight;
  std::vector<std::pair<int, int>>& pending = window->pendingSizes;
  const auto match = std::find(pending.begin(), pending.end(), std::pair{width, height});
  if (match != pending.end()) {
    // NOTE: answers to our own resizes arrive late; an older one must not undo a newer request,
    // and the newest one repeats what SetWindowPos already reported.
    pending.erase(pending.begin(), match + 1);
    return FALSE;
  }
  // HACK: while a request of ours is in flight, a window manager still reports the old size (on
  // moves, for instance); give our request a moment before believing a size we did not ask for.
  // A request the server answers with no ConfigureNotify (the size it already had) would leave
  // the size the user chose meanwhile unseen for good, so it is set aside, not dropped: the
  // program takes it when the grace is over, unless an answer or a newer size came first.
  const gint64 waited = g_get_monotonic_time() - window->lastSizeRequest;
  if (!pending.empty() && waited < kRequestGrace) {
    window->deferredSize = {width, height};
    window->deferredSizeSource = g_timeout_add(
        static_cast<guint>((kRequestGrace - waited) / 1000) + 1, OnDeferredSize, window);
    return FALSE;
  }
  TakeReportedSize(window, width, height);
  return FALSE;
}

// The window manager published its frame: fit the client area into the outer size asked for.
gboolean OnProperty(GtkWidget* /*widget*/, GdkEventProperty* event, gpointer data) {
  HWND window = LiveWindow(data);
  if (window != nullptr && event->atom == gdk_atom_intern_static_string("_NET_FRAME_EXTENTS")) {
    X11FitIntoFrame(window);
  }
  return FALSE;
}

// The window became the active one or stopped being it: WM_ACTIVATE, as Windows sends it.
void OnActiveChanged(GObject* top, GParamSpec* /*property*/, gpointer data) {
  const bool active = gtk_window_is_active(GTK_WINDOW(top)) != FALSE;
  X11PostMessage(static_cast<HWND>(data), WM_ACTIVATE, MAKEWPARAM(active ? 1 : WA_INACTIVE, 0), 0);
}

// The window manager iconified or restored the window: WM_SIZE with 0 x 0 or the real size.
gboolean OnWindowState(GtkWidget* /*widget*/, GdkEventWindowState* event, gpointer data) {
  HWND window = LiveWindow(data);
  if (window == nullptr || (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) == 0) return FALSE;
  const bool iconified = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  if (iconified == window->minimized) return FALSE;
  window->minimized = iconified;
  if (iconified) {
    SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
  } else {
    window->painted = false;
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(window->width, window->height));
  }
  return FALSE;
}

// Turns a scroll event into WM_MOUSEWHEEL for the top-level window: WHEEL_DELTA per wheel notch,
// fractions of it for touchpads and high-resolution wheels, as Windows sends them.
gboolean OnScroll(GtkWidget* /*widget*/, GdkEventScroll* event, gpointer data) {
  HWND window = LiveWindow(data);
  HWND topLevel = X11TopLevelOf(window);
  if (topLevel == nullptr) return FALSE;
  int delta = 0;  // positive = away from the user ("up"), as Windows counts
  switch (event->direction) {
    case GDK_SCROLL_UP:
    case GDK_SCROLL_DOWN:
      // NOTE: with XInput 2 smooth scrolling GDK may also hand out the core button 4/5 events it
      // emulates; the smooth twin already carried that notch.
      if (gdk_event_get_pointer_emulated(reinterpret_cast<GdkEvent*>(event))) return TRUE;
      delta = event->direction == GDK_SCROLL_UP ? WHEEL_DELTA : -WHEEL_DELTA;
      break;
    case GDK_SCROLL_SMOOTH: {
      // NOTE: GDK's smooth delta counts notches (1.0 is one click of a wheel, downwards
      // positive). Rounded to whole units, the rest carried to the next event: a third of a
      // notch is 40 although 120 / 3 is not exact in binary.
      topLevel->scrollRemainder -= event->delta_y * WHEEL_DELTA;
      const double whole = std::round(topLevel->scrollRemainder);
      topLevel->scrollRemainder -= whole;
      delta = static_cast<int>(std::clamp(whole, -32768.0, 32767.0));
      break;
    }
    default:
      return TRUE;  // horizontal scrolling has no message here
  }
  if (delta == 0) return TRUE;
  const int scale = X11ScaleFactor();
  const POINT at = X11ScreenFromRoot(static_cast<int>(event->x_root * scale),
                                     static_cast<int>(event->y_root * scale));
  X11PostMessage(topLevel, WM_MOUSEWHEEL,
                 MAKEWPARAM(0, static_cast<WORD>(static_cast<SHORT>(delta))),
                 MAKELPARAM(at.x, at.y));
  return TRUE;
}

// A fixed-position container that asks for no size of its own, so the window can shrink below
// where its children happen to be.
GtkWidget* NewContainer(HWND window) {
  // NOTE: GtkFixed requests the union of its children, which would stop the program from making
  // the window smaller than its current layout; GtkLayout requests nothing.
  GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
  gtk_widget_add_events(layout, GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  g_signal_connect(layout, "draw", G_CALLBACK(OnContainerDraw), window);
  X11ConnectWheel(layout, window);
  return layout;
}

}  // namespace

void X11ConnectWheel(GtkWidget* widget, HWND window) {
  gtk_widget_add_events(widget, GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  g_signal_connect(widget, "scroll-event", G_CALLBACK(OnScroll), window);
}

void X11CreateTopLevelWidgets(HWND window) {
  GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gchar* title = g_utf8_make_valid(window->text.c_str(), -1);
  gtk_window_set_title(GTK_WINDOW(top), title);
  g_free(title);
  gtk_widget_add_events(top, GDK_STRUCTURE_MASK | GDK_PROPERTY_CHANGE_MASK);
  window->widget = top;
  window->container = NewContainer(window);
  gtk_container_add(GTK_CONTAINER(top), window->container);
  gtk_widget_show(window->container);

  g_signal_connect(top, "delete-event", G_CALLBACK(OnDelete), window);
  g_signal_connect(top, "key-press-event", G_CALLBACK(OnKeyPress), window);
  g_signal_connect(top, "configure-event", G_CALLBACK(OnConfigure), window);
  g_signal_connect(top, "window-state-event", G_CALLBACK(OnWindowState), window);
  g_signal_connect(top, "property-notify-event", G_CALLBACK(OnProperty), window);
  g_signal_connect(top, "notify::is-active", G_CALLBACK(OnActiveChanged), window);
  g_signal_connect_after(top, "draw", G_CALLBACK(OnTopLevelDrawn), window);
  X11ConnectWheel(top, window);

  if ((window->exStyle & WS_EX_TOPMOST) != 0) {
    window->topmost = true;
    gtk_window_set_keep_above(GTK_WINDOW(top), TRUE);
  }
  const int scale = X11ScaleFactor();
  const POINT root = X11RootFromScreen(window->x, window->y);
  gtk_window_move(GTK_WINDOW(top), root.x / scale, root.y / scale);
  window->placedBySystem = ActiveDisplaySystem().placeTopLevel(window);
  // Until a window manager reports its frame, the outer size is the client size.
  window->outerWidth = window->width;
  window->outerHeight = window->height;
  X11RequestClientSize(window, window->width, window->height);
}

void X11RequestClientSize(HWND window, int width, int height) {
  const int scale = X11ScaleFactor();
  const int logicalWidth = std::max(1, width / scale);
  const int logicalHeight = std::max(1, height / scale);
  gtk_window_resize(GTK_WINDOW(window->widget), logicalWidth, logicalHeight);
  // NOTE: the window's content (a GtkLayout) asks for no size, and a layer surface sized only by
  // gtk_window_resize is configured and acknowledged but never given a buffer (measured on sway
  // 1.7 with gtk-layer-shell 0.8): the size request is what makes it draw. It is also the
  // smallest size GTK allows, so an ordinary window, which the user resizes, has none.
  if (window->placedBySystem) {
    gtk_widget_set_size_request(window->widget, logicalWidth, logicalHeight);
  }
  window->pendingSizes.emplace_back(logicalWidth, logicalHeight);
  window->lastSizeRequest = g_get_monotonic_time();
}

void X11CreateChildWidgets(HWND window) {
  window->container = NewContainer(window);
  window->widget = window->container;
  X11PlaceChild(window);
}

void X11PlaceChild(HWND window) {
  HWND parent = X11FindWindow(window->parent);
  if (parent == nullptr || parent->container == nullptr || window->widget == nullptr) return;
  const int scale = X11ScaleFactor();
  GtkLayout* layout = GTK_LAYOUT(parent->container);
  if (gtk_widget_get_parent(window->widget) == nullptr) {
    gtk_layout_put(layout, window->widget, window->x / scale, window->y / scale);
  } else {
    gtk_layout_move(layout, window->widget, window->x / scale, window->y / scale);
  }
  gtk_widget_set_size_request(window->widget, std::max(1, window->width / scale),
                              std::max(1, window->height / scale));
  const bool visible = (window->style & WS_VISIBLE) != 0 && window->width > 0 && window->height > 0;
  gtk_widget_set_visible(window->widget, visible);
}
