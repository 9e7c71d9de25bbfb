// Reading the snapshot back through libpng, stopping below the last row a reading needs.
#include "pipeline/snapshot_read.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "pipeline/holders.h"

namespace {

// How the decoding between the error return point and the last row came out.
enum class Decoded { kDone, kOtherFormat, kFailed };

// A PNG file's bytes in memory and how far libpng has read them.
struct MemorySource {
  const unsigned char* data;
  std::size_t size;
  std::size_t offset;
};

// libpng's read callback over a MemorySource; running out of bytes is a read error.
void ReadFromMemory(png_structp png, png_bytep out, std::size_t length) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (length > source->size - source->offset) png_error(png, "Read Error");
  std::memcpy(out, source->data + source->offset, length);
  source->offset += length;
}

// Gives up on the file without a word: the image library reads it again and speaks for it.
[[noreturn]] void QuietError(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }

// Warnings change nothing here.
void QuietWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Decodes the image behind `png` into `*photo` from libpng's error return point to the last row
// wanted. NOTE: libpng reports errors by longjmp to the setjmp below, so this function has only
// trivially destructible locals, and the image it makes is handed out through `photo` at once,
// where the caller releases it on every path.
Decoded DecodeRows(png_structp png, png_infop info, RowSpan rows, PIX** photo) {
  if (setjmp(png_jmpbuf(png))) return Decoded::kFailed;
  png_read_info(png, info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int colorType = 0;
  int interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
  if (depth != 8 || colorType != PNG_COLOR_TYPE_RGB_ALPHA || interlace != PNG_INTERLACE_NONE) {
    return Decoded::kOtherFormat;
  }
  // libpng refuses sizes beyond 2^31 - 1 in the header, so both fit the image library's sizes.
  *photo = pixCreateNoInit(static_cast<l_int32>(width), static_cast<l_int32>(height), 32);
  if (*photo == nullptr) return Decoded::kFailed;
  pixSetSpp(*photo, 4);
  pixSetInputFormat(*photo, IFF_PNG);
  const auto rowCount = static_cast<int32_t>(height);
  const int32_t first = std::clamp(rows.top, 0, rowCount);
  const int32_t last = std::clamp(rows.bottom, first, rowCount);
  l_uint32* data = pixGetData(*photo);
  const std::size_t wordsPerRow = static_cast<std::size_t>(pixGetWpl(*photo));
  // Rows are decoded in file order; those above `first` pass through row `first`'s place, which
  // its own pixels then overwrite.
  for (int32_t y = 0; first < last && y < last; ++y) {
    png_read_row(png, reinterpret_cast<png_bytep>(data + wordsPerRow * std::max(y, first)),
                 nullptr);
  }
  std::memset(data, 0, wordsPerRow * first * sizeof(l_uint32));
  std::memset(data + wordsPerRow * last, 0, wordsPerRow * (rowCount - last) * sizeof(l_uint32));
  // The file's red, green, blue, alpha bytes become the image library's RGBA words.
  pixEndianByteSwap(*photo);
  return Decoded::kDone;
}

// Decodes `rows` of the PNG that `attach` connects a fresh libpng read structure to; null when
// this cannot, and the caller reads the file whole instead.
template <typename Attach>
PIX* DecodeWith(RowSpan rows, Attach attach) {
  PngReadHolder png(
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning));
  if (png == nullptr) return nullptr;
  png_infop info = png_create_info_struct(png.get());
  png.get_deleter().info = info;
  if (info == nullptr) return nullptr;
  attach(png.get());
  PIX* photo = nullptr;
  const Decoded result = DecodeRows(png.get(), info, rows, &photo);
  if (result != Decoded::kDone) pixDestroy(&photo);
  return photo;
}

}  // namespace

PIX* ReadSnapshotRows(const char* path, RowSpan rows) {
  PIX* photo = nullptr;
  {
    const FileHolder file(std::fopen(path, "rb"));
    if (file != nullptr) {
      photo = DecodeWith(rows, [&](png_structp png) { png_init_io(png, file.get()); });
    }
  }
  return photo != nullptr ? photo : pixRead(path);
}

PIX* ReadSnapshotRowsFromMemory(const unsigned char* data, std::size_t size, RowSpan rows) {
  MemorySource source{data, size, 0};
  PIX* photo =
      DecodeWith(rows, [&](png_structp png) { png_set_read_fn(png, &source, ReadFromMemory); });
  return photo != nullptr ? photo : pixReadMem(data, size);
}
