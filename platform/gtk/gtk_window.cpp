// Window classes, the window table, creation and destruction.
#include <gtk/gtk.h>
#include <strings.h>

#include <algorithm>

#include "platform/gtk/display_system.h"
#include "platform/gtk/gtk_windows.h"

namespace {

// What CreateWindowExA needs to know about the class it was asked for.
struct ResolvedClass {
  X11WindowKind kind;
  WNDPROC proc;
  HBRUSH background;
  std::string name;
};

// Looks the class up among the built-in controls and the registered classes.
bool ResolveClass(LPCSTR name, bool child, ResolvedClass* out) {
  X11Windows& state = X11WindowsState();
  if (name == nullptr) return false;
  // NOTE: Windows compares class names case-insensitively ("EDIT", "Edit" and "edit").
  if (strcasecmp(name, "edit") == 0) {
    *out = {X11WindowKind::kEdit, X11EditProc, nullptr, "Edit"};
    return true;
  }
  if (strcasecmp(name, WC_MAGNIFIERA) == 0 && state.magnifierRegistered) {
    *out = {X11WindowKind::kMagnifier, X11MagnifierProc, nullptr, WC_MAGNIFIERA};
    return true;
  }
  for (const X11WindowClass& entry : state.classes) {
    if (strcasecmp(entry.name.c_str(), name) != 0) continue;
    const X11WindowKind kind = child ? X11WindowKind::kChild : X11WindowKind::kTopLevel;
    *out = {kind, entry.proc, entry.background, entry.name};
    return true;
  }
  return false;
}

// Removes our signal handlers from every object of the window, so nothing calls back into a
// record that is going away.
void DisconnectHandlers(HWND window) {
  GtkWidget* widgets[] = {window->widget, window->container, window->content};
  for (GtkWidget* widget : widgets) {
    if (widget != nullptr) g_signal_handlers_disconnect_by_data(widget, window);
  }
  if (window->kind == X11WindowKind::kEdit && window->content != nullptr) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(window->content));
    g_signal_handlers_disconnect_by_data(buffer, window);
  }
}

}  // namespace

// A function-local static, so that it exists before its first use.
X11Windows& X11WindowsState() {
  static X11Windows state;
  return state;
}

HINSTANCE X11Instance() { return &X11WindowsState().instance; }

HWND__* X11FindWindow(HWND window) {
  if (window == nullptr) return nullptr;
  for (const std::unique_ptr<HWND__>& entry : X11WindowsState().windows) {
    if (entry.get() == window) return window;
  }
  return nullptr;
}

HWND X11TopLevelOf(HWND window) {
  HWND current = X11FindWindow(window);
  while (current != nullptr && current->parent != nullptr) current = current->parent;
  return current;
}

// Stores the class; built-in and already registered names are refused, as on Windows.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) ||
      windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr ||
      windowClass->lpszClassName[0] == '\0') {
    return 0;
  }
  X11Windows& state = X11WindowsState();
  for (const X11WindowClass& entry : state.classes) {
    if (strcasecmp(entry.name.c_str(), windowClass->lpszClassName) == 0) return 0;
  }
  X11WindowClass entry;
  entry.name = windowClass->lpszClassName;
  entry.proc = windowClass->lpfnWndProc;
  entry.style = windowClass->style;
  entry.background = windowClass->hbrBackground;
  state.classes.push_back(entry);
  // Registered class atoms live in 0xC000..0xFFFF on Windows.
  return static_cast<ATOM>(0xC000 + state.classes.size());
}

