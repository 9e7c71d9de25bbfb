// The "edit" control: a GtkTextView, with a vertical scroll bar on request, that keeps Windows' CR
// LF line breaks at its interface (window text, clipboard) and GTK's LF inside.
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "platform/gtk/gtk_screen.h"
#include "platform/gtk/gtk_screen_state.h"
#include "platform/gtk/gtk_windows.h"

namespace {

// GTK wants LF line breaks: CR LF pairs become LF, everything else stays.
std::string ToLf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

// Windows edit controls hand out CR LF: every bare LF becomes CR LF.
std::string ToCrLf(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n' && (p == text || p[-1] != '\r')) out.push_back('\r');
    out.push_back(*p);
  }
  return out;
}

// The text view's buffer.
GtkTextBuffer* BufferOf(HWND window) {
  return gtk_text_view_get_buffer(GTK_TEXT_VIEW(window->content));
}

// The buffer's whole text with CR LF line breaks.
std::string BufferTextCrLf(HWND window) {
  GtkTextBuffer* buffer = BufferOf(window);
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  std::string out = ToCrLf(text);
  g_free(text);
  return out;
}

// Shows `text` (CR LF as line breaks) and remembers it exactly for GetWindowTextA.
void SetEditText(HWND window, const char* text) {
  window->text = text != nullptr ? text : "";
  const std::string lf = ToLf(window->text);
  // GtkTextBuffer accepts only valid UTF-8; stray bytes become U+FFFD instead of an error.
  gchar* valid = g_utf8_make_valid(lf.c_str(), static_cast<gssize>(lf.size()));
  GtkTextBuffer* buffer = BufferOf(window);
  window->settingText = true;
  gtk_text_buffer_set_text(buffer, valid, -1);
  window->settingText = false;
  g_free(valid);
  window->userEdited = false;
  // Like Windows, a new text shows from its start with the caret there.
  GtkTextIter start;
  gtk_text_buffer_get_start_iter(buffer, &start);
  gtk_text_buffer_place_cursor(buffer, &start);
}

// Notes that the user typed, so the window text now comes from the buffer.
void OnBufferChanged(GtkTextBuffer* /*buffer*/, gpointer data) {
  HWND window = X11FindWindow(static_cast<HWND>(data));
  if (window != nullptr && !window->settingText) window->userEdited = true;
}

// Puts the selection on the clipboard with CR LF line breaks, as a Windows edit control does.
bool CopySelection(GtkTextView* view) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
  GtkTextIter start;
  GtkTextIter end;
  if (!gtk_text_buffer_get_selection_bounds(buffer, &start, &end)) return false;
  gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  const std::string crlf = ToCrLf(text);
  g_free(text);
  GtkClipboard* clipboard = gtk_widget_get_clipboard(GTK_WIDGET(view), GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(clipboard, crlf.c_str(), static_cast<gint>(crlf.size()));
  return true;
}

// Ctrl+C: our copy replaces GTK's, which would put LF line breaks on the clipboard.
void OnCopy(GtkTextView* view, gpointer /*data*/) {
  CopySelection(view);
  g_signal_stop_emission_by_name(view, "copy-clipboard");
}

// Ctrl+X: copy as above, then delete the selection.
void OnCut(GtkTextView* view, gpointer /*data*/) {
  if (CopySelection(view)) {
    gtk_text_buffer_delete_selection(gtk_text_view_get_buffer(view), TRUE,
                                     gtk_text_view_get_editable(view));
  }
  g_signal_stop_emission_by_name(view, "cut-clipboard");
}

}  // namespace

// The text view sits in a frame with a vertical scroll bar when the style has WS_VSCROLL (shown
// always, as Windows shows an edit control's), none otherwise.
void X11CreateEditWidgets(HWND window) {
  // NOTE: a text view outside a scrolled window asks to be as tall as its text; the external
  // policy shows no scroll bars and still lets the view be smaller than its content.
  GtkWidget* frame = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(
      GTK_SCROLLED_WINDOW(frame), GTK_POLICY_EXTERNAL,
      (window->style & WS_VSCROLL) != 0 ? GTK_POLICY_ALWAYS : GTK_POLICY_EXTERNAL);
  const bool border = (window->style & WS_BORDER) != 0 || (window->exStyle & WS_EX_CLIENTEDGE) != 0;
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(frame),
                                      border ? GTK_SHADOW_IN : GTK_SHADOW_NONE);
  GtkWidget* view = gtk_text_view_new();
  if ((window->style & ES_MULTILINE) != 0) {
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
  }
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(view), TRUE);
  // Recognized text is for reading and copying: a size comfortable to read, not GTK's small
  // default.
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "textview { font-size: 13pt; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(view), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), 3);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(view), 3);
  gtk_container_add(GTK_CONTAINER(frame), view);
  gtk_widget_show(view);
  window->widget = frame;
  window->content = view;

  g_signal_connect(BufferOf(window), "changed", G_CALLBACK(OnBufferChanged), window);
  g_signal_connect(view, "copy-clipboard", G_CALLBACK(OnCopy), window);
  g_signal_connect(view, "cut-clipboard", G_CALLBACK(OnCut), window);
  X11ConnectWheel(view, window);
  X11ConnectWheel(frame, window);
  SetEditText(window, window->text.c_str());
  X11PlaceChild(window);
}

