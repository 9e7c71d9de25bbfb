// The portal dialogs' parent: our main window, handed to the desktop through xdg-foreign, so that
// the desktop opens its dialog above our window rather than anywhere (GNOME put it below ours,
// hiding its Cancel button, when it had no parent).
#include "platform/wayland/wayland_parent_window.h"

#include <gdk/gdkwayland.h>
#include <gtk/gtk.h>

namespace {

// How often, and how many times, the window is looked for while it is not mapped yet.
constexpr guint kLookIntervalMs = 100;
constexpr int kLooks = 20;

// The handle exported for a window, kept as long as the window lives (the export lasts until it
// is unexported, and a window is exported once).
struct Exported {
  GdkWindow* window = nullptr;
  std::string handle;
};

// The one instance.
Exported& Kept() {
  static Exported exported;
  return exported;
}

// One request for the parent.
struct Wanted {
  PortalParentReady ready;
  gpointer data;
  int looksLeft = kLooks;
};

// Our first mapped top-level's Wayland window, or null.
GdkWindow* MappedTopLevel() {
  GdkWindow* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr && found == nullptr; item = item->next) {
    GtkWidget* widget = GTK_WIDGET(item->data);
    if (gtk_window_get_window_type(GTK_WINDOW(widget)) != GTK_WINDOW_TOPLEVEL ||
        !gtk_widget_get_mapped(widget)) {
      continue;
    }
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window != nullptr && GDK_IS_WAYLAND_WINDOW(window)) found = window;
  }
  g_list_free(windows);
  return found;
}

// Hands the parent string to the request and ends it.
void Answer(Wanted* wanted, const std::string& handle) {
  wanted->ready(handle.empty() ? std::string() : "wayland:" + handle, wanted->data);
  delete wanted;
}

// The compositor's handle for the exported window.
void OnExported(GdkWindow* window, const char* handle, gpointer data) {
  Kept() = Exported{window, handle != nullptr ? handle : ""};
  Answer(static_cast<Wanted*>(data), Kept().handle);
}

// The export is dropped with the window.
void OnWindowGone(gpointer /*data*/, GObject* window) {
  if (Kept().window == reinterpret_cast<GdkWindow*>(window)) Kept() = Exported{};
}

// Looks for the window once; true while it should be looked for again.
gboolean Look(gpointer data) {
  auto* wanted = static_cast<Wanted*>(data);
  GdkWindow* window = MappedTopLevel();
  if (window == nullptr) {
    if (--wanted->looksLeft > 0) return G_SOURCE_CONTINUE;
    Answer(wanted, std::string());
    return G_SOURCE_REMOVE;
  }
  if (Kept().window == window && !Kept().handle.empty()) {
    Answer(wanted, Kept().handle);
    return G_SOURCE_REMOVE;
  }
  if (Kept().window != window) g_object_weak_ref(G_OBJECT(window), OnWindowGone, nullptr);
  Kept().window = window;
  if (!gdk_wayland_window_export_handle(window, OnExported, wanted, nullptr)) {
    Answer(wanted, std::string());
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

void WithPortalParent(PortalParentReady ready, gpointer data) {
  GdkDisplay* display = gdk_display_get_default();
  auto* wanted = new Wanted{ready, data};
  // Without a Wayland display (the portal's own tests) there is no window to give.
  if (display == nullptr || !GDK_IS_WAYLAND_DISPLAY(display)) {
    g_idle_add(
        [](gpointer w) -> gboolean {
          Answer(static_cast<Wanted*>(w), std::string());
          return G_SOURCE_REMOVE;
        },
        wanted);
    return;
  }
  if (Look(wanted) == G_SOURCE_CONTINUE) g_timeout_add(kLookIntervalMs, Look, wanted);
}
