// Stores the full-screen photograph held in the frame buffer as an 8-bit RGBA PNG file.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the bottom-up 32-bit blue-green-red frame in `pixels` to `path`, top screen row first,
// every pixel opaque. Sets the fourth byte of every encoded pixel to 255 in place. Never reads
// past `capacity` bytes: when width x height pixels do not fit, only the top rows that fit (as
// the screen capture stores them) are written. Failures are reported on stderr only.
void WriteSnapshotPng(const char* path, int32_t width, int32_t height, unsigned char* pixels,
                      std::size_t capacity);

// Allocates an array of `count` row pointers from the general heap, or returns null.
using RowPointerAllocator = unsigned char** (*)(std::size_t count);

// WriteSnapshotPng with the row-pointer allocation supplied by the caller, so that a failing
// allocation can be exercised; the array is released with std::free.
void WriteSnapshotPngWith(const char* path, int32_t width, int32_t height, unsigned char* pixels,
                          std::size_t capacity, RowPointerAllocator allocateRows);
