// Value types shared by the lens arithmetic, the pipeline and the program.
#pragma once

#include <cstddef>
#include <cstdint>

// A capture buffer for any screen up to 16,777,216 pixels (4096 x 4096, 5120 x 2880): 64 MiB. The
// program's own photographs are sized to their monitor; this is for buffers made without one.
inline constexpr std::size_t kFrameBufferSize = 67108864;

// A screen rectangle in primary-display pixels, in the RECT field order; right and bottom are
// exclusive.
struct ScreenRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// Photograph rows from `top` down to `bottom` (exclusive).
struct RowSpan {
  int32_t top = 0;
  int32_t bottom = 0;
};

// The number of whole rows of `width` 32-bit pixels that fit in `capacity` bytes, at most `height`.
// Used wherever a screen size meets a fixed buffer, so no caller reads or writes past it.
constexpr int32_t RowsThatFit(int32_t width, int32_t height, std::size_t capacity) {
  if (width <= 0 || height <= 0) return 0;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  const std::size_t rows = capacity / rowBytes;
  return rows < static_cast<std::size_t>(height) ? static_cast<int32_t>(rows) : height;
}
