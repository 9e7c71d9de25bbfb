// Image files the program writes, read back with Leptonica.
#include "tests/support/image_file.h"

#include <leptonica/allheaders.h>

// Reads image files back through Leptonica. The size comes from the file's header alone, while the
// pixels need a full decode and a conversion to 32 bits, so that different depths end in one
// layout. Both functions turn a failed read into an empty result.
std::optional<std::pair<int, int>> ImageFileSize(const std::filesystem::path& path) {
  l_int32 format = 0;
  l_int32 width = 0;
  l_int32 height = 0;
  if (pixReadHeader(path.string().c_str(), &format, &width, &height, nullptr, nullptr, nullptr) !=
      0) {
    return std::nullopt;
  }
  return std::make_pair(width, height);
}

std::pair<std::vector<uint32_t>, int> ImageFilePixels(const std::filesystem::path& path) {
  PIX* read = pixRead(path.string().c_str());
  if (read == nullptr) return {};
  PIX* rgb = pixConvertTo32(read);
  // The converted image has its own handle, so the source is released before the check and does
  // not leak when conversion fails.
  pixDestroy(&read);
  if (rgb == nullptr) return {};
  const int width = pixGetWidth(rgb);
  const int height = pixGetHeight(rgb);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      l_int32 r = 0;
      l_int32 g = 0;
      l_int32 b = 0;
      pixGetRGBPixel(rgb, x, y, &r, &g, &b);
      // Rows follow each other without padding. Red 0x12, green 0x34 and blue 0x56 become
      // 0x123456.
      pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
    }
  }
  pixDestroy(&rgb);
  return {pixels, width};
}
