// Stores the full-screen photograph held in the frame buffer as an 8-bit RGBA PNG file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/outcome.h"

// Writes the bottom-up 32-bit blue-green-red frame in `pixels` to `path`, top screen row first,
// every pixel opaque. Sets the fourth byte of every encoded pixel to 255 in place. Never reads
// past `capacity` bytes: when width x height pixels do not fit, only the top rows that fit (as
// the screen capture stores them) are written. Succeeds only when the whole file reached the
// system and took the name `path`; every failure (open, library, allocation, final flush or close,
// the swap) says one line on stderr and comes back with its reason in a few words, and `path`
// keeps what it held. The photograph is written to a spare file
// beside `path` that then takes its place whole (pipeline/snapshot_file.h): a link named `path`
// is replaced, and a FIFO, a device or a folder named `path` is a failure.
Outcome WriteSnapshotPng(const char* path, int32_t width, int32_t height, unsigned char* pixels,
                         std::size_t capacity);

// Allocates an array of `count` row pointers from the general heap, or returns null.
using RowPointerAllocator = unsigned char** (*)(std::size_t count);

// Flushes and closes `file`, always releasing it; returns 0 when everything written to it reached
// the system, EOF otherwise (as std::fclose does).
using FileFinisher = int (*)(std::FILE* file);

// The allocator WriteSnapshotPng uses: the general heap (std::malloc).
unsigned char** AllocateRowPointersFromHeap(std::size_t count);

// The finisher WriteSnapshotPng uses: flush, check the stream's error flag, end the file after the
// bytes written (or, when some of them may not have reached it, at its start), close.
int FlushAndCloseFile(std::FILE* file);

// WriteSnapshotPng with the row-pointer allocation and the final flush and close supplied by the
// caller, so that a failing allocation or a full disk can be exercised; the array is released
// with std::free.
Outcome WriteSnapshotPngWith(const char* path, int32_t width, int32_t height, unsigned char* pixels,
                             std::size_t capacity, RowPointerAllocator allocateRows,
                             FileFinisher finishFile = FlushAndCloseFile);
