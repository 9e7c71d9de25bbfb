// The monitor calls answered from a list of monitor rectangles, as Windows answers them. Shared by
// the Linux layer and the fake, which both know their monitors as such a list (primary first, at
// (0, 0) in screen coordinates).
#pragma once

#include <vector>

#include "platform/seam.h"

// The monitor holding `point`; outside every monitor, by `flags`: null, the primary or the nearest.
HMONITOR MonitorForPoint(const std::vector<RECT>& monitors, POINT point, DWORD flags);

// The monitor sharing the largest area with `rect` (the first of equals); when it touches none,
// by `flags`: null, the primary or the one nearest to it.
HMONITOR MonitorForRect(const std::vector<RECT>& monitors, const RECT& rect, DWORD flags);

// GetMonitorInfoA for `monitor`, with `work` as its work area; FALSE for a handle that names no
// monitor of the list or a size that is not MONITORINFO's.
BOOL MonitorInfoFor(const std::vector<RECT>& monitors, const std::vector<RECT>& work,
                    HMONITOR monitor, LPMONITORINFO info);

// SM_XVIRTUALSCREEN, SM_YVIRTUALSCREEN, SM_CXVIRTUALSCREEN, SM_CYVIRTUALSCREEN (the rectangle
// around all monitors, its corner negative when a monitor lies left of or above the primary) and
// SM_CMONITORS; 0 for any other index.
int VirtualScreenMetric(const std::vector<RECT>& monitors, int index);
