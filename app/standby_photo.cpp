// The photograph kept while left Ctrl is held, and its reading ahead of the chord.
#include "app/standby_photo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "app/app_state.h"
#include "app/capture_chord.h"
#include "app/lens_area.h"
#include "app/photograph.h"
#include "app/read_ahead.h"
#include "pipeline/reading_region.h"

namespace {

// What one tick may spend photographing the screen, in microseconds: with the lens's own paint a
// tick stays well inside one period, so the lens keeps its pace while Ctrl is held.
constexpr double kBandMicroseconds = 4000;
// The same for the first photograph of a hold, while there is none a chord could use: a chord
// soon after Ctrl went down then still finds the screen as it was before its press (an 8K
// monitor, 100 ms and more to read, is whole in about ten ticks), and a tick still ends within
// one period.
constexpr double kFirstBandMicroseconds = 10000;
// The first band's rows, before anything says what a row costs.
constexpr int32_t kFirstBandRows = 64;
// The fewest rows a band takes: each band makes a handful of GDI calls of its own.
constexpr int32_t kFewestBandRows = 16;

// True when the two rectangles are the same.
bool SameRect(const ScreenRect& a, const ScreenRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// True when the two lens areas are the same.
bool SameArea(const LensArea& a, const LensArea& b) {
  return SameRect(a.shown, b.shown) && SameRect(a.source, b.source) &&
         SameRect(a.ownWindow, b.ownWindow);
}

// When the latest photograph of this hold was begun: the spare holds it when it was not kept.
DWORD LatestTry() {
  const DWORD kept = App.photos.standby.takenAt;
  const DWORD spare = App.photos.spare.takenAt;
  return static_cast<int32_t>(spare - kept) > 0 ? spare : kept;
}

// True when a new photograph is due at `now` for a lens pointed at `source`.
bool StandbyDue(const ScreenRect& source, DWORD now) {
  if (!App.photos.standbyTried) return true;
  if (now - LatestTry() < App.photos.standbyGap) return false;
  const DWORD age = now - App.photos.standby.takenAt;
  return !App.photos.standby.held || age >= kStandbyPeriod ||
         !SameRect(source, App.photos.standby.lensOnScreen.source);
}

// The rows the next band takes, from what the latest band cost a row.
int32_t NextBandRows() {
  const double perRow = App.photos.rowMicroseconds;
  if (perRow < 0) return kFirstBandRows;
  if (perRow == 0) return App.photos.inProgress.rows;
  const double budget = App.photos.standby.held ? kBandMicroseconds : kFirstBandMicroseconds;
  const double rows = std::floor(budget / perRow);
  return static_cast<int32_t>(std::clamp<double>(rows, kFewestBandRows, 1 << 20));
}

// Takes one band of the kept photograph being taken into the spare, timing it.
bool TakeBand() {
  PhotographInProgress& progress = App.photos.inProgress;
  const int32_t doneBefore = progress.done;
  const int64_t costBefore = progress.microseconds;
  const bool whole = TakePhotographBand(&App.photos.spare, &progress, NextBandRows());
  const int32_t rows = progress.done - doneBefore;
  if (rows > 0) {
    // NOTE: what a row costs varies from band to band by a factor of three or more on a loaded
    // machine (measured under Wine at load 25: 6 to 21 us a row), and sizing the next band by a
    // cheap one made it take three times the budget. So a costlier band counts at once and a
    // cheaper one lowers the estimate a fifth at a time.
    const double measured =
        static_cast<double>(progress.microseconds - costBefore) / static_cast<double>(rows);
    const double before = App.photos.rowMicroseconds;
    App.photos.rowMicroseconds = before < 0 ? measured : std::max(measured, 0.8 * before);
  }
  return whole;
}

// True when the pixels `a` and `b` hold in the columns from `left` to `right` of the top-down row
// `y` are the same.
bool SameRowPart(const Photograph& a, const Photograph& b, int32_t y, int32_t left, int32_t right) {
  if (right <= left) return true;
  const std::size_t at =
      (static_cast<std::size_t>(a.frame.rows - 1 - y) * static_cast<std::size_t>(a.frame.width) +
       static_cast<std::size_t>(left)) *
      4;
  return std::memcmp(a.pixels.data() + at, b.pixels.data() + at,
                     static_cast<std::size_t>(right - left) * 4) == 0;
}

// True when what the engine reads for `area` is the same in both photographs: the region around
// the source but for our window's part of it, which is painted over before reading, or the lens's
// cut-out when that is what is read.
bool SameReading(const Photograph& a, const Photograph& b, const LensArea& area) {
  if (a.frame.width != b.frame.width || a.frame.rows != b.frame.rows) return false;
  const int32_t width = a.frame.width;
  const int32_t height = a.frame.rows;
  const ScreenRect cut{std::clamp(area.shown.left, 0, width), std::clamp(area.shown.top, 0, height),
                       std::clamp(area.shown.right, 0, width),
                       std::clamp(area.shown.bottom, 0, height)};
  const ReadingRegion reading =
      ChooseReadingRegion(area, width, height, cut.right - cut.left, cut.bottom - cut.top);
  const ScreenRect read = reading.fromPhotograph ? reading.region : cut;
  ScreenRect skip{};
  if (reading.fromPhotograph) {
    skip = {read.left + reading.blanked.left, read.top + reading.blanked.top,
            read.left + reading.blanked.right, read.top + reading.blanked.bottom};
  }
  const int32_t top = std::clamp(read.top, 0, height);
  const int32_t bottom = std::clamp(read.bottom, top, height);
  const int32_t left = std::clamp(read.left, 0, width);
  const int32_t right = std::clamp(read.right, left, width);
  for (int32_t y = top; y < bottom; ++y) {
    const bool skipped = y >= skip.top && y < skip.bottom && skip.right > skip.left;
    if (!skipped) {
      if (!SameRowPart(a, b, y, left, right)) return false;
      continue;
    }
    if (!SameRowPart(a, b, y, left, std::clamp(skip.left, left, right)) ||
        !SameRowPart(a, b, y, std::clamp(skip.right, left, right), right)) {
      return false;
    }
  }
  return true;
}

// Keeps the photograph just taken into the spare in place of the one kept before it. A reading
// ahead of the one before stands for the new one when what it read has not changed.
void KeepNewPhotograph() {
  Photograph& fresh = App.photos.spare;
  Photograph& kept = App.photos.standby;
  fresh.id = ++App.photos.lastId;
  if (ReadAheadPhotograph() != 0) {
    const LensArea area = InPhotograph(fresh.lensOnScreen, fresh.frame);
    const bool same = kept.held && ReadAheadPhotograph() == kept.id &&
                      SameArea(area, InPhotograph(kept.lensOnScreen, kept.frame)) &&
                      SameReading(fresh, kept, area);
    if (same) {
      MoveReadAheadTo(fresh.id);
    } else {
      DropReadAhead();
    }
  }
  std::swap(kept, fresh);
  kept.held = true;
  fresh.held = false;
}

// Begins reading the kept photograph on the worker when the lens has stood still over it, once
// per photograph whose reading region differs from the last one read.
void ReadKeptPhotographAhead(const ScreenRect& source, DWORD now) {
  const Photograph& kept = App.photos.standby;
  if (App.recognizer == nullptr || !kept.held || ReadAheadPhotograph() == kept.id) return;
  if (!SameRect(source, kept.lensOnScreen.source) ||
      now - App.photos.lensStillSince < kStillBeforeReading) {
    return;
  }
  if (ReadAheadBusy()) return;
  const LensArea area = InPhotograph(kept.lensOnScreen, kept.frame);
  // The page changing under a still lens (a blinking caret, a video) is read again only after
  // ten times what the last reading took, so that it costs at most a tenth of a core.
  if (SameArea(area, App.photos.lastReadArea) &&
      now - App.photos.lastReadAt < 10 * LastReadAheadMilliseconds()) {
    return;
  }
  StartReadAhead(App.recognizer, PhotographView(kept), area, kept.id);
  App.photos.lastReadArea = area;
  App.photos.lastReadAt = now;
  ++App.readings;
}

// Forgets everything kept for this hold of left Ctrl.
void DropHold() {
  App.photos.standby.held = false;
  App.photos.standbyTried = false;
  App.photos.inProgress.active = false;
  App.photos.lastReadArea = LensArea{};
  // The next hold's first tick counts as a move of the lens.
  App.photos.lensSource = ScreenRect{};
  DropReadAhead();
}

}  // namespace

void KeepStandbyPhoto(HWND window, const ScreenRect& source, DWORD now) {
  if (!ChordKeyHeld()) {
    DropHold();
    return;
  }
  if (!SameRect(source, App.photos.lensSource)) {
    App.photos.lensSource = source;
    App.photos.lensStillSince = now;
  }
  // NOTE: the button's state is asked right before each band and again right after it; a press
  // in between (or during the repaint and the compositor's present before the first) may already
  // have changed the screen. So the new photograph is taken into the spare and kept only when the
  // button stayed up throughout; otherwise the one kept before it, from before the press, stays
  // the chord's. On a loaded machine a photograph takes long enough for presses to fall into it
  // often.
  if (PrimaryButtonActive()) {
    App.photos.inProgress.active = false;
    return;
  }
  if (!App.photos.inProgress.active) {
    if (!StandbyDue(source, now)) {
      ReadKeptPhotographAhead(source, now);
      return;
    }
    // NOTE: while Ctrl is held the lens leaves the pointer out at every tick, and its paint after
    // a tick reaches the screen before the next one (the message loop paints before it takes the
    // timer's message, and Wine copies the pixels out while the loop waits). A lens that stood at
    // `source` at the previous tick of this hold shows it already, and is not painted again.
    const bool lensShown = App.photos.lensStillSince != now;
    BeginPhotograph(window, source, now, lensShown, &App.photos.spare, &App.photos.inProgress);
    App.photos.standbyTried = true;
  } else if (!SameRect(App.photos.lensSource, App.photos.spare.lensOnScreen.source) &&
             App.photos.inProgress.done < App.photos.spare.lensOnScreen.shown.bottom -
                                              App.photos.spare.lensOnScreen.shown.top) {
    // The lens moved before its own rows were taken: they would show another source than the
    // one recorded. Begun again when due.
    App.photos.inProgress.active = false;
    return;
  }
  const bool whole = TakeBand();
  if (PrimaryButtonActive()) {
    App.photos.inProgress.active = false;
    NotePressDuringPhotograph();
    return;
  }
  if (!whole) return;
  App.photos.standbyGap =
      std::max<DWORD>(kStandbyShortestGap,
                      static_cast<DWORD>(10 * ((App.photos.inProgress.microseconds + 999) / 1000)));
  if (!App.photos.spare.frame.outcome.ok()) return;
  KeepNewPhotograph();
  ReadKeptPhotographAhead(source, now);
}

// A kept photograph was taken with the button up and not pressed since the poll before it, so
// the press that made this chord came after it. A photograph still being taken is given up.
bool UseStandbyPhoto() {
  App.photos.inProgress.active = false;
  if (!App.photos.standby.held) return false;
  std::swap(App.photos.latest, App.photos.standby);
  App.photos.standby.held = false;
  App.photos.latest.held = false;
  return true;
}
