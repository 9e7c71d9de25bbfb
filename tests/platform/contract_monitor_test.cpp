// Contract: the monitors, the virtual screen around them, and which monitor a point or a window
// belongs to. Run on the one-monitor test display and, with SCRIVLUME_MONITORS set, on two.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/platform/contract_support.h"

namespace {

using MonitorTest = ContractTest;

// "(l,t)-(r,b)" for failure messages.
std::string Describe(const RECT& r) {
  // NOTE: snprintf rather than string sums: GCC 12 reports a false -Wrestrict inside
  // std::string's copy for "(" + std::to_string(...) at -O2.
  char text[64];
  std::snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", static_cast<long>(r.left),
                static_cast<long>(r.top), static_cast<long>(r.right), static_cast<long>(r.bottom));
  return text;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// GetMonitorInfoA's monitor rectangle, or an empty one when the call fails.
RECT RectOf(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) return RECT{0, 0, 0, 0};
  return info.rcMonitor;
}

// The virtual screen of each monitor layout the tests run on, stated rather than computed.
struct KnownLayout {
  const char* monitors;  // SCRIVLUME_MONITORS as the rigs set it; nullptr: none set
  RECT virtualScreen;
};
constexpr KnownLayout kLayouts[] = {
    {nullptr, {0, 0, 1920, 1080}},          // the test Xvfb, and the fake's default
    {"1600x1200+0+0", {0, 0, 1600, 1200}},  // scripts/with-two-monitors --second-off
    {"1600x1200+0+0,1280x1024+1600+0", {0, 0, 2880, 1200}},      // the second right of the primary
    {"1600x1200+0+0,1280x1024-1280+0", {-1280, 0, 1600, 1200}},  // the second left of it
};

TEST_F(MonitorTest, CountAndVirtualScreenSurroundEveryMonitor) {
  const char* layout = std::getenv("SCRIVLUME_MONITORS");
  const KnownLayout* known = nullptr;
  for (const KnownLayout& k : kLayouts) {
    if ((k.monitors == nullptr) == (layout == nullptr) &&
        (layout == nullptr || std::strcmp(k.monitors, layout) == 0)) {
      known = &k;
    }
  }
  ASSERT_NE(known, nullptr) << "state the virtual screen of " << layout << " in kLayouts";
  const RECT all = known->virtualScreen;
  const std::vector<RECT> monitors = ExpectedMonitors();
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), static_cast<int>(monitors.size()));
  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), all.left);
  EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), all.top);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), all.right - all.left);
  EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), all.bottom - all.top);
  // The primary keeps (0, 0) and its own size, whatever lies left of or above it.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), monitors.front().right);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), monitors.front().bottom);
}

// Every pixel of a monitor, its corners included, belongs to it and to no other; the
// description names its rectangle, marks the primary alone, and holds a work area inside it.
TEST_F(MonitorTest, EachMonitorIsFoundAtItsCornersAndDescribesItself) {
  const std::vector<RECT> monitors = ExpectedMonitors();
  std::vector<HMONITOR> handles;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const RECT& m = monitors[i];
    SCOPED_TRACE("monitor " + Describe(m));
    const POINT points[] = {{m.left, m.top},
                            {m.right - 1, m.top},
                            {m.left, m.bottom - 1},
                            {m.right - 1, m.bottom - 1},
                            {(m.left + m.right) / 2, (m.top + m.bottom) / 2}};
    const HMONITOR handle = MonitorFromPoint(points[0], MONITOR_DEFAULTTONULL);
    ASSERT_NE(handle, nullptr);
    for (const POINT& p : points) {
      EXPECT_EQ(MonitorFromPoint(p, MONITOR_DEFAULTTONULL), handle) << p.x << "," << p.y;
    }
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoA(handle, &info));
    EXPECT_TRUE(SameRect(info.rcMonitor, m)) << Describe(info.rcMonitor);
    EXPECT_EQ((info.dwFlags & MONITORINFOF_PRIMARY) != 0, i == 0);
    EXPECT_GE(info.rcWork.left, m.left);
    EXPECT_GE(info.rcWork.top, m.top);
    EXPECT_LE(info.rcWork.right, m.right);
    EXPECT_LE(info.rcWork.bottom, m.bottom);
    EXPECT_LT(info.rcWork.left, info.rcWork.right);
    EXPECT_LT(info.rcWork.top, info.rcWork.bottom);
    EXPECT_EQ(std::count(handles.begin(), handles.end(), handle), 0) << "shared with another";
    handles.push_back(handle);
  }
}

// Off every monitor: no monitor, the primary, or the nearest one, as the caller asks.
TEST_F(MonitorTest, PointsOffEveryMonitorFollowTheFlags) {
  const std::vector<RECT> monitors = ExpectedMonitors();
  const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL);
  ASSERT_NE(primary, nullptr);
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  // Left of the leftmost and right of the rightmost monitor, level with each one's top row.
  for (const RECT& m : monitors) {
    const bool leftmost = m.left == left;
    const bool rightmost = m.right == right;
    if (!leftmost && !rightmost) continue;
    const POINT outside{leftmost ? left - 200 : right + 200, m.top};
    SCOPED_TRACE("beside " + Describe(m));
    EXPECT_EQ(MonitorFromPoint(outside, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(outside, MONITOR_DEFAULTTOPRIMARY), primary);
    EXPECT_TRUE(SameRect(RectOf(MonitorFromPoint(outside, MONITOR_DEFAULTTONEAREST)), m))
        << Describe(RectOf(MonitorFromPoint(outside, MONITOR_DEFAULTTONEAREST)));
  }
  // Far above everything: the nearest is a monitor whose top row is the highest.
  const POINT above{0, GetSystemMetrics(SM_YVIRTUALSCREEN) - 500};
  EXPECT_EQ(MonitorFromPoint(above, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(RectOf(MonitorFromPoint(above, MONITOR_DEFAULTTONEAREST)).top,
            GetSystemMetrics(SM_YVIRTUALSCREEN));
}

TEST_F(MonitorTest, GetMonitorInfoRefusesAWrongSizeAndNoMonitor) {
  const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = 0;
  EXPECT_FALSE(GetMonitorInfoA(primary, &info));
  info.cbSize = sizeof info;
  EXPECT_FALSE(GetMonitorInfoA(nullptr, &info));
}

// A window belongs to the monitor that holds the larger part of it, also when part of it is off
// every monitor; the main use: the photograph is the monitor holding the lens.
TEST_F(MonitorTest, WindowBelongsToTheMonitorHoldingMostOfIt) {
  const std::vector<RECT> monitors = ExpectedMonitors();
  for (const RECT& m : monitors) {
    SCOPED_TRACE("monitor " + Describe(m));
    // 400 wide: 300 on this monitor, 100 past its left edge (onto a neighbour or off screen).
    HWND window = MakeTopLevel(m.left - 100, m.top + 50, 400, 200);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(SameRect(RectOf(MonitorFromWindow(window, MONITOR_DEFAULTTONULL)), m))
        << Describe(RectOf(MonitorFromWindow(window, MONITOR_DEFAULTTONULL)));
    DestroyWindow(window);
  }
}

}  // namespace
