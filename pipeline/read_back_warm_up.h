// A rehearsal of the recognizer's read-back in memory, run once at start.
#pragma once

#include <cstdint>

// Encodes a blank `width` x `height` snapshot as PNG in memory and reads it back, cuts out a
// lens-sized area and encodes that as BMP, twice, so that the memory the first capture's read-back
// needs is already mapped. Writes no file; sizes that are not positive do nothing, and a screen
// larger than the frame buffer is rehearsed with the rows that fit, as the capture keeps them.
void WarmUpReadBack(int32_t width, int32_t height);
