// The recognizer's parts taken one by one, for the benchmarks that time the engine alone on the
// work a capture gives it and the tests that look at the engine's configuration. The program
// itself only goes through pipeline/recognizer.h.
#pragma once

#include <leptonica/allheaders.h>

#include <string>

#include "pipeline/reading_region.h"
#include "pipeline/recognizer.h"

namespace tesseract {
class TessBaseAPI;
}

// The configured engine, for the benchmarks that time it alone as a reference.
tesseract::TessBaseAPI& EngineOf(Recognizer& recognizer);

// CreateRecognizerFrom with `engines` engines in all (1: its own alone) instead of one a core, the
// helpers starting their engines `helpersAfterMs` after creation, for the tests and benchmarks
// that compare one engine with several; their data is the installed one, not tried first.
Recognizer* CreateRecognizerWith(const char* dataPath, int engines, int helpersAfterMs = 0);
// Waits until every helper engine has started or failed to; how many engines the recognizer reads
// with, its own included.
int WaitForEngines(Recognizer& recognizer);

// How many engines read at least one line in the recognizer's last reading (1 for a lens area read
// as it is, 0 when there was no line to read).
int EnginesOfLastReading(const Recognizer& recognizer);

// Which engines ReadEngineImage reads the lines with.
enum class EngineUse {
  kOwnEngine,
  kAllEngines,
};

// The two halves of RecognizePhotograph's reading, for the benchmarks that time the engine alone
// on the work a capture gives it. EngineImageFor builds the image the engine reads for `area` of
// `photo` (the region around the source magnified as the lens magnified it, or the lens's
// cut-out; evened out either way) and says in `reading` where the source lies in it; null when
// the lens area is not on the photograph. The caller destroys the image.
PIX* EngineImageFor(PIX* photo, const LensArea& area, ReadingRegion* reading);
// Runs the engine over such an image: layout analysis and recognition of the qualifying lines, or
// of the whole image when the source is unknown; the lines on the recognizer's own engine alone,
// or spread over its helpers too as a capture spreads them. Returns the text as the engine gives
// it (LF breaks) and leaves the engine's results in place until the caller clears them.
std::string ReadEngineImage(Recognizer& recognizer, PIX* image, const LensArea& area,
                            const ReadingRegion& reading, EngineUse use = EngineUse::kOwnEngine);
