// Stacking order and the foreground on X11: which of our windows lies above another, what the
// foreground thread is doing, and bringing a window forward.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <vector>

#include "platform/gtk/gtk_screen.h"
#include "platform/gtk/gtk_windows.h"
#include "platform/x11/x11_system.h"

namespace {

// The child of the root window that holds `window`'s X window: the window manager's frame, or
// the window itself without one; None before GTK realized it.
::Window RootChildOf(Display* display, HWND window) {
  if (window->widget == nullptr || !gtk_widget_get_realized(window->widget)) return None;
  ::Window current = gdk_x11_window_get_xid(gtk_widget_get_window(window->widget));
  for (;;) {
    ::Window root = None;
    ::Window parent = None;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, current, &root, &parent, &children, &count) == 0) return None;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == None) return current;
    current = parent;
  }
}

// Our live top-level window whose frame is `child`, or null.
HWND TopLevelWithFrame(Display* display, ::Window child) {
  for (const auto& record : X11WindowsState().windows) {
    HWND window = record.get();
    if (window->kind != X11WindowKind::kTopLevel || window->destroying) continue;
    if (RootChildOf(display, window) == child) return window;
  }
  return nullptr;
}

}  // namespace

// GW_HWNDPREV: the nearest of our top-level windows above `window` in the X server's stacking
// order (mapped or not). Other clients' windows have no handle here, so they are passed over.
HWND WINAPI GetWindow(HWND window, UINT command) {
  HWND record = X11FindWindow(window);
  Display* display = X11Display();
  if (record == nullptr || record->parent != nullptr || command != GW_HWNDPREV ||
      display == nullptr) {
    return nullptr;
  }
  const ::Window frame = RootChildOf(display, record);
  if (frame == None) return nullptr;
  ::Window root = None;
  ::Window parent = None;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return nullptr;
  }
  // The children come bottom to top.
  std::vector<::Window> stack(children, children + count);
  if (children != nullptr) XFree(children);
  HWND above = nullptr;
  bool passed = false;
  for (const ::Window child : stack) {
    if (passed) {
      above = TopLevelWithFrame(display, child);
      if (above != nullptr) break;
    }
    if (child == frame) passed = true;
  }
  return above;
}

// The foreground thread (thread 0) only: no menu mode is ever reported, and the active window is
// ours when one of ours has the focus.
// NOTE: other clients' menus, lists and tooltips are override-redirect windows that the X server
// keeps above ours, and the window manager keeps them above keep-above windows too; this layer
// cannot see them and has nothing to report.
BOOL WINAPI GetGUIThreadInfo(DWORD threadId, PGUITHREADINFO info) {
  if (info == nullptr || info->cbSize != sizeof(GUITHREADINFO) || threadId != 0) return FALSE;
  *info = GUITHREADINFO{};
  info->cbSize = sizeof(GUITHREADINFO);
  for (const auto& record : X11WindowsState().windows) {
    HWND window = record.get();
    if (window->kind == X11WindowKind::kTopLevel && !window->destroying &&
        window->widget != nullptr && gtk_window_is_active(GTK_WINDOW(window->widget))) {
      info->hwndActive = window;
      info->hwndFocus = window;
    }
  }
  return TRUE;
}

// Asks for one of our shown top-level windows to be raised and given the focus.
BOOL WINAPI SetForegroundWindow(HWND window) {
  HWND record = X11FindWindow(window);
  if (record == nullptr || record->parent != nullptr || record->widget == nullptr) return FALSE;
  gtk_window_present(GTK_WINDOW(record->widget));
  return TRUE;
}

// Gives one of our windows the keyboard focus within its top-level (the control's own widget for
// a control); returns the window that had it.
HWND WINAPI SetFocus(HWND window) {
  HWND previous = GetFocus();
  if (window == nullptr) {
    X11WindowsState().focus = nullptr;
    return previous;
  }
  HWND record = X11FindWindow(window);
  if (record == nullptr) return nullptr;
  GtkWidget* widget = record->content != nullptr ? record->content : record->widget;
  if (widget != nullptr) {
    gtk_widget_set_can_focus(widget, TRUE);
    gtk_widget_grab_focus(widget);
  }
  X11WindowsState().focus = record;
  return previous;
}

// The window of ours that SetFocus or the user gave the focus last, while it still has it.
HWND WINAPI GetFocus(void) {
  for (const auto& entry : X11WindowsState().windows) {
    HWND window = entry.get();
    GtkWidget* widget = window->content != nullptr ? window->content : window->widget;
    if (window->destroying || widget == nullptr || window->kind == X11WindowKind::kTopLevel) {
      continue;
    }
    if (gtk_widget_has_focus(widget)) return window;
  }
  // NOTE: without a window manager a GTK window is never "active", so has-focus stays false;
  // the window SetFocus chose still holds its top-level's focus.
  HWND chosen = X11WindowsState().focus;
  if (chosen == nullptr || chosen->destroying) return nullptr;
  GtkWidget* widget = chosen->content != nullptr ? chosen->content : chosen->widget;
  return widget != nullptr && gtk_widget_is_focus(widget) ? chosen : nullptr;
}

// The key's state now: the X server keeps no state per queued message, and the program asks
// while handling a message it has just taken from the queue.
SHORT WINAPI GetKeyState(int virtualKey) {
  return static_cast<SHORT>(GetAsyncKeyState(virtualKey) & 0x8000);
}
