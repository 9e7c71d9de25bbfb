// The spare files kept beside "out.png" and "cropped.bmp" for the next capture.
#pragma once

// Removes both spares: when the program has claimed its folder (a killed run may have left them),
// when its message loop ends, and when the session ends under it (WM_ENDSESSION), after which
// Windows ends the process without the loop's end.
void RemoveSnapshotSpares();