// Creates the window and its widgets, sends WM_CREATE (and WM_SIZE to a child) and shows it when
// the style asks; null when the class, the parent or WM_CREATE refuses.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  if (!DisplaySystemOpen()) return nullptr;
  const bool child = (style & WS_CHILD) != 0;
  HWND parentRecord = X11FindWindow(parent);
  if (child && (parentRecord == nullptr || parentRecord->container == nullptr)) return nullptr;
  ResolvedClass resolved;
  if (!ResolveClass(className, child, &resolved)) return nullptr;
  // NOTE: the controls exist here only as children; nothing in the program makes them top-level.
  if (!child && resolved.kind != X11WindowKind::kTopLevel) return nullptr;

  X11Windows& state = X11WindowsState();
  state.windows.push_back(std::make_unique<HWND__>());
  HWND window = state.windows.back().get();
  window->kind = resolved.kind;
  window->proc = resolved.proc;
  window->className = resolved.name;
  window->background = resolved.background;
  window->style = style;
  window->exStyle = exStyle;
  window->parent = child ? parentRecord : nullptr;
  window->text = windowName != nullptr ? windowName : "";
  window->x = x;
  window->y = y;
  window->width = std::max(0, width);
  window->height = std::max(0, height);
  if (child) parentRecord->children.push_back(window);

  switch (window->kind) {
    case X11WindowKind::kTopLevel:
      X11CreateTopLevelWidgets(window);
      break;
    case X11WindowKind::kChild:
      X11CreateChildWidgets(window);
      break;
    case X11WindowKind::kEdit:
      X11CreateEditWidgets(window);
      break;
    case X11WindowKind::kMagnifier:
      X11CreateMagnifierWidgets(window);
      break;
  }

  CREATESTRUCTA create{param,      instance,       menu,
                       parent,     window->height, window->width,
                       window->y,  window->x,      static_cast<LONG>(style),
                       windowName, className,      exStyle};
  if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  if (X11FindWindow(window) == nullptr) return nullptr;  // destroyed while being created
  if (child) {
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(window->width, window->height));
  } else if ((style & WS_VISIBLE) != 0) {
    ShowWindow(window, SW_SHOW);
  }
  return X11FindWindow(window);
}

// Sends WM_DESTROY to the window and then to its children, stops their timers, drops their
// queued messages and frees them.
BOOL WINAPI DestroyWindow(HWND window) {
  HWND record = X11FindWindow(window);
  if (record == nullptr || record->destroying) return FALSE;
  record->destroying = true;
  SendMessageA(record, WM_DESTROY, 0, 0);
  const std::vector<HWND> children = record->children;
  for (HWND childWindow : children) DestroyWindow(childWindow);
  X11KillWindowTimers(record);
  X11PurgeMessages(record);
  X11ForgetRawInputTarget(record);
  if (X11WindowsState().focus == record) X11WindowsState().focus = nullptr;
  DisconnectHandlers(record);
  if (record->deferredSizeSource != 0) g_source_remove(record->deferredSizeSource);
  if (record->widget != nullptr) gtk_widget_destroy(record->widget);
  if (HWND parent = X11FindWindow(record->parent)) {
    std::erase(parent->children, record);
  }
  std::erase_if(X11WindowsState().windows,
                [record](const std::unique_ptr<HWND__>& entry) { return entry.get() == record; });
  return TRUE;
}

// True for a live window of ours and for the desktop window.
BOOL WINAPI IsWindow(HWND window) {
  if (window != nullptr && window == GetDesktopWindow()) return TRUE;
  return X11FindWindow(window) != nullptr ? TRUE : FALSE;
}

// Reads the style or extended style; 0 for anything else.
LONG WINAPI GetWindowLongA(HWND window, int index) {
  HWND record = X11FindWindow(window);
  if (record == nullptr || (index != GWL_STYLE && index != GWL_EXSTYLE)) return 0;
  return static_cast<LONG>(index == GWL_STYLE ? record->style : record->exStyle);
}

// Replaces the style or extended style and returns the old one. As on Windows it only changes
// the record: a magnifier paints with the new style at its next repaint.
LONG WINAPI SetWindowLongA(HWND window, int index, LONG newLong) {
  HWND record = X11FindWindow(window);
  if (record == nullptr || (index != GWL_STYLE && index != GWL_EXSTYLE)) return 0;
  DWORD& field = index == GWL_STYLE ? record->style : record->exStyle;
  const LONG old = static_cast<LONG>(field);
  field = static_cast<DWORD>(newLong);
  return old;
}

// A non-null handle for the standard system cursors; GTK draws its own arrow anyway.
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
  const uintptr_t id = reinterpret_cast<uintptr_t>(cursorName);
  // The predefined IDC_* identifiers lie in 32512..32651 and need a null instance.
  if (instance != nullptr || id < 32512 || id > 32651) return nullptr;
  return reinterpret_cast<HCURSOR>(&X11WindowsState().arrowCursor);
}
