// Stores the lens's cut-out as a BMP file, swapped in whole as the photograph is.
#pragma once

#include <leptonica/allheaders.h>

#include "common/outcome.h"

// Encodes `cutOut` as BMP and puts it at `path` through a spare file (pipeline/snapshot_file.h),
// or, when `path` is null, encodes it and drops it. Succeeds when the file took the name; every
// failure (encoding, a FIFO, a device or a folder named `path`, the write, the swap) says one line
// on stderr and comes back with its reason in a few words, and `path` keeps what it held.
Outcome WriteCutOutBmp(PIX* cutOut, const char* path);
