// The image the engine reads: the lens cut-out with the contrast of its text evened out.
#pragma once

#include <leptonica/allheaders.h>

// Returns a new 8-bit grayscale copy of `cutOut` whose contrast is stretched tile by tile to the
// full range, so that text spans black to white wherever it is, whatever surrounds it and whatever
// its colours (light text stays light on dark; the engine inverts such lines itself). A cut-out
// smaller than a tile comes back plain grayscale; null when `cutOut` is null or the library
// fails. The caller destroys the result.
PIX* MakeEngineImage(PIX* cutOut);
