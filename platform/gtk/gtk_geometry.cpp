// Showing, placing, stacking and measuring windows, always in physical pixels.
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/gtk/display_system.h"
#include "platform/gtk/gtk_windows.h"

namespace {

// How long UpdateWindow waits at most for the first frame of a newly shown window.
constexpr gint64 kUpdateWaitMicroseconds = 1000000;

// Where the client area's top-left corner is on the screen.
POINT ClientOrigin(HWND window) {
  if (window->kind != X11WindowKind::kTopLevel) {
    HWND parent = X11FindWindow(window->parent);
    POINT origin = parent != nullptr ? ClientOrigin(parent) : POINT{0, 0};
    return POINT{origin.x + window->x, origin.y + window->y};
  }
  POINT origin{};
  if (!ActiveDisplaySystem().clientOrigin(window, &origin)) return POINT{window->x, window->y};
  return origin;
}

// Raises the top-level above the other windows.
void RaiseTopLevel(HWND window) { ActiveDisplaySystem().raise(window); }

// Maps the window; the first time, the program gets its first WM_SIZE.
void ShowTopLevel(HWND window) {
  window->style |= WS_VISIBLE;
  if (!gtk_widget_get_visible(window->widget)) window->painted = false;
  gtk_widget_show(window->widget);
  if (window->topmost) RaiseTopLevel(window);
  if (!window->shown) {
    window->shown = true;
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(window->width, window->height));
  }
}

// Iconifies the window (unmaps it when no window manager could) and reports a 0 x 0 client area.
void MinimizeTopLevel(HWND window) {
  window->shown = true;
  window->style |= WS_VISIBLE;
  if (window->minimized) return;
  if (ActiveDisplaySystem().windowManagerRunning()) {
    gtk_widget_show(window->widget);
    gtk_window_iconify(GTK_WINDOW(window->widget));
  } else {
    gtk_widget_hide(window->widget);
  }
  window->minimized = true;
  SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
}

// Brings an iconified window back and reports its real client size.
void RestoreTopLevel(HWND window) {
  window->minimized = false;
  window->painted = false;
  if (ActiveDisplaySystem().windowManagerRunning())
    gtk_window_deiconify(GTK_WINDOW(window->widget));
  gtk_widget_show(window->widget);
  if (window->topmost) RaiseTopLevel(window);
  SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(window->width, window->height));
}

// Gives the top-level a new client size and tells the program at once, as Windows does.
void ResizeClient(HWND window, int clientWidth, int clientHeight) {
  if (clientWidth == window->width && clientHeight == window->height) return;
  window->width = clientWidth;
  window->height = clientHeight;
  X11RequestClientSize(window, clientWidth, clientHeight);
  if (!window->minimized) {
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(clientWidth, clientHeight));
  }
}

// Moves and sizes a top-level: (x, y) and (width, height) are the outer frame.
void PlaceTopLevel(HWND window, int x, int y, int width, int height, bool move, bool size) {
  if (move) {
    const int scale = X11ScaleFactor();
    window->x = x;
    window->y = y;
    const POINT root = X11RootFromScreen(x, y);
    // With north-west gravity GTK places the frame's corner, as Windows does.
    gtk_window_move(GTK_WINDOW(window->widget), root.x / scale, root.y / scale);
    if (window->placedBySystem) ActiveDisplaySystem().placeTopLevel(window);
  }
  if (!size) return;
  window->outerWidth = width;
  window->outerHeight = height;
  const FrameExtents frame = ActiveDisplaySystem().frameExtents(window);
  ResizeClient(window, std::max(0, width - frame.left - frame.right),
               std::max(0, height - frame.top - frame.bottom));
}

