// The WC_MAGNIFIER control and the Magnification calls: a drawing area that, whenever GTK
// repaints it, grabs the source rectangle of the screen, scales it smoothly with cairo and draws
// the pointer on top.
#include <cairo.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/gtk/display_system.h"
#include "platform/gtk/gtk_magnifier_paint.h"
#include "platform/gtk/gtk_windows.h"

namespace {

// GTK's draw signal: paint in device pixels, whatever GTK's scale.
gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  HWND window = X11FindWindow(static_cast<HWND>(data));
  if (window == nullptr || window->destroying) return FALSE;
  const double scale = gtk_widget_get_scale_factor(widget);
  window->magnifier.invalid = false;
  cairo_save(cr);
  cairo_scale(cr, 1.0 / scale, 1.0 / scale);
  X11PaintMagnifier(window, cr);
  cairo_restore(cr);
  return TRUE;
}

// The magnifier record behind a handle, or nullptr for anything else.
HWND FindMagnifier(HWND window) {
  HWND record = X11FindWindow(window);
  return (record != nullptr && record->kind == X11WindowKind::kMagnifier) ? record : nullptr;
}

}  // namespace

bool X11MagnifierGrabRect(const X11Magnifier& magnifier, X11Rect* rect) {
  if (!magnifier.hasSource) return false;
  // Only the part of the source that lies on the monitors is grabbed: the rest is black anyway.
  const long long screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const long long screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const long long left = std::max<long long>(magnifier.source.left, screenLeft);
  const long long top = std::max<long long>(magnifier.source.top, screenTop);
  const long long right = std::min<long long>(magnifier.source.right,
                                              screenLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN));
  const long long bottom = std::min<long long>(magnifier.source.bottom,
                                               screenTop + GetSystemMetrics(SM_CYVIRTUALSCREEN));
  if (right <= left || bottom <= top) return false;
  *rect = X11Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                  static_cast<int>(bottom - top)};
  return true;
}

void X11PaintPointerSurface(cairo_t* cr, const X11Magnifier& magnifier, cairo_surface_t* surface,
                            double left, double top) {
  cairo_save(cr);
  cairo_scale(cr, magnifier.scaleX, magnifier.scaleY);
  cairo_set_source_surface(cr, surface, left, top);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_paint(cr);
  cairo_restore(cr);
}

namespace {

// The lens's picture: black, the source magnified over it, the pointer on top.
void PaintPicture(HWND window, cairo_t* cr) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  const X11Magnifier& magnifier = window->magnifier;
  X11Rect grab{};
  if (!X11MagnifierGrabRect(magnifier, &grab)) return;
  X11Image image{};
  if (!GrabScreen(X11GrabSlot::kLens, grab.x, grab.y, grab.width, grab.height, &image)) return;
  // NOTE: cairo only reads a source surface; the const_cast does not lead to a write.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      const_cast<unsigned char*>(image.pixels), CAIRO_FORMAT_RGB24, image.width, image.height,
      image.stride);
  cairo_save(cr);
  cairo_scale(cr, magnifier.scaleX, magnifier.scaleY);
  cairo_translate(cr, static_cast<double>(grab.x - magnifier.source.left),
                  static_cast<double>(grab.y - magnifier.source.top));
  cairo_set_source_surface(cr, surface, 0, 0);
  // Smooth scaling reads better (and recognizes better) than blocky pixels; padding keeps the
  // outermost pixels from fading into the black around them.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, image.width, image.height);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
  if ((window->style & MS_SHOWMAGNIFIEDCURSOR) != 0) {
    ActiveDisplaySystem().paintPointer(cr, magnifier);
  }
}

}  // namespace

void X11PaintMagnifier(HWND window, cairo_t* cr) {
  PaintPicture(window, cr);
  ActiveDisplaySystem().markLens(cr, window);
}

