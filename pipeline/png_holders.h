// Scoped owners for the resources one PNG write acquires: the file, the libpng structures and
// the row-pointer array.
#pragma once

#include <png.h>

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

// Frees a malloc'd row-pointer array.
struct RowPointerArray {
  unsigned char** rows = nullptr;
  RowPointerArray() = default;
  RowPointerArray(const RowPointerArray&) = delete;
  RowPointerArray& operator=(const RowPointerArray&) = delete;
  ~RowPointerArray() { std::free(rows); }
};
