// Stores the lens's cut-out as a BMP file, swapped in whole as the photograph is.
#pragma once

#include <leptonica/allheaders.h>

#include <string>

// Encodes `cutOut` as BMP and puts it at `path` through a spare file (pipeline/snapshot_file.h),
// or, when `path` is null, encodes it and drops it. Returns true when the file took the name;
// every failure (encoding, a FIFO, a device or a folder named `path`, the write, the swap) prints
// one line on stderr, puts the reason in a few words in `failure` (when given) and returns false,
// and `path` keeps what it held.
bool WriteCutOutBmp(PIX* cutOut, const char* path, std::string* failure = nullptr);