// Draws the text with the font the program gave (WM_SETFONT): its family and its height in
// physical pixels, which GTK's CSS takes in its own pixels (physical / GDK_SCALE).
void ApplyFont(HWND window, HGDIOBJ font) {
  window->font = font;
  if (font == nullptr || !font->font || window->content == nullptr) return;
  char family[128] = {};
  std::size_t length = 0;
  for (const char16_t unit : font->description.lfFaceName) {
    if (unit == 0 || length + 1 >= sizeof family) break;
    // Font family names are ASCII; anything else is left out rather than mangled.
    if (unit < 0x80) family[length++] = static_cast<char>(unit);
  }
  const int pixels = std::abs(static_cast<int>(font->description.lfHeight));
  if (pixels == 0) return;
  const double cssPixels = static_cast<double>(pixels) / X11ScaleFactor();
  gchar* css = family[0] != '\0'
                   ? g_strdup_printf("textview { font-family: \"%s\"; font-size: %.2fpx; }", family,
                                     cssPixels)
                   : g_strdup_printf("textview { font-size: %.2fpx; }", cssPixels);
  if (window->fontStyle == nullptr) {
    window->fontStyle = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(window->content),
                                   GTK_STYLE_PROVIDER(window->fontStyle),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    // The style context keeps it for as long as the view lives.
    g_object_unref(window->fontStyle);
  }
  gtk_css_provider_load_from_data(window->fontStyle, css, -1, nullptr);
  g_free(css);
}

// Selects characters `start` to `end` of the text (-1: its end); a start of -1 selects nothing.
void SelectText(HWND window, int start, int end) {
  GtkTextBuffer* buffer = BufferOf(window);
  if (buffer == nullptr) return;
  GtkTextIter from;
  GtkTextIter to;
  if (start < 0) {
    gtk_text_buffer_get_iter_at_mark(buffer, &from, gtk_text_buffer_get_insert(buffer));
    gtk_text_buffer_select_range(buffer, &from, &from);
    return;
  }
  gtk_text_buffer_get_iter_at_offset(buffer, &from, start);
  if (end < 0) {
    gtk_text_buffer_get_end_iter(buffer, &to);
  } else {
    gtk_text_buffer_get_iter_at_offset(buffer, &to, end);
  }
  gtk_text_buffer_select_range(buffer, &to, &from);
}

// The edit control's procedure: its text lives in the text view.
LRESULT CALLBACK X11EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND record = X11FindWindow(window);
  if (record == nullptr) return 0;
  switch (message) {
    case WM_SETTEXT:
      SetEditText(record, reinterpret_cast<const char*>(lParam));
      return TRUE;
    case WM_GETTEXT:
      return X11CopyWindowText(record->userEdited ? BufferTextCrLf(record) : record->text, wParam,
                               lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(
          (record->userEdited ? BufferTextCrLf(record) : record->text).size());
    case WM_SETFONT:
      ApplyFont(record, reinterpret_cast<HGDIOBJ>(wParam));
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(record->font);
    case EM_SETSEL:
      SelectText(record, static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case EM_GETSEL: {
      GtkTextIter from;
      GtkTextIter to;
      DWORD start = 0;
      DWORD end = 0;
      if (GtkTextBuffer* buffer = BufferOf(record)) {
        gtk_text_buffer_get_selection_bounds(buffer, &from, &to);
        start = static_cast<DWORD>(gtk_text_iter_get_offset(&from));
        end = static_cast<DWORD>(gtk_text_iter_get_offset(&to));
      }
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = end;
      return static_cast<LRESULT>(MAKELPARAM(start, end));
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
