// Scoped owners for what the pipeline acquires from its libraries: the snapshot's file, libpng's
// structures and row pointers, Leptonica's images and encoded data, and the engine's result text.
// Each is a std::unique_ptr whose deleter is the library's own release call.
#pragma once

#include <leptonica/allheaders.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

// Closes a stdio file.
struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHolder = std::unique_ptr<std::FILE, CloseFile>;

// Destroys libpng's write structure and, once it is set, its info structure.
struct DestroyPngWrite {
  png_infop info = nullptr;
  void operator()(png_structp png) const {
    png_infop owned = info;
    png_destroy_write_struct(&png, owned != nullptr ? &owned : nullptr);
  }
};
using PngWriteHolder = std::unique_ptr<png_struct, DestroyPngWrite>;

// Destroys libpng's read structure and, once it is set, its info structure.
struct DestroyPngRead {
  png_infop info = nullptr;
  void operator()(png_structp png) const {
    png_infop owned = info;
    png_destroy_read_struct(&png, owned != nullptr ? &owned : nullptr, nullptr);
  }
};
using PngReadHolder = std::unique_ptr<png_struct, DestroyPngRead>;

// Frees a block taken with std::malloc.
struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};
// A malloc'd array of row pointers.
using RowPointers = std::unique_ptr<unsigned char*[], FreeBlock>;

// Destroys a Leptonica image.
struct DestroyPix {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixHolder = std::unique_ptr<PIX, DestroyPix>;

// The engine's result text, allocated with new[].
using EngineText = std::unique_ptr<char[]>;

// Frees a block the image library allocated for encoded data.
struct FreeLeptonicaBlock {
  void operator()(l_uint8* data) const { lept_free(data); }
};
using EncodedBlock = std::unique_ptr<l_uint8, FreeLeptonicaBlock>;
