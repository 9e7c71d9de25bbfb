// A plain window showing known lines of text, for the end-to-end tests and the demonstration.
// Usage: scrivlume_sample_page X Y WIDTH HEIGHT "line one\nline two" [font size in px] [pointer]
// The pointer over the page is the X server's default unless one of the X cursor font's shapes
// is named: left_ptr (arrow), xterm (I-beam), hand2 (hand), X_cursor (the default cross).
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Page {
  std::string text;
  double fontSize = 28.0;
};

// Draws the text black on white, one line under the other, with a margin.
gboolean DrawPage(GtkWidget* widget, cairo_t* cr, gpointer data) {
  const Page* page = static_cast<const Page*>(data);
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, page->text.c_str());
  const std::string fontName =
      "DejaVu Sans " + std::to_string(static_cast<int>(page->fontSize)) + "px";
  PangoFontDescription* font = pango_font_description_from_string(fontName.c_str());
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  cairo_move_to(cr, 20, 20);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  return TRUE;
}

// The X cursor font shape of that name, or -1.
int CursorShape(const char* name) {
  struct Shape {
    const char* name;
    GdkCursorType type;
  };
  static const Shape kShapes[] = {{"X_cursor", GDK_X_CURSOR},
                                  {"left_ptr", GDK_LEFT_PTR},
                                  {"xterm", GDK_XTERM},
                                  {"hand2", GDK_HAND2}};
  for (const Shape& shape : kShapes) {
    if (std::strcmp(shape.name, name) == 0) return shape.type;
  }
  return -1;
}

// Turns the two characters backslash n into a line break, so lines can be given in one argument.
std::string UnescapeLines(const char* arg) {
  std::string out;
  for (const char* p = arg; *p != '\0'; ++p) {
    if (p[0] == '\\' && p[1] == 'n') {
      out += '\n';
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

// Opens the page where asked and runs until the window is closed.
int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT TEXT [FONT_PX]\n", argv[0]);
    return 2;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "%s: cannot open the X display\n", argv[0]);
    return 1;
  }
  Page page;
  page.text = UnescapeLines(argv[5]);
  if (argc > 6) page.fontSize = std::atof(argv[6]);
  const int shape = argc > 7 ? CursorShape(argv[7]) : -1;
  if (argc > 7 && shape < 0) {
    std::fprintf(stderr, "%s: unknown pointer shape %s\n", argv[0], argv[7]);
    return 2;
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Scrivlume sample page");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
  gtk_window_set_default_size(GTK_WINDOW(window), std::atoi(argv[3]), std::atoi(argv[4]));
  GtkWidget* area = gtk_drawing_area_new();
  g_signal_connect(area, "draw", G_CALLBACK(DrawPage), &page);
  gtk_container_add(GTK_CONTAINER(window), area);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  if (shape >= 0) {
    GdkCursor* cursor =
        gdk_cursor_new_for_display(gdk_display_get_default(), static_cast<GdkCursorType>(shape));
    gdk_window_set_cursor(gtk_widget_get_window(area), cursor);
    g_object_unref(cursor);
  }
  gtk_main();
  return 0;
}
