// Photographs of the monitor that holds the lens, each taken with the magnified pointer out of
// the lens, and the lens's place when it was taken.
#pragma once

#include <cstdint>
#include <vector>

#include "app/screen_capture.h"
#include "common/screen_types.h"
#include "pipeline/recognizer.h"
#include "platform/seam.h"

// One photograph: its pixels and where the lens stood when it was taken.
struct Photograph {
  // Bottom-up 32-bit B, G, R, X pixels, stride width x 4; all zero past `frame.bytes`.
  std::vector<unsigned char> pixels;
  // What the capture wrote; a failed `frame.outcome` names the call that refused.
  CapturedFrame frame;
  // The lens, its source and our window in screen coordinates, as they were at the photograph.
  LensArea lensOnScreen{};
  // The tick time at which it was taken, in milliseconds.
  DWORD takenAt = 0;
  // True while it holds a photograph that a chord may still use.
  bool held = false;
  // Which kept photograph it is, for the reading done ahead of the chord; 0: none.
  uint64_t id = 0;
};

// A photograph being taken a band of rows at a time, so that no tick waits long for the screen.
struct PhotographInProgress {
  bool active = false;
  ScreenRect monitor{};
  // The monitor's rows that fit in the buffer, and how many of them are taken.
  int32_t rows = 0;
  int32_t done = 0;
  // Bands start at the lens's top row and go down, then on from the monitor's top: the lens's
  // rows come first, while the lens still shows the source recorded for the photograph.
  int32_t firstRow = 0;
  // The first band that failed, if one did.
  Outcome outcome;
  // What the bands have cost so far.
  int64_t microseconds = 0;
};

// A monitor's rectangle in screen coordinates; the primary display when the platform cannot say.
ScreenRect MonitorRect(HMONITOR monitor);

// Grows `photo`'s buffer to hold a photograph of `area` (never shrinks it), zeroed. When the
// memory cannot be had the buffer stays as it was, and a capture into it keeps the top rows that
// fit.
void MakeRoomFor(Photograph* photo, const ScreenRect& area);

// Photographs the monitor that holds the lens into `photo`: the lens, pointed at `source`, is
// repainted without the magnified pointer and the repaint reaches the screen first, so that the
// photograph shows the text under the pointer rather than the pointer read as letters. Records
// the lens's place and `now`; `photo->held` is left to the caller.
void TakePhotograph(HWND window, const ScreenRect& source, DWORD now, Photograph* photo);

// Begins a photograph of the monitor that holds the lens into `photo`, as TakePhotograph takes
// one, to be taken by TakePhotographBand: unless `lensShown` (the lens has shown `source` since an
// earlier tick), the lens is repainted at `source` and the repaint reaches the screen; its place
// and `now` are recorded. For a lens that already leaves the magnified pointer out
// (ShowPointerInLens).
void BeginPhotograph(HWND window, const ScreenRect& source, DWORD now, bool lensShown,
                     Photograph* photo, PhotographInProgress* progress);

// Takes the next band of at most `maxRows` rows of the photograph begun in `progress`; true when
// the photograph is whole, its frame then set as CaptureScreen would have set it.
bool TakePhotographBand(Photograph* photo, PhotographInProgress* progress, int32_t maxRows);

// Shows or hides the magnified pointer in the lens from its next paint on.
void ShowPointerInLens(bool shown);

// The photograph as the recognizer reads it.
FrameView PhotographView(const Photograph& photo);
