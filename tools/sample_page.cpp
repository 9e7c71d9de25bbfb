// A plain window showing known lines of text, for the end-to-end tests and the demonstration.
// Usage: scrivlume_sample_page X Y WIDTH HEIGHT "line one\nline two" [font size in px] [pointer]
//        [--ground=RRGGBB] [--panel=RRGGBB,INSET_X,INSET_Y] [--ink=RRGGBB] [--title=TEXT]
//        [--column=PX] [--boxes=PATH] [--menu-on-ctrl-click] [--scroll-on-usr1]
// The pointer over the page is the X server's default unless one of the X cursor font's shapes
// is named: left_ptr (arrow), xterm (I-beam), hand2 (hand), X_cursor (the default cross).
// By default the text is black on white. --ground paints the whole window (a desktop around a
// panel), --panel draws a panel that far inside the window's edges with the text on it, --title
// gives the panel a title strip and a frame as a dialog has, --ink colours the text, and --column
// sets tab-separated cells in columns that many pixels apart. --boxes writes, once the page is
// drawn, one line per text line: its ink top and bottom, then each word's left and right and
// text, in pixels of the window ("top bottom|left right word|left right word...").
// --menu-on-ctrl-click answers a press of the left button with Ctrl held the way a terminal's
// Ctrl + click menu does: at once, a menu over the page at the pointer (kMenuLines on an amber
// ground, 0xFFD27F), which closes after a second. --scroll-on-usr1 scrolls the page by one line
// each time the process gets SIGUSR1.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A dialog's title strip: its height, and how much darker than the panel it is.
constexpr int kTitleHeight = 24;
constexpr double kTitleShade = 0.7;

// The menu --menu-on-ctrl-click opens: its lines, ground, size and how long it stays.
constexpr const char* kMenuLines = "Secure Keyboard\nRedraw Window\nSend STOP Signal\nQuit";
constexpr uint32_t kMenuGround = 0xFFD27F;
constexpr int kMenuWidth = 320;
constexpr int kMenuHeight = 190;
constexpr guint kMenuShownMs = 1000;

struct Page {
  std::string text;
  bool menuOnCtrlClick = false;
  bool scrollOnSignal = false;
  GtkWidget* page = nullptr;
  GtkWidget* menu = nullptr;
  double fontSize = 28.0;
  uint32_t ground = 0xFFFFFF;
  bool panel = false;
  uint32_t panelColour = 0xFFFFFF;
  int insetX = 0;
  int insetY = 0;
  uint32_t ink = 0x000000;
  std::string title;
  int column = 0;
  std::string boxesPath;
};

// Writes the ink extents of the lines of `layout`, drawn at (x, y), and of their words.
void WriteBoxes(PangoLayout* layout, const std::string& text, double x, double y,
                const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle ink{};
    pango_layout_iter_get_line_extents(iter, &ink, nullptr);
    std::fprintf(file, "%.1f %.1f", y + ink.y / double{PANGO_SCALE},
                 y + (ink.y + ink.height) / double{PANGO_SCALE});
    const int end = line->start_index + line->length;
    int start = line->start_index;
    while (start < end) {
      if (text[start] == ' ') {
        ++start;
        continue;
      }
      int stop = start;
      while (stop < end && text[stop] != ' ' && text[stop] != '\n') ++stop;
      PangoRectangle first{};
      PangoRectangle last{};
      pango_layout_index_to_pos(layout, start, &first);
      pango_layout_index_to_pos(layout, stop - 1, &last);
      std::fprintf(file, "|%.1f %.1f %s", x + first.x / double{PANGO_SCALE},
                   x + (last.x + last.width) / double{PANGO_SCALE},
                   text.substr(start, stop - start).c_str());
      start = stop;
    }
    std::fputc('\n', file);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  std::fclose(file);
}

// Sets cairo's source to 0xRRGGBB scaled by `shade`.
void SetColour(cairo_t* cr, uint32_t rgb, double shade = 1.0) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0 * shade,
                       ((rgb >> 8) & 0xFF) / 255.0 * shade, (rgb & 0xFF) / 255.0 * shade);
}