// Applies SetWindowPos's stacking request to a top-level.
void StackTopLevel(HWND window, HWND insertAfter) {
  if (insertAfter == HWND_TOPMOST && !window->topmost) {
    // Only on change: each call sends the window manager a message.
    ActiveDisplaySystem().keepAbove(window);
    window->topmost = true;
  }
  if (insertAfter == HWND_TOPMOST || insertAfter == HWND_TOP) RaiseTopLevel(window);
}

}  // namespace

void X11FitIntoFrame(HWND window) {
  if (window->frameKnown) return;
  const FrameExtents frame = ActiveDisplaySystem().frameExtents(window);
  if (frame.left + frame.right + frame.top + frame.bottom == 0) return;
  window->frameKnown = true;
  ResizeClient(window, std::max(0, window->outerWidth - frame.left - frame.right),
               std::max(0, window->outerHeight - frame.top - frame.bottom));
}

// Shows, hides, minimizes or restores the window; returns whether it was visible before.
BOOL WINAPI ShowWindow(HWND window, int showCommand) {
  HWND record = X11FindWindow(window);
  if (record == nullptr) return FALSE;
  const BOOL wasVisible = (record->style & WS_VISIBLE) != 0 ? TRUE : FALSE;
  if (record->kind != X11WindowKind::kTopLevel) {
    if (showCommand == SW_HIDE) {
      record->style &= ~static_cast<DWORD>(WS_VISIBLE);
    } else {
      record->style |= WS_VISIBLE;
    }
    X11PlaceChild(record);
    return wasVisible;
  }
  switch (showCommand) {
    case SW_HIDE:
      record->style &= ~static_cast<DWORD>(WS_VISIBLE);
      gtk_widget_hide(record->widget);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      MinimizeTopLevel(record);
      break;
    default:
      if (record->minimized) {
        RestoreTopLevel(record);
      } else {
        ShowTopLevel(record);
      }
      break;
  }
  return wasVisible;
}

