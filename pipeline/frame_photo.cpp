// Between the capture's bottom-up blue-green-red pixels and the image library's RGBA words.
#include "pipeline/frame_photo.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace {

// Bytes blue, green, red, fourth read as a little-endian word are 0xXXRRGGBB; the image library's
// word for the same pixel is 0xRRGGBBAA.
l_uint32 ImageWord(uint32_t framePixel) { return std::rotl(framePixel, 8) | 0xFFu; }

// The inverse: the image library's 0xRRGGBBAA as the capture's 0xAARRGGBB.
uint32_t FramePixel(l_uint32 imageWord) { return std::rotr(imageWord, 8); }

}  // namespace

PIX* PhotographFromFrame(FrameView frame, RowSpan rows) {
  if (frame.pixels == nullptr || frame.width <= 0 || frame.rows <= 0) return nullptr;
  // The pixels start out uninitialised, so the two clears and the copy loop below must together
  // cover every row, or leftover heap contents would show in the image.
  PIX* photo = pixCreateNoInit(frame.width, frame.rows, 32);
  if (photo == nullptr) return nullptr;
  pixSetSpp(photo, 4);
  const int32_t first = std::clamp(rows.top, 0, frame.rows);
  // Clamping from `first` makes an inverted span empty instead of negative: in a frame of 800
  // rows, 700 to 900 becomes 700 to 800, and 500 to 300 becomes 500 to 500, which leaves the image
  // all black.
  const int32_t last = std::clamp(rows.bottom, first, frame.rows);
  l_uint32* data = pixGetData(photo);
  const auto wordsPerRow = static_cast<std::size_t>(pixGetWpl(photo));
  const auto width = static_cast<std::size_t>(frame.width);
  std::memset(data, 0, wordsPerRow * static_cast<std::size_t>(first) * sizeof(l_uint32));
  for (int32_t y = first; y < last; ++y) {
    // The frame is stored bottom row first, so with 3 rows, y = 0 reads the stored row 2 and y = 2
    // the stored row 0.
    const unsigned char* source =
        frame.pixels + static_cast<std::size_t>(frame.rows - 1 - y) * width * 4;
    l_uint32* target = data + wordsPerRow * static_cast<std::size_t>(y);
    for (std::size_t x = 0; x < width; ++x) {
      uint32_t pixel = 0;
      // The source is a plain byte pointer with no promised alignment, hence a copy instead of a
      // cast to 32-bit words.
      std::memcpy(&pixel, source + x * 4, sizeof pixel);
      target[x] = ImageWord(pixel);
    }
  }
  std::memset(data + wordsPerRow * static_cast<std::size_t>(last), 0,
              wordsPerRow * static_cast<std::size_t>(frame.rows - last) * sizeof(l_uint32));
  return photo;
}

bool CopyImageToFrame(PIX* image, unsigned char* pixels, std::size_t capacity) {
  if (image == nullptr || pixGetDepth(image) != 32) return false;
  const auto width = static_cast<std::size_t>(pixGetWidth(image));
  const auto height = static_cast<std::size_t>(pixGetHeight(image));
  // Checked before the first write, so a refusal leaves `pixels` untouched; a 4 x 3 image needs 48
  // bytes.
  if (width * height * 4 > capacity) return false;
  const l_uint32* data = pixGetData(image);
  const auto wordsPerRow = static_cast<std::size_t>(pixGetWpl(image));
  for (std::size_t y = 0; y < height; ++y) {
    unsigned char* target = pixels + (height - 1 - y) * width * 4;
    for (std::size_t x = 0; x < width; ++x) {
      const uint32_t pixel = FramePixel(data[wordsPerRow * y + x]);
      std::memcpy(target + x * 4, &pixel, sizeof pixel);
    }
  }
  return true;
}
