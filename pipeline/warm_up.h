// The rehearsal of a capture's read-back and recognition, run once at start and in memory only.
#pragma once

#include <cstdint>

#include "pipeline/recognizer.h"

// Draws two lines of text under `area`'s source rectangle on a blank `width` x `height`
// photograph, encodes it as PNG in memory, reads it back twice and recognizes it once through
// RecognizePhotograph, so that the first capture finds the memory its read-back, cut-out and
// region need already mapped and the engine used once. Writes no file and leaves the engine as it
// found it; a null recognizer or a size that is not positive does nothing, and a screen larger
// than the frame buffer is rehearsed with the rows that fit, as the capture keeps them.
void RehearseCapture(Recognizer* recognizer, int32_t width, int32_t height, const LensArea& area);
