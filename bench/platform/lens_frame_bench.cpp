// One lens frame as the magnifier control paints it: grab 480 x 135 of the screen, scale it
// smoothly by 2 to 960 x 270 with the pointer on top, and present it in the window (GTK's paint
// path, waited for on the server). Needs an X display: run under scripts/with-xvfb.
#include <benchmark/benchmark.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "bench/platform/bench_lens.h"
#include "platform/gtk/gtk_magnifier_paint.h"
#include "platform/gtk/gtk_screen.h"
#include "platform/gtk/gtk_windows.h"
#include "platform/seam.h"
#include "platform/x11/x11_system.h"

namespace {

constexpr int kLensWidth = kBenchLensWidth;
constexpr int kLensHeight = kBenchLensHeight;
constexpr RECT kSource = kBenchLensSource;

// The benchmarks' lens.
HWND MakeLens() { return MakeBenchLens("LensFrameBench"); }

// Grab, scale, pointer and present, the way GTK paints the control, until the server is done.
void BM_LensFrame(benchmark::State& state) {
  Display* display = X11Display();
  if (display == nullptr) return state.SkipWithError("no X display");
  HWND lens = MakeLens();
  GdkWindow* top = gtk_widget_get_window(gtk_widget_get_toplevel(lens->widget));
  const int scale = X11ScaleFactor();
  const cairo_rectangle_int_t area{0, 0, kLensWidth / scale, kLensHeight / scale};
  cairo_region_t* region = cairo_region_create_rectangle(&area);
  for (auto _ : state) {
    GdkDrawingContext* context = gdk_window_begin_draw_frame(top, region);
    cairo_t* cr = gdk_drawing_context_get_cairo_context(context);
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    X11PaintMagnifier(lens, cr);
    gdk_window_end_draw_frame(top, context);
    XSync(display, False);
  }
  cairo_region_destroy(region);
  state.SetLabel("480x135 -> 960x270 bilinear, pointer, presented");
}
BENCHMARK(BM_LensFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the chord adds before its photograph: take the pointer style off the lens, repaint it at
// once (drawn and waited for on the server), push it to the screen as the capture does, and put
// the style back.
void BM_LensRepaintWithoutPointer(benchmark::State& state) {
  if (X11Display() == nullptr) return state.SkipWithError("no X display");
  HWND lens = MakeLens();
  for (auto _ : state) {
    const LONG style = GetWindowLongA(lens, GWL_STYLE);
    SetWindowLongA(lens, GWL_STYLE, style & ~static_cast<LONG>(MS_SHOWMAGNIFIEDCURSOR));
    InvalidateRect(lens, nullptr, TRUE);
    UpdateWindow(lens);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, 0);
    DwmFlush();
    SetWindowLongA(lens, GWL_STYLE, style);
  }
  state.SetLabel("hide pointer, synchronous 960x270 repaint, flush, restore");
}
BENCHMARK(BM_LensRepaintWithoutPointer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The grab alone, for comparison: what the frame costs beyond it is scaling and presenting.
void BM_LensGrabOnly(benchmark::State& state) {
  if (X11Display() == nullptr) return state.SkipWithError("no X display");
  X11Image image{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(X11GrabScreen(X11GrabSlot::kLens, kSource.left, kSource.top,
                                           kLensWidth / 2, kLensHeight / 2, &image));
  }
}
BENCHMARK(BM_LensGrabOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The monitor lookup every tick makes: the monitor under the pointer and its rectangle. With
// several monitors (scripts/with-two-monitors) GDK reads the work areas from the X server.
void BM_TickMonitorLookup(benchmark::State& state) {
  if (X11Display() == nullptr) return state.SkipWithError("no X display");
  for (auto _ : state) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    benchmark::DoNotOptimize(
        GetMonitorInfoA(MonitorFromPoint(POINT{100, 100}, MONITOR_DEFAULTTONEAREST), &info));
  }
  state.counters["monitors"] = GetSystemMetrics(SM_CMONITORS);
}
BENCHMARK(BM_TickMonitorLookup)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
