// The two halves of RecognizeFrame apart: reading the photograph's text without writing anything,
// and writing its cut-out as "cropped.bmp", for a reading done before the chord that asks for it.
#pragma once

#include <functional>

#include "common/outcome.h"
#include "pipeline/frame_photo.h"
#include "pipeline/recognizer.h"

// The text RecognizeFrame would read from `frame` for `area`, with no file written; the result's
// cut-out outcome says nothing. `photographRead` is called as soon as the rows the reading needs
// have been copied out of `frame` (or could not be), after which `frame` may change. Callable
// from any one thread at a time, as the recognizer is.
Recognition ReadFrame(Recognizer* recognizer, FrameView frame, const LensArea& area,
                      const std::function<void()>& photographRead);

// Writes the cut-out RecognizeFrame would write for `area` of `frame` to `path`; success and
// nothing written when the lens area lies off the photograph, a failure's reason otherwise.
Outcome WriteFrameCutOut(FrameView frame, const LensArea& area, const char* path);
