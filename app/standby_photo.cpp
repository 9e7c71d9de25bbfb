// The photograph kept while left Ctrl is held.
#include "app/standby_photo.h"

#include <algorithm>
#include <cstdint>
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

// When the latest photograph of this hold was taken: the spare holds it when it was not kept.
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

}  // namespace

void KeepStandbyPhoto(HWND window, const ScreenRect& source, DWORD now) {
  if (!ChordKeyHeld()) {
    App.photos.standby.held = false;
    App.photos.standbyTried = false;
    return;
  }
  // NOTE: the button's state is asked right before the photograph and again right after it; a
  // press in between (or during the repaint and the compositor's present before it) may already
  // have changed the screen. So the new photograph is taken into the spare and kept only when the
  // button stayed up; otherwise the one kept before it, from before the press, stays the chord's.
  // On a loaded machine a photograph takes long enough for presses to fall into it often.
  if (PrimaryButtonActive() || !StandbyDue(source, now)) return;
  const LARGE_INTEGER start = ClockNow();
  TakePhotograph(window, source, now, &App.photos.spare);
  const LARGE_INTEGER end = ClockNow();
  App.photos.standbyTried = true;
  App.photos.standbyGap = std::max(kStandbyShortestGap, 10 * MillisecondsBetween(start, end));
  if (PrimaryButtonActive()) {
    NotePressDuringPhotograph();
    return;
  }
  if (!App.photos.spare.frame.outcome.ok()) return;
  std::swap(App.photos.standby, App.photos.spare);
  App.photos.standby.held = true;
  App.photos.spare.held = false;
}

// A kept photograph was taken with the button up and not pressed since the poll before it, so
// the press that made this chord came after it.
bool UseStandbyPhoto() {
  if (!App.photos.standby.held) return false;
  std::swap(App.photos.latest, App.photos.standby);
  App.photos.standby.held = false;
  App.photos.latest.held = false;
  return true;
}
