// The photograph kept while left Ctrl is held: the chord's click also reaches the program under
// the pointer, which may answer it (a menu, a new window) before the tick that sees the chord, so
// the chord uses the last photograph taken before the press.
#pragma once

#include "common/screen_types.h"
#include "platform/seam.h"

// Refreshed at least this often while left Ctrl is held and nothing moves, in milliseconds.
inline constexpr DWORD kStandbyPeriod = 100;
// The lens stands still this long, in milliseconds, before its kept photograph is read ahead.
inline constexpr DWORD kStillBeforeReading = 60;
// Never sooner than this after the previous one, nor sooner than ten times what the previous one
// took, so that holding Ctrl costs at most a tenth of a core.
inline constexpr DWORD kStandbyShortestGap = 32;

// At a tick without a capture: while left Ctrl is held and the primary button is up, keeps a
// photograph of the screen as it is now, the lens pointed at `source` and the magnified pointer
// out of it, begun at once when Ctrl goes down and again whenever the lens has moved or the
// photograph has grown old, and taken a band of rows per tick; once the lens has stood still over
// it, has it read ahead (app/read_ahead.h). When Ctrl is up, drops it and what was read. `now` is
// the tick's time.
void KeepStandbyPhoto(HWND window, const ScreenRect& source, DWORD now);

// Moves the kept photograph, if there is one, into the capture's photograph for the chord that
// has just come (its number with it, for the reading done ahead); true when it did, false when
// the chord must photograph the screen itself.
bool UseStandbyPhoto();
