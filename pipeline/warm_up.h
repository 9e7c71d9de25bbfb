// Rehearsals of a capture's read-back and recognition, run once at start and in memory only.
#pragma once

#include <cstdint>

#include "pipeline/recognizer.h"

// Encodes a blank `width` x `height` snapshot as PNG in memory and reads it back, cuts out a
// lens-sized area and encodes that as BMP, twice, so that the memory the first capture's read-back
// needs is already mapped. Writes no file; sizes that are not positive do nothing, and a screen
// larger than the frame buffer is rehearsed with the rows that fit, as the capture keeps them.
void WarmUpReadBack(int32_t width, int32_t height);

// Recognizes two lines of text drawn in memory with the image library's built-in font and throws
// the result away, so that the engine's first real recognition does not pay for its first use.
// Leaves the engine as it found it; a null recognizer, or a library without its built-in fonts,
// does nothing.
void WarmUpRecognizer(Recognizer recognizer);
