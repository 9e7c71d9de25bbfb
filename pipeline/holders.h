// Scoped owners for what the pipeline acquires from its libraries: the snapshot's file, libpng's
// structures and row pointers, Leptonica's images and encoded data, and the engine's result text.
#pragma once

#include <leptonica/allheaders.h>
#include <png.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

// Closes a stdio file when it goes out of scope.
struct FileCloser {
  std::FILE* file = nullptr;
  FileCloser() = default;
  explicit FileCloser(std::FILE* opened) : file(opened) {}
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
  ~FileCloser() {
    if (file != nullptr) std::fclose(file);
  }
};

// Destroys libpng's write structure and its info structure (either may be null).
struct PngWriteStructs {
  png_structp write = nullptr;
  png_infop info = nullptr;
  PngWriteStructs() = default;
  PngWriteStructs(const PngWriteStructs&) = delete;
  PngWriteStructs& operator=(const PngWriteStructs&) = delete;
  ~PngWriteStructs() {
    if (write != nullptr) png_destroy_write_struct(&write, info != nullptr ? &info : nullptr);
  }
};

// Destroys libpng's read structure and its info structure (either may be null).
struct PngReadStructs {
  png_structp read = nullptr;
  png_infop info = nullptr;
  PngReadStructs() = default;
  PngReadStructs(const PngReadStructs&) = delete;
  PngReadStructs& operator=(const PngReadStructs&) = delete;
  ~PngReadStructs() {
    if (read != nullptr) png_destroy_read_struct(&read, info != nullptr ? &info : nullptr, nullptr);
  }
};

// Frees a malloc'd row-pointer array.
struct RowPointerArray {
  unsigned char** rows = nullptr;
  RowPointerArray() = default;
  RowPointerArray(const RowPointerArray&) = delete;
  RowPointerArray& operator=(const RowPointerArray&) = delete;
  ~RowPointerArray() { std::free(rows); }
};

// Destroys a Leptonica image when it goes out of scope.
struct PixHolder {
  PIX* pix = nullptr;
  PixHolder() = default;
  explicit PixHolder(PIX* image) : pix(image) {}
  PixHolder(const PixHolder&) = delete;
  PixHolder& operator=(const PixHolder&) = delete;
  ~PixHolder() { pixDestroy(&pix); }
};

// Frees the engine's result text (allocated with new[]) when it goes out of scope.
struct EngineText {
  char* text = nullptr;
  explicit EngineText(char* result) : text(result) {}
  EngineText(const EngineText&) = delete;
  EngineText& operator=(const EngineText&) = delete;
  ~EngineText() { delete[] text; }
};

// Frees a block the image library allocated for encoded data.
struct EncodedData {
  l_uint8* data = nullptr;
  std::size_t size = 0;
  EncodedData() = default;
  EncodedData(const EncodedData&) = delete;
  EncodedData& operator=(const EncodedData&) = delete;
  ~EncodedData() { lept_free(data); }
};
