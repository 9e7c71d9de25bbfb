// The monitors' geometry from GDK, and the screen metrics and monitor calls derived from it.
#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include "platform/gtk/display_system.h"
#include "platform/gtk/gtk_screen_state.h"
#include "platform/monitors/monitor_layout.h"

// A function-local static, so that it exists before its first use.
X11Screen& X11ScreenState() {
  static X11Screen state;
  return state;
}

namespace {

// A GDK rectangle in scaled units, back in root pixels and clamped to the root window.
X11Rect RootRect(const GdkRectangle& geometry, int scale, const X11Rect& root) {
  const int left = std::clamp(geometry.x * scale, 0, root.width);
  const int top = std::clamp(geometry.y * scale, 0, root.height);
  const int right = std::clamp((geometry.x + geometry.width) * scale, left, root.width);
  const int bottom = std::clamp((geometry.y + geometry.height) * scale, top, root.height);
  return X11Rect{left, top, right - left, bottom - top};
}

// True when the two rectangles are the same.
bool SameRect(const X11Rect& a, const X11Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The work areas of `monitors` (root pixels, in GDK's order), read from GDK only when not known.
// NOTE: GDK reads each work area from the root window's properties, a round trip to the X server
// every time: with two monitors GetMonitorInfoA took far longer than with one (docs/PERFORMANCE.md,
// "Lens"), and every tick asks it. The areas are kept until the monitors or the root's properties
// change.
const std::vector<X11Rect>& WorkAreas(const std::vector<GdkMonitor*>& order,
                                      const std::vector<X11Rect>& monitors, const X11Rect& root) {
  X11Screen& state = X11ScreenState();
  if (!state.watchingWorkAreas) {
    ActiveDisplaySystem().watchWorkAreas();
    state.watchingWorkAreas = true;
  }
  const bool known = state.workAreas.size() == monitors.size() &&
                     std::equal(monitors.begin(), monitors.end(), state.workAreasFor.begin(),
                                state.workAreasFor.end(), SameRect);
  if (known) return state.workAreas;
  state.workAreas.clear();
  for (GdkMonitor* monitor : order) {
    GdkRectangle geometry;
    gdk_monitor_get_workarea(monitor, &geometry);
    state.workAreas.push_back(
        RootRect(geometry, std::max(1, gdk_monitor_get_scale_factor(monitor)), root));
  }
  state.workAreasFor = monitors;
  return state.workAreas;
}

// The one monitor of the X screen in root pixels: its output's rectangle, which is less than the
// root when the screen is larger than what the output shows (a second output turned off and the
// screen kept at its size: no monitor shows the rest, and nothing may be looked for there).
// NOTE: an edge that reaches to within a scaled pixel of the root's is the root's: GDK's scaled
// geometry would lose the last pixel of an odd-sized screen under GDK_SCALE=2.
X11Rect OnlyMonitor(GdkMonitor* monitor, const X11Rect& root) {
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  X11Rect rect = RootRect(geometry, scale, root);
  if (rect.x + rect.width > root.width - scale) rect.width = root.width - rect.x;
  if (rect.y + rect.height > root.height - scale) rect.height = root.height - rect.y;
  return rect.width > 0 && rect.height > 0 ? rect : root;
}

// The monitors in root pixels, primary first, each with its work area; GDK reports
// them in scaled units, so they are multiplied back.
void RootMonitors(std::vector<X11Rect>* monitors, std::vector<X11Rect>* work) {
  if (!DisplaySystemOpen()) return;
  const X11Rect root = ActiveDisplaySystem().rootArea();
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  const int count = gdk_display_get_n_monitors(gdkDisplay);
  if (count <= 1) {
    const X11Rect only =
        count == 1 ? OnlyMonitor(gdk_display_get_monitor(gdkDisplay, 0), root) : root;
    monitors->push_back(only);
    if (work) work->push_back(only);
    return;
  }
  GdkMonitor* primary = gdk_display_get_primary_monitor(gdkDisplay);
  if (!primary) primary = gdk_display_get_monitor(gdkDisplay, 0);
  std::vector<GdkMonitor*> order;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < count; ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(gdkDisplay, i);
      if ((pass == 0) != (monitor == primary)) continue;
      GdkRectangle geometry;
      gdk_monitor_get_geometry(monitor, &geometry);
      monitors->push_back(
          RootRect(geometry, std::max(1, gdk_monitor_get_scale_factor(monitor)), root));
      order.push_back(monitor);
    }
  }
  if (work) *work = WorkAreas(order, *monitors, root);
}

// The monitors (and their work areas when asked) in screen coordinates: root pixels less the
// primary's corner, so that the primary starts at (0, 0), as on Windows.
std::vector<RECT> ScreenMonitors(std::vector<RECT>* workAreas = nullptr) {
  std::vector<X11Rect> monitors;
  std::vector<X11Rect> work;
  RootMonitors(&monitors, workAreas ? &work : nullptr);
  std::vector<RECT> rects;
  if (monitors.empty()) return rects;
  const X11Rect primary = monitors.front();
  const auto toScreen = [&primary](const X11Rect& r) {
    return RECT{r.x - primary.x, r.y - primary.y, r.x - primary.x + r.width,
                r.y - primary.y + r.height};
  };
  for (const X11Rect& r : monitors) rects.push_back(toScreen(r));
  if (workAreas) {
    for (const X11Rect& r : work) workAreas->push_back(toScreen(r));
  }
  return rects;
}

}  // namespace

X11Rect X11PrimaryRect() {
  std::vector<X11Rect> monitors;
  RootMonitors(&monitors, nullptr);
  return monitors.empty() ? X11Rect{0, 0, 0, 0} : monitors.front();
}

POINT X11ScreenFromRoot(int rootX, int rootY) {
  const X11Rect primary = X11PrimaryRect();
  return POINT{rootX - primary.x, rootY - primary.y};
}

POINT X11RootFromScreen(int x, int y) {
  const X11Rect primary = X11PrimaryRect();
  return POINT{x + primary.x, y + primary.y};
}

// The primary display's size, the virtual screen around all monitors and their count, in
// physical pixels, and whether the buttons are swapped; 0 for other indexes or without a display.
int WINAPI GetSystemMetrics(int index) {
  if (index == SM_SWAPBUTTON) return ActiveDisplaySystem().buttonsSwapped() ? 1 : 0;
  if (index == SM_CXSCREEN || index == SM_CYSCREEN) {
    const X11Rect primary = X11PrimaryRect();
    return index == SM_CXSCREEN ? primary.width : primary.height;
  }
  return VirtualScreenMetric(ScreenMonitors(), index);
}

HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags) {
  return MonitorForPoint(ScreenMonitors(), point, flags);
}

HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return nullptr;
  return MonitorForRect(ScreenMonitors(), rect, flags);
}

BOOL WINAPI GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info) {
  std::vector<RECT> work;
  const std::vector<RECT> monitors = ScreenMonitors(&work);
  return MonitorInfoFor(monitors, work, monitor, info);
}