// Shows `text` in the page's font with its top left corner at (x, y).
void ShowText(GtkWidget* widget, cairo_t* cr, const Page& page, const std::string& text, double x,
              double y) {
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, text.c_str());
  const std::string fontName =
      "DejaVu Sans " + std::to_string(static_cast<int>(page.fontSize)) + "px";
  PangoFontDescription* font = pango_font_description_from_string(fontName.c_str());
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  if (page.column > 0) {
    PangoTabArray* tabs = pango_tab_array_new(8, TRUE);
    for (int i = 0; i < 8; ++i)
      pango_tab_array_set_tab(tabs, i, PANGO_TAB_LEFT, page.column * (i + 1));
    pango_layout_set_tabs(layout, tabs);
    pango_tab_array_free(tabs);
  }
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  if (!page.boxesPath.empty() && text == page.text) WriteBoxes(layout, text, x, y, page.boxesPath);
  g_object_unref(layout);
}

// Draws the ground, the panel (a dialog with its title strip and frame when titled) and the
// text, one line under the other, with a margin.
gboolean DrawPage(GtkWidget* widget, cairo_t* cr, gpointer data) {
  const Page& page = *static_cast<const Page*>(data);
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  SetColour(cr, page.ground);
  cairo_paint(cr);
  double textX = 20;
  double textY = 20;
  if (page.panel) {
    const double left = page.insetX;
    const double top = page.insetY;
    const double panelWidth = width - 2.0 * page.insetX;
    const double panelHeight = height - 2.0 * page.insetY;
    SetColour(cr, page.panelColour);
    cairo_rectangle(cr, left, top, panelWidth, panelHeight);
    cairo_fill(cr);
    textX = left + 16;
    textY = top + 12;
    if (!page.title.empty()) {
      SetColour(cr, page.panelColour, kTitleShade);
      cairo_rectangle(cr, left, top, panelWidth, kTitleHeight);
      cairo_fill(cr);
      SetColour(cr, page.ink);
      ShowText(widget, cr, page, page.title, left + 10,
               top + (kTitleHeight - page.fontSize) / 2 - 2);
      // A frame a little lighter than the panel, as window borders are drawn.
      cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
      cairo_set_line_width(cr, 1);
      cairo_rectangle(cr, left + 0.5, top + 0.5, panelWidth - 1, panelHeight - 1);
      cairo_stroke(cr);
      textY += kTitleHeight;
    }
  }
  SetColour(cr, page.ink);
  ShowText(widget, cr, page, page.text, textX, textY);
  return TRUE;
}

// Draws the menu: its ground, a dark frame and its lines.
gboolean DrawMenu(GtkWidget* widget, cairo_t* cr, gpointer data) {
  const Page& page = *static_cast<const Page*>(data);
  SetColour(cr, kMenuGround);
  cairo_paint(cr);
  SetColour(cr, 0x000000);
  cairo_set_line_width(cr, 2);
  cairo_rectangle(cr, 1, 1, kMenuWidth - 2, kMenuHeight - 2);
  cairo_stroke(cr);
  Page menu = page;
  menu.boxesPath.clear();
  ShowText(widget, cr, menu, kMenuLines, 14, 10);
  return TRUE;
}

// Closes the menu.
gboolean HideMenu(gpointer data) {
  gtk_widget_hide(static_cast<Page*>(data)->menu);
  return G_SOURCE_REMOVE;
}

// Opens the menu at the pointer for a press of the left button with Ctrl held, at once: the
// window is made beforehand, so it only has to be mapped and drawn.
gboolean OnButtonPress(GtkWidget* /*widget*/, GdkEventButton* event, gpointer data) {
  Page& page = *static_cast<Page*>(data);
  if (event->button != 1 || (event->state & GDK_CONTROL_MASK) == 0) return FALSE;
  gtk_window_move(GTK_WINDOW(page.menu), static_cast<int>(event->x_root),
                  static_cast<int>(event->y_root));
  gtk_widget_show_all(page.menu);
  gdk_display_flush(gtk_widget_get_display(page.menu));
  g_timeout_add(kMenuShownMs, HideMenu, &page);
  return TRUE;
}

