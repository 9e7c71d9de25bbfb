// Monitor lookups over a list of rectangles, with Windows' rules for points and windows off every
// monitor.
#include "platform/monitors/monitor_layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Handles are the list index plus one, so that null stays "no monitor".
HMONITOR HandleOf(std::size_t index) {
  // MonitorInfoFor undoes this by subtracting one, so the two must change together. A handle holds
  // good only for a list in the same order.
  return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index) + 1);
}

// The gap between two spans on one axis: 0 when they overlap.
int64_t Gap(int64_t lowA, int64_t highA, int64_t lowB, int64_t highB) {
  // The high edge is exclusive: spans 0..1920 and 1920..1921 touch without overlapping and give
  // 1920 - 1920 + 1 = 1, not 0.
  if (highA <= lowB) return lowB - highA + 1;
  if (highB <= lowA) return lowA - highB + 1;
  return 0;
}

// What is left when nothing was hit: null, the primary, or the monitor nearest to `rect`.
HMONITOR Fallback(const std::vector<RECT>& monitors, const RECT& rect, DWORD flags) {
  if (monitors.empty() || flags == MONITOR_DEFAULTTONULL) return nullptr;
  // The flags are compared as a whole value, not bit by bit: anything but the null and nearest
  // values ends at the first entry, the primary.
  if (flags != MONITOR_DEFAULTTONEAREST) return HandleOf(0);
  std::size_t best = 0;
  int64_t bestDistance = std::numeric_limits<int64_t>::max();
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const RECT& m = monitors[i];
    const int64_t dx = Gap(rect.left, rect.right, m.left, m.right);
    const int64_t dy = Gap(rect.top, rect.bottom, m.top, m.bottom);
    // The squared distance ranks monitors as the true one would, without a root. A gap of 50,000
    // squares to 2,500,000,000, which no longer fits a LONG.
    const int64_t distance = dx * dx + dy * dy;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return HandleOf(best);
}

}  // namespace

HMONITOR MonitorForPoint(const std::vector<RECT>& monitors, POINT point, DWORD flags) {
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const RECT& m = monitors[i];
    // Right and bottom are exclusive, so x = 1920 between monitors 0..1920 and 1920..3840 belongs
    // to the second alone.
    if (point.x >= m.left && point.x < m.right && point.y >= m.top && point.y < m.bottom) {
      return HandleOf(i);
    }
  }
  return Fallback(monitors, RECT{point.x, point.y, point.x + 1, point.y + 1}, flags);
}

HMONITOR MonitorForRect(const std::vector<RECT>& monitors, const RECT& rect, DWORD flags) {
  int64_t bestArea = 0;
  HMONITOR best = nullptr;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const RECT& m = monitors[i];
    const int64_t width =
        std::min<int64_t>(rect.right, m.right) - std::max<int64_t>(rect.left, m.left);
    const int64_t height =
        std::min<int64_t>(rect.bottom, m.bottom) - std::max<int64_t>(rect.top, m.top);
    // Each side must be positive on its own: a rectangle apart on both axes has two negative
    // sides, whose product would pass for an area.
    if (width > 0 && height > 0 && width * height > bestArea) {
      bestArea = width * height;
      best = HandleOf(i);
    }
  }
  if (best != nullptr) return best;
  // An empty rectangle (a zero-size window) counts as the point at its corner.
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    // The loop above cannot match an empty rectangle, so without this step a zero-size window
    // inside a monitor would give null under MONITOR_DEFAULTTONULL.
    return MonitorForPoint(monitors, POINT{rect.left, rect.top}, flags);
  }
  return Fallback(monitors, rect, flags);
}

BOOL MonitorInfoFor(const std::vector<RECT>& monitors, const std::vector<RECT>& work,
                    HMONITOR monitor, LPMONITORINFO info) {
  if (info == nullptr || info->cbSize != sizeof(MONITORINFO)) return FALSE;
  const uintptr_t handle = reinterpret_cast<uintptr_t>(monitor);
  if (handle == 0 || handle > monitors.size()) return FALSE;
  const std::size_t index = handle - 1;
  info->rcMonitor = monitors[index];
  // The work list may be shorter than the monitor list; a monitor without an entry reports its
  // whole rectangle.
  info->rcWork = index < work.size() ? work[index] : monitors[index];
  info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

int VirtualScreenMetric(const std::vector<RECT>& monitors, int index) {
  if (index == SM_CMONITORS) return static_cast<int>(monitors.size());
  // The range test relies on the four metrics being consecutive, 76 to 79.
  if (index < SM_XVIRTUALSCREEN || index > SM_CYVIRTUALSCREEN) return 0;
  if (monitors.empty()) return 0;
  RECT all = monitors.front();
  for (const RECT& m : monitors) {
    all.left = std::min(all.left, m.left);
    all.top = std::min(all.top, m.top);
    all.right = std::max(all.right, m.right);
    all.bottom = std::max(all.bottom, m.bottom);
  }
  switch (index) {
    case SM_XVIRTUALSCREEN:
      return all.left;
    case SM_YVIRTUALSCREEN:
      return all.top;
    case SM_CXVIRTUALSCREEN:
      // With monitors at 0..1920 and -1280..0 the left edge is -1280, so the width is 1920 -
      // (-1280) = 3200.
      return all.right - all.left;
    default:
      return all.bottom - all.top;
  }
}
