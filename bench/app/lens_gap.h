// The lens's pace as a user sees it: the longest time between two changes of its picture while the
// pointer glides over a page, for the program benchmarks.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

// The X headers come last: their macros clash with the standard library's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "bench/app/figures.h"
#include "bench/app/screen_snapshot.h"
#include "tools/xdrive.h"

// What the lens's pace came to: the longest time between two changes of its picture, how many
// changes were seen and how many came more than two ticks (32 ms) after the one before.
struct LensGaps {
  double longestMs = 0;
  int frames = 0;
  int overTwoTicks = 0;
};

// The longest time, in ms, between two changes of the lens's picture over `ms` milliseconds while
// the pointer glides to and fro over the page (a pixel every 4 ms, so that every lens frame
// differs from the one before), with left Ctrl held or not. Only a strip across the middle of the
// lens is grabbed, so that the watching does not load the X server the program draws through.
inline LensGaps LongestLensGapMs(Display* display, int pageX, int boxX, int boxY, int boxWidth,
                                 int lensHeight, bool ctrlHeld, int ms) {
  const int stripTop = boxY + lensHeight / 2 - 20;
  const int from = pageX + 100;
  const int to = pageX + 400;
  MovePointer(display, from, 380);
  SleepMs(200);
  if (ctrlHeld) PressKey(display, XK_Control_L, true);
  SleepMs(200);
  std::vector<unsigned long> shown = Snapshot(display, boxX, stripTop, boxWidth, 40);
  const Clock::time_point start = Clock::now();
  Clock::time_point changed = start;
  Clock::time_point moved = start;
  LensGaps gaps;
  int x = from;
  int step = 1;
  while (Ms(start, Clock::now()) < ms) {
    if (Ms(moved, Clock::now()) >= 4) {
      x += step;
      if (x >= to || x <= from) step = -step;
      MovePointer(display, x, 380);
      moved = Clock::now();
    }
    std::vector<unsigned long> now = Snapshot(display, boxX, stripTop, boxWidth, 40);
    if (now != shown) {
      const Clock::time_point at = Clock::now();
      const double gap = Ms(changed, at);
      gaps.longestMs = std::max(gaps.longestMs, gap);
      ++gaps.frames;
      if (gap > 32) ++gaps.overTwoTicks;
      changed = at;
      shown = std::move(now);
    }
  }
  if (ctrlHeld) PressKey(display, XK_Control_L, false);
  return gaps;
}
