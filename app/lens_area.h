// Where the lens is on the screen and what it shows there, as the recognizer needs it.
#pragma once

#include "common/screen_types.h"
#include "pipeline/recognizer.h"
#include "platform/seam.h"

// The lens control's client area in screen pixels, the `source` rectangle it magnifies, and the
// main `window`'s rectangle, which covers whatever lies under it in a photograph of the screen.
LensArea LensAreaOnScreen(HWND window, const ScreenRect& source);
