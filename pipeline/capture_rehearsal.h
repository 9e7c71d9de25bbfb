// The rehearsal of a capture's read-back and recognition, run once at start and in memory only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pipeline/recognizer.h"

// Draws two lines of text under `area`'s source rectangle on a blank `width` x `height`
// photograph in `frame` (the capture's own buffer of `capacity` bytes; null: a buffer of its own),
// as the capture leaves a photograph there, and recognizes it as a capture does, so that the
// first capture finds the buffer's pages and the memory its conversion, cut-out and region need
// already mapped and the engine used once on a region's layout and lines. The drawn photograph
// does not show our window, so the region around the source is read wherever the window stands
// now. Writes no file, leaves the engine as it found it and returns the text read as a capture
// puts it in the box (empty where the image library has no built-in font); a null recognizer or
// a size that is not positive does nothing, and a screen larger than the buffer is rehearsed with
// the rows that fit.
std::string RehearseCapture(Recognizer* recognizer, int32_t width, int32_t height,
                            const LensArea& area, unsigned char* frame = nullptr,
                            std::size_t capacity = 0);