// Lets GTK draw a newly shown window before returning, so that it is on the screen; an
// invalidated magnifier is painted at once, as WM_PAINT goes straight to it on Windows.
BOOL WINAPI UpdateWindow(HWND window) {
  HWND topLevel = X11TopLevelOf(window);
  if (topLevel == nullptr) return FALSE;
  HWND record = X11FindWindow(window);
  if (record->kind == X11WindowKind::kMagnifier && record->magnifier.invalid && topLevel->painted) {
    X11PaintMagnifierNow(record);
    return TRUE;
  }
  if (!gtk_widget_get_visible(topLevel->widget) || topLevel->minimized) return TRUE;
  // NOTE: GTK paints from its frame clock inside the main loop; a 10 ms wake-up source keeps the
  // blocking iterations below from sleeping past the deadline.
  const guint wake = g_timeout_add(
      10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  const gint64 deadline = g_get_monotonic_time() + kUpdateWaitMicroseconds;
  while (X11FindWindow(topLevel) != nullptr && !topLevel->painted &&
         g_get_monotonic_time() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(wake);
  ActiveDisplaySystem().flush();
  return TRUE;
}

// Moves, sizes and restacks the window; children use their parent's client coordinates.
BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  HWND record = X11FindWindow(window);
  if (record == nullptr) return FALSE;
  const bool move = (flags & SWP_NOMOVE) == 0;
  const bool size = (flags & SWP_NOSIZE) == 0;
  const bool zOrder = (flags & SWP_NOZORDER) == 0;
  // SWP_NOACTIVATE needs nothing: nothing here ever takes the focus.
  if (record->kind == X11WindowKind::kTopLevel) {
    PlaceTopLevel(record, x, y, std::max(0, cx), std::max(0, cy), move, size);
    if (zOrder && X11FindWindow(record) != nullptr) StackTopLevel(record, insertAfter);
    return TRUE;
  }
  const bool resized =
      size && (std::max(0, cx) != record->width || std::max(0, cy) != record->height);
  if (move) {
    record->x = x;
    record->y = y;
  }
  if (size) {
    record->width = std::max(0, cx);
    record->height = std::max(0, cy);
  }
  X11PlaceChild(record);
  // A child on top of its siblings: its X window goes up within the parent's container.
  if (zOrder && insertAfter == HWND_TOP && gtk_widget_get_realized(record->widget) &&
      gtk_widget_get_has_window(record->widget)) {
    gdk_window_raise(gtk_widget_get_window(record->widget));
  }
  if (resized) {
    SendMessageA(record, WM_SIZE, SIZE_RESTORED, MAKELPARAM(record->width, record->height));
  }
  return TRUE;
}

// The client area's size with left = top = 0; zero while minimized, as on Windows.
BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
  if (rect == nullptr) return FALSE;
  if (window != nullptr && window == GetDesktopWindow()) {
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  HWND record = X11FindWindow(window);
  if (record == nullptr) return FALSE;
  if (record->minimized) {
    *rect = RECT{0, 0, 0, 0};
  } else {
    *rect = RECT{0, 0, record->width, record->height};
  }
  return TRUE;
}

// The window's outer rectangle on the screen (a top-level's frame included).
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  if (rect == nullptr) return FALSE;
  if (window != nullptr && window == GetDesktopWindow()) {
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  HWND record = X11FindWindow(window);
  if (record == nullptr) return FALSE;
  const POINT origin = ClientOrigin(record);
  FrameExtents frame;
  if (record->kind == X11WindowKind::kTopLevel) frame = ActiveDisplaySystem().frameExtents(record);
  *rect = RECT{origin.x - frame.left, origin.y - frame.top, origin.x + record->width + frame.right,
               origin.y + record->height + frame.bottom};
  return TRUE;
}

// Maps a client point to screen pixels of the primary display.
BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
  if (point == nullptr) return FALSE;
  if (window != nullptr && window == GetDesktopWindow()) return TRUE;
  HWND record = X11FindWindow(window);
  if (record == nullptr) return FALSE;
  const POINT origin = ClientOrigin(record);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

// Asks GTK to repaint the window (all our windows for null); the paint runs in the main loop.
BOOL WINAPI InvalidateRect(HWND window, const RECT* /*rect*/, BOOL /*erase*/) {
  if (window == nullptr) {
    for (const std::unique_ptr<HWND__>& entry : X11WindowsState().windows) {
      if (entry->kind == X11WindowKind::kTopLevel) gtk_widget_queue_draw(entry->widget);
      if (entry->kind == X11WindowKind::kMagnifier) entry->magnifier.invalid = true;
    }
    return TRUE;
  }
  HWND record = X11FindWindow(window);
  if (record == nullptr) return FALSE;
  if (record->kind == X11WindowKind::kMagnifier) {
    // NOTE: a repaint that shows what is already shown still costs a whole new frame of the
    // window on Wayland (measured on sway: a fresh shared-memory buffer per frame, a tenth of a
    // core at the tick's rate), so the lens is left alone when its picture would not change.
    const auto unchanged = ActiveDisplaySystem().lensUnchanged;
    if (unchanged != nullptr && !record->magnifier.invalid && unchanged(record)) return TRUE;
    record->magnifier.invalid = true;
  }
  gtk_widget_queue_draw(record->content != nullptr ? record->content : record->widget);
  return TRUE;
}

// Sets the opacity of a layered top-level window (255 = fully opaque); colour keys are ignored.
BOOL WINAPI SetLayeredWindowAttributes(HWND window, COLORREF /*key*/, BYTE alpha, DWORD flags) {
  HWND record = X11FindWindow(window);
  if (record == nullptr || record->kind != X11WindowKind::kTopLevel ||
      (record->exStyle & WS_EX_LAYERED) == 0) {
    return FALSE;
  }
  // NOTE: below 255 this needs a compositing manager; without one the window stays opaque.
  if ((flags & LWA_ALPHA) != 0) gtk_widget_set_opacity(record->widget, alpha / 255.0);
  return TRUE;
}
