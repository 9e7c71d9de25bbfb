// Where the lens is on the screen and what it shows there, as the recognizer needs it.
#pragma once

#include "app/screen_capture.h"
#include "common/screen_types.h"
#include "pipeline/recognizer.h"
#include "platform/seam.h"

// The lens control's client area in screen pixels, the `source` rectangle it magnifies, and the
// main `window`'s rectangle, which covers whatever lies under it in a photograph of the screen.
LensArea LensAreaOnScreen(HWND window, const ScreenRect& source);

// `area` in the coordinates of the photograph `frame`, whose corner is the photographed monitor's:
// every rectangle shifted by that corner. A source that does not lie wholly in the photograph (the
// pointer on another monitor than the lens) becomes empty: the lens area is then read as shown.
LensArea InPhotograph(const LensArea& area, const CapturedFrame& frame);