// Scrolls the page by one line: its first line goes.
gboolean OnScrollSignal(gpointer data) {
  Page& page = *static_cast<Page*>(data);
  const std::size_t end = page.text.find('\n');
  page.text = end == std::string::npos ? std::string() : page.text.substr(end + 1);
  gtk_widget_queue_draw(page.page);
  return G_SOURCE_CONTINUE;
}

// Parses "RRGGBB" as 0xRRGGBB; false unless it is six hex digits.
bool ParseColour(const char* text, uint32_t* rgb) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 16);
  if (end != text + 6) return false;
  *rgb = static_cast<uint32_t>(value);
  return *end == '\0' || *end == ',';
}

// Takes one --name=value option into the page; false if it is unknown or malformed.
bool ParseOption(const char* arg, Page* page) {
  const auto value = [arg](const char* name) -> const char* {
    const std::size_t length = std::strlen(name);
    return std::strncmp(arg, name, length) == 0 ? arg + length : nullptr;
  };
  if (std::strcmp(arg, "--menu-on-ctrl-click") == 0) return page->menuOnCtrlClick = true;
  if (std::strcmp(arg, "--scroll-on-usr1") == 0) return page->scrollOnSignal = true;
  if (const char* v = value("--ground=")) return ParseColour(v, &page->ground);
  if (const char* v = value("--ink=")) return ParseColour(v, &page->ink);
  if (const char* v = value("--title=")) {
    page->title = v;
    return true;
  }
  if (const char* v = value("--column=")) return (page->column = std::atoi(v)) > 0;
  if (const char* v = value("--boxes=")) {
    page->boxesPath = v;
    return !page->boxesPath.empty();
  }
  if (const char* v = value("--panel=")) {
    page->panel = ParseColour(v, &page->panelColour) &&
                  std::sscanf(v + 6, ",%d,%d", &page->insetX, &page->insetY) == 2;
    return page->panel;
  }
  return false;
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
  // The options may stand anywhere; the rest are taken in order.
  Page page;
  std::vector<const char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--", 2) != 0) {
      args.push_back(argv[i]);
    } else if (!ParseOption(argv[i], &page)) {
      std::fprintf(stderr, "%s: bad option %s\n", argv[0], argv[i]);
      return 2;
    }
  }
  if (args.size() < 6) {
    std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT TEXT [FONT_PX] [POINTER] [--OPTION=...]\n",
                 argv[0]);
    return 2;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "%s: cannot open the X display\n", argv[0]);
    return 1;
  }
  page.text = UnescapeLines(args[5]);
  if (args.size() > 6) page.fontSize = std::atof(args[6]);
  const int shape = args.size() > 7 ? CursorShape(args[7]) : -1;
  if (args.size() > 7 && shape < 0) {
    std::fprintf(stderr, "%s: unknown pointer shape %s\n", argv[0], args[7]);
    return 2;
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Scrivlume sample page");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_move(GTK_WINDOW(window), std::atoi(args[1]), std::atoi(args[2]));
  gtk_window_set_default_size(GTK_WINDOW(window), std::atoi(args[3]), std::atoi(args[4]));
  GtkWidget* area = gtk_drawing_area_new();
  g_signal_connect(area, "draw", G_CALLBACK(DrawPage), &page);
  page.page = area;
  if (page.menuOnCtrlClick) {
    page.menu = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_default_size(GTK_WINDOW(page.menu), kMenuWidth, kMenuHeight);
    GtkWidget* menuArea = gtk_drawing_area_new();
    g_signal_connect(menuArea, "draw", G_CALLBACK(DrawMenu), &page);
    gtk_container_add(GTK_CONTAINER(page.menu), menuArea);
    gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(area, "button-press-event", G_CALLBACK(OnButtonPress), &page);
  }
  if (page.scrollOnSignal) g_unix_signal_add(SIGUSR1, OnScrollSignal, &page);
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
