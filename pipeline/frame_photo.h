// The screen photograph as the capture leaves it in memory, turned into the image the recognizer
// reads, and back.
#pragma once

#include <leptonica/allheaders.h>

#include <cstddef>
#include <cstdint>

#include "common/screen_types.h"

// A photograph in memory: `rows` rows of `width` 32-bit pixels, bytes blue, green, red, fourth,
// bottom row first, rows width x 4 bytes apart.
struct FrameView {
  const unsigned char* pixels = nullptr;
  int32_t width = 0;
  int32_t rows = 0;
};

// The photograph as a 32-bit image of its full size in which only `rows` (top-down photograph
// rows) hold its pixels, opaque, and the rows above and below are black, as the image library
// would hold it after reading the photograph's PNG. Null for an empty frame or when the image
// cannot be made (out of memory).
PIX* PhotographFromFrame(FrameView frame, RowSpan rows);

// Copies the 32-bit image `image` into `pixels` as a photograph in memory of its size; false, and
// nothing written, when it does not fit in `capacity` bytes.
bool CopyImageToFrame(PIX* image, unsigned char* pixels, std::size_t capacity);
