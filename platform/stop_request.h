// A request from outside to stop the program, which the program answers as its close button: on
// Linux SIGTERM (a logout, `kill`, a service manager), SIGINT (Ctrl+C in its terminal) and SIGHUP
// (its terminal closed); on Windows the console's Ctrl+C, Ctrl+Break, close, log-off and
// shut-down events. Not part of the Win32 subset: each platform answers it in its own way.
#pragma once

#include "platform/seam.h"

// From now on a request to stop posts WM_CLOSE to `window`, so that the program ends through its
// own shut-down, with its usual clean-up, once the message in hand is handled.
void CloseWindowOnStopRequest(HWND window);