// NOTE: GTK paints from its frame clock, some iterations of the main loop later, and a grab
// taken before then still shows the old frame. So the control is drawn here through the
// top-level's own paint path (begin/end draw frame over the control's area, as GTK's repaint
// does), and the display system's flush waits until the display has executed the drawing (on
// X11, XSync: the server handles requests in order, so any grab issued afterwards, on any
// connection, reads the new frame).
bool X11PaintMagnifierNow(HWND window) {
  GtkWidget* area = window->content;
  if (area == nullptr || !gtk_widget_is_drawable(area)) return false;
  GtkWidget* top = gtk_widget_get_toplevel(area);
  HWND topLevel = X11TopLevelOf(window);
  if (topLevel == nullptr || topLevel->minimized || !gtk_widget_get_realized(top)) return false;
  const int width = gtk_widget_get_allocated_width(area);
  const int height = gtk_widget_get_allocated_height(area);
  int x = 0;
  int y = 0;
  if (width <= 0 || height <= 0 || !gtk_widget_translate_coordinates(area, top, 0, 0, &x, &y)) {
    return false;
  }
  GdkWindow* native = gtk_widget_get_window(top);
  const cairo_rectangle_int_t rect{x, y, width, height};
  cairo_region_t* region = cairo_region_create_rectangle(&rect);
  GdkDrawingContext* context = gdk_window_begin_draw_frame(native, region);
  cairo_t* cr = gdk_drawing_context_get_cairo_context(context);
  const double scale = gtk_widget_get_scale_factor(area);
  cairo_translate(cr, x, y);
  cairo_scale(cr, 1.0 / scale, 1.0 / scale);
  X11PaintMagnifier(window, cr);
  gdk_window_end_draw_frame(native, context);
  cairo_region_destroy(region);
  window->magnifier.invalid = false;
  ActiveDisplaySystem().flush();
  return true;
}

void X11CreateMagnifierWidgets(HWND window) {
  GtkWidget* area = gtk_drawing_area_new();
  g_signal_connect(area, "draw", G_CALLBACK(OnDraw), window);
  X11ConnectWheel(area, window);
  window->widget = area;
  window->content = area;
  X11PlaceChild(window);
}

// The magnifier's procedure: nothing beyond the defaults; it paints from GTK's draw signal.
LRESULT CALLBACK X11MagnifierProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Makes the WC_MAGNIFIER class available; false without a display.
BOOL WINAPI MagInitialize(void) {
  if (!DisplaySystemOpen()) return FALSE;
  X11WindowsState().magnifierRegistered = true;
  return TRUE;
}

// Withdraws the class again; controls that exist keep working until destroyed.
BOOL WINAPI MagUninitialize(void) {
  X11WindowsState().magnifierRegistered = false;
  ActiveDisplaySystem().forgetPointerImage();
  return TRUE;
}

// Sets the screen rectangle the control shows; it appears at the next repaint.
BOOL WINAPI MagSetWindowSource(HWND window, RECT rect) {
  HWND record = FindMagnifier(window);
  if (record == nullptr) return FALSE;
  record->magnifier.source = rect;
  record->magnifier.hasSource = true;
  return TRUE;
}

// Takes the scale from the transform's diagonal (x from v[0][0], y from v[1][1]).
BOOL WINAPI MagSetWindowTransform(HWND window, PMAGTRANSFORM transform) {
  HWND record = FindMagnifier(window);
  if (record == nullptr || transform == nullptr) return FALSE;
  const float scaleX = transform->v[0][0];
  const float scaleY = transform->v[1][1];
  // NOTE: the Magnification API overview: a magnification factor less than 1.0 is not valid;
  // Windows refuses it and the control keeps its factor.
  if (!(scaleX >= 1.0F) || !(scaleY >= 1.0F)) return FALSE;
  record->magnifier.scaleX = scaleX;
  record->magnifier.scaleY = scaleY;
  return TRUE;
}

// Accepts a list of windows to leave out, in the exclude mode only (as Windows 7 and later).
// NOTE: the lens grabs the root window, where every window's pixels are already merged; without a
// compositor X keeps no picture of what lies under a window, so nothing can be left out: the
// list is checked and otherwise has no effect (docs/INTERNALS.md).
BOOL WINAPI MagSetWindowFilterList(HWND window, DWORD filterMode, int count, HWND* windows) {
  if (FindMagnifier(window) == nullptr || filterMode != MW_FILTERMODE_EXCLUDE || count < 0 ||
      (count > 0 && windows == nullptr)) {
    return FALSE;
  }
  return TRUE;
}
