// The monitors' work areas on an X server with two monitors and a window manager: what
// GetMonitorInfoA keeps between calls follows a panel that comes and goes.
// NOTE: GoogleTest first: Xlib's None and Bool macros break its headers.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <glib.h>

#include <chrono>
#include <thread>

#include "platform/gtk/gtk_screen.h"
#include "platform/seam.h"

namespace {

// The primary monitor's description.
MONITORINFO PrimaryInfo() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return info;
}

// Lets GTK handle what the X server sent, and asks again until the primary's work area starts
// `top` pixels down, for at most thirty seconds; returns the last answer.
MONITORINFO PrimaryInfoOnceItsWorkAreaTopIs(LONG top) {
  MONITORINFO info = PrimaryInfo();
  // NOTE: the window manager sets the work area when it gets to it; with every core busy that
  // took openbox over 5 s once.
  for (int waited = 0; waited < 30000 && info.rcWork.top != top; waited += 20) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    info = PrimaryInfo();
  }
  return info;
}

// A dock window along the top of the primary monitor that reserves `height` pixels there, on a
// connection of its own, as a desktop panel does.
Window ShowTopPanel(Display* display, int height) {
  const POINT corner = X11RootFromScreen(0, 0);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  Window panel =
      XCreateSimpleWindow(display, DefaultRootWindow(display), corner.x, corner.y,
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0);
  Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
  // left, right, top, bottom, then the start and end of each along its edge.
  long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, corner.x, corner.x + width - 1, 0, 0};
  XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL,
                  32, PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
  XMapWindow(display, panel);
  XFlush(display);
  return panel;
}

TEST(WorkArea, APanelThatComesAndGoesIsSeenInThePrimarysWorkArea) {
  if (GetSystemMetrics(SM_CMONITORS) < 2) {
    GTEST_SKIP() << "runs under scripts/with-two-monitors --wm";
  }
  const MONITORINFO before = PrimaryInfo();
  ASSERT_EQ(before.rcWork.top, before.rcMonitor.top) << "a panel is there already";
  Display* own = XOpenDisplay(nullptr);
  ASSERT_NE(own, nullptr);
  constexpr int kPanel = 40;
  const Window panel = ShowTopPanel(own, kPanel);
  const MONITORINFO withPanel = PrimaryInfoOnceItsWorkAreaTopIs(before.rcMonitor.top + kPanel);
  EXPECT_EQ(withPanel.rcWork.top, before.rcMonitor.top + kPanel);
  EXPECT_EQ(withPanel.rcWork.bottom, before.rcWork.bottom);
  EXPECT_EQ(withPanel.rcMonitor.top, before.rcMonitor.top);

  XDestroyWindow(own, panel);
  XFlush(own);
  const MONITORINFO after = PrimaryInfoOnceItsWorkAreaTopIs(before.rcWork.top);
  EXPECT_EQ(after.rcWork.top, before.rcWork.top);
  XCloseDisplay(own);
}

}  // namespace
