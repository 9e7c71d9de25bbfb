// The snapshot writer: frame buffer to "out.png" through libpng, swapped in whole.
#include "pipeline/snapshot_png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/report.h"
#include "common/screen_types.h"
#include "pipeline/holders.h"
#include "pipeline/snapshot_file.h"

namespace {

// Stored (uncompressed) deflate blocks, no row filtering, 1 MiB IDAT chunks. The file is read
// back at once and recognition waits for it, so speed wins over size: this writes in a fraction
// of the time of zlib level 1 (the fastest real compression) and reads back a little faster, for
// a file about ten times as large; large chunks keep the number of write calls low
// (docs/PERFORMANCE.md has the figures, in "The encoder setting").
constexpr int kZlibLevel = 0;
constexpr int kRowFilters = PNG_FILTER_NONE;
constexpr std::size_t kIdatChunkBytes = 1 << 20;

// How the encoding between the error return point and the image end came out.
enum class EncodeResult { kDone, kLibraryError, kNoRowPointers };

// Points row `rows` - 1 - i of the image at buffer row i (the buffer is bottom-up) and makes every
// pixel of those rows opaque.
void PrepareRows(unsigned char** rowPointers, int32_t width, int32_t rows, unsigned char* pixels) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  for (int32_t i = 0; i < rows; ++i) {
    unsigned char* row = pixels + static_cast<std::size_t>(i) * rowBytes;
    rowPointers[rows - 1 - i] = row;
    for (std::size_t alpha = 3; alpha < rowBytes; alpha += 4) row[alpha] = 255;
  }
}

// Encodes the frame from libpng's error return point to the image end.
// NOTE: this lives in its own function, with only trivially destructible locals, because libpng
// reports errors by longjmp to the setjmp below; the holders that release everything belong to
// the caller, whose frame the jump never crosses.
EncodeResult EncodeFrame(png_structp png, png_infop info, std::FILE* file, int32_t width,
                         int32_t rows, unsigned char* pixels, RowPointerAllocator allocateRows,
                         RowPointers* rowArray) {
  if (setjmp(png_jmpbuf(png))) return EncodeResult::kLibraryError;
  png_init_io(png, file);
  // A negative size becomes a huge unsigned one, which libpng rejects like a zero one.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(rows), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kZlibLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kRowFilters);
  png_set_compression_buffer_size(png, kIdatChunkBytes);
  png_write_info(png, info);
  png_set_bgr(png);
  rowArray->reset(allocateRows(static_cast<std::size_t>(rows)));
  if (*rowArray == nullptr) return EncodeResult::kNoRowPointers;
  PrepareRows(rowArray->get(), width, rows, pixels);
  png_write_image(png, rowArray->get());
  png_write_end(png, nullptr);
  return EncodeResult::kDone;
}

// Says `line` on stderr and fails for `reason`.
Outcome Failed(const std::string& line, std::string reason) {
  ReportError(line, ReportForm::kAsItStands);
  return Outcome::Failed(std::move(reason));
}

// Encodes the frame into the open `file`, owning libpng's structures for the duration; every
// failure is said in one line.
Outcome EncodeToFile(std::FILE* file, int32_t width, int32_t height, unsigned char* pixels,
                     std::size_t capacity, RowPointerAllocator allocateRows,
                     RowPointers* rowArray) {
  PngWriteHolder png(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr));
  if (png == nullptr) {
    return Failed("Error creating PNG write structure",
                  "the PNG library could not start (out of memory)");
  }
  png_infop info = png_create_info_struct(png.get());
  png.get_deleter().info = info;
  if (info == nullptr) {
    return Failed("Error creating PNG info structure",
                  "the PNG library could not start (out of memory)");
  }
  // A display larger than the frame buffer: the capture kept only the top rows that fit (and said
  // so).
  const int32_t rows = width > 0 && height > 0 ? RowsThatFit(width, height, capacity) : height;
  // A write the system refused (a full disk) leaves its reason in errno when libpng gives up.
  errno = 0;
  switch (EncodeFrame(png.get(), info, file, width, rows, pixels, allocateRows, rowArray)) {
    case EncodeResult::kDone:
      return {};
    case EncodeResult::kLibraryError:
      return Failed("Error during PNG creation",
                    errno != 0 ? std::strerror(errno) : "the PNG library refused the image");
    case EncodeResult::kNoRowPointers:
      return Failed("Error allocating PNG row pointers", "out of memory");
  }
  return Outcome::Failed("the PNG library refused the image");
}

}  // namespace

unsigned char** AllocateRowPointersFromHeap(std::size_t count) {
  return static_cast<unsigned char**>(std::malloc(count * sizeof(unsigned char*)));
}

// A failed earlier write leaves the stream's error flag set, so it is checked before the close.
int FlushAndCloseFile(std::FILE* file) {
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
  const long length = flushed ? std::ftell(file) : 0;
  const bool cut = length >= 0 && CutSnapshotFile(file, length);
  const bool closed = std::fclose(file) == 0;
  return flushed && cut && closed ? 0 : EOF;
}

Outcome WriteSnapshotPng(const char* path, int32_t width, int32_t height, unsigned char* pixels,
                         std::size_t capacity) {
  return WriteSnapshotPngWith(path, width, height, pixels, capacity, AllocateRowPointersFromHeap,
                              FlushAndCloseFile);
}

// Every acquired resource is released on every path: the structures first, then the file, then
// the row-pointer array.
Outcome WriteSnapshotPngWith(const char* path, int32_t width, int32_t height, unsigned char* pixels,
                             std::size_t capacity, RowPointerAllocator allocateRows,
                             FileFinisher finishFile) {
  RowPointers rowArray;
  OpenedSnapshotFile opened = OpenSnapshotFile(path);
  FileHolder file(opened.file);
  if (file == nullptr) {
    ReportError(std::string("Error opening ") + path + " for writing", ReportForm::kAsItStands);
    return opened.outcome;
  }
  Outcome encoded =
      EncodeToFile(file.get(), width, height, pixels, capacity, allocateRows, &rowArray);
  // NOTE: most of the file is still in the stream's buffer here; a full disk shows only now.
  errno = 0;
  if (finishFile(file.release()) != 0) {
    if (!encoded.ok()) return encoded;
    return Failed(std::string("Error writing ") + path,
                  errno != 0 ? std::strerror(errno) : "the file could not be completed");
  }
  // Only a whole photograph takes the name; after any failure above it keeps the previous one.
  if (!encoded.ok()) return encoded;
  Outcome placed = PutSnapshotFileInPlace(path, opened.spare);
  if (!placed.ok()) ReportError(std::string("Error writing ") + path, ReportForm::kAsItStands);
  return placed;
}
