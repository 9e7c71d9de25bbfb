// MessageBoxA as a modal GTK message dialog.
#include <gtk/gtk.h>

#include "common/report.h"
#include "platform/gtk/display_system.h"
#include "platform/gtk/gtk_windows.h"

// Shows `text` with `caption` as its title and an OK button until the user closes it; IDOK.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // Windows' default caption.
  const char* title = caption != nullptr ? caption : "Error";
  const char* message = text != nullptr ? text : "";
  if (!DisplaySystemOpen()) {
    // Without a display the message still reaches the user (the caption is the program's name,
    // which the line starts with).
    ReportError(message);
    return IDOK;
  }
  HWND ownerWindow = X11TopLevelOf(owner);
  GtkWindow* parent = ownerWindow != nullptr ? GTK_WINDOW(ownerWindow->widget) : nullptr;
  const GtkMessageType kind = (type & MB_ICONERROR) != 0 ? GTK_MESSAGE_ERROR : GTK_MESSAGE_OTHER;
  gchar* validText = g_utf8_make_valid(message, -1);
  gchar* validTitle = g_utf8_make_valid(title, -1);
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_OK, "%s", validText);
  gtk_window_set_title(GTK_WINDOW(dialog), validTitle);
  // NOTE: the program's own window stays on top; the message must not disappear behind it.
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  g_free(validText);
  g_free(validTitle);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return IDOK;
}
