// Value types shared by the lens arithmetic, the pipeline and the program.
#pragma once

#include <cstddef>
#include <cstdint>

// The frame buffer and the text buffer are both 64 MiB; the program owns the arrays.
inline constexpr std::size_t kFrameBufferSize = 67108864;
inline constexpr std::size_t kTextBufferSize = 67108864;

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
