// The photograph kept while left Ctrl is held.
#include "app/standby_photo.h"

#include <algorithm>
#include <utility>

#include "app/app_state.h"
#include "app/capture_chord.h"
#include "app/elapsed.h"
#include "app/photograph.h"

namespace {

// True when the two rectangles are the same.
bool SameRect(const ScreenRect& a, const ScreenRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// True when a new photograph is due at `now` for a lens pointed at `source`.
bool StandbyDue(const ScreenRect& source, DWORD now) {
  if (!StandbyTried) return true;
  const DWORD age = now - StandbyPhoto.takenAt;
  if (age < StandbyGap) return false;
  return !StandbyPhoto.held || age >= kStandbyPeriod ||
         !SameRect(source, StandbyPhoto.lensOnScreen.source);
}

}  // namespace

void KeepStandbyPhoto(HWND window, const ScreenRect& source, DWORD now) {
  if (!ChordKeyHeld()) {
    StandbyPhoto.held = false;
    StandbyTried = false;
    return;
  }
  // NOTE: the button's state is asked right before the photograph and again right after it; a
  // press in between (or during the repaint and the compositor's present before it) may already
  // have changed the screen, so that photograph is not kept and the chord takes its own.
  if (PrimaryButtonActive() || !StandbyDue(source, now)) return;
  const LARGE_INTEGER start = ClockNow();
  TakePhotograph(window, source, now, &StandbyPhoto);
  const LARGE_INTEGER end = ClockNow();
  StandbyTried = true;
  StandbyGap = std::max(kStandbyShortestGap, 10 * MillisecondsBetween(start, end));
  const bool pressedDuring = PrimaryButtonActive();
  StandbyPhoto.held = StandbyPhoto.frame.failedCall == nullptr && !pressedDuring;
  if (pressedDuring) NotePressDuringPhotograph();
}

// A kept photograph was taken with the button up and not pressed since the poll before it, so
// the press that made this chord came after it.
bool UseStandbyPhoto() {
  if (!StandbyPhoto.held) return false;
  std::swap(LatestPhoto, StandbyPhoto);
  StandbyPhoto.held = false;
  LatestPhoto.held = false;
  return true;
}
