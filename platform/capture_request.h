// A capture asked for from outside the program: on Linux by `scrivlume --capture` (run by the
// user or by a desktop shortcut), where the desktop shows no global chord to a client. Not part
// of the Win32 subset; each platform answers it in its own way (Windows: never asked).
#pragma once

// True when a capture has been asked for since the previous call; the asker then waits for
// FinishCaptureRequests (a desktop shortcut's activation, on Linux, has no one waiting).
bool TakeCaptureRequest();

// Tells those whose request TakeCaptureRequest last took that their capture has run: `done`
// true when the photograph was taken and written, false when it failed.
void FinishCaptureRequests(bool done);
