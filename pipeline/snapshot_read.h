// Reading the snapshot back: only the photograph rows a reading takes pixels from are decoded.
#pragma once

#include <leptonica/allheaders.h>

#include <cstddef>

#include "pipeline/reading_region.h"

// Reads the PNG photograph at `path` into a 32-bit image of its full size in which only `rows`
// hold the photograph's pixels; the rows above and below are black, and those below are never
// decoded. A PNG as the snapshot writer makes it (8-bit RGBA, not interlaced) is decoded here;
// anything else, and a file this cannot decode (missing, damaged, ending within `rows`), is read
// whole by the image library as before, which says why on stderr when it cannot either. Null when
// nothing could be read.
PIX* ReadSnapshotRows(const char* path, RowSpan rows);

// ReadSnapshotRows on a PNG file's `size` bytes held in memory at `data`.
PIX* ReadSnapshotRowsFromMemory(const unsigned char* data, std::size_t size, RowSpan rows);
