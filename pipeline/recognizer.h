// The recognizer: owns the one recognition-engine instance and turns the lens area of the latest
// snapshot into the text a reader of the lens means.
#pragma once

#include <leptonica/allheaders.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/screen_types.h"
#include "pipeline/frame_photo.h"

namespace tesseract {
class TessBaseAPI;
}

// The engine instance with the program's configuration; only the recognizer looks inside.
struct Recognizer;
// Which part of the photograph the engine reads (pipeline/reading_region.h).
struct ReadingRegion;

// Where the lens was at the chord, in screen pixels of the photograph.
struct LensArea {
  // The lens control's client area: what the lens showed, stored as "cropped.bmp".
  ScreenRect shown;
  // The screen rectangle the lens magnified into `shown`. Empty: not known, and the lens area is
  // read as it is.
  ScreenRect source;
  // Our own window: the photograph shows it, not what lies under it. Empty: none.
  ScreenRect ownWindow;
};

// Creates and initializes the engine with the English data under "tessdata"; null on failure.
Recognizer* CreateRecognizer();
// The same with the data under `dataPath`; null on failure, also when the data file is damaged.
Recognizer* CreateRecognizerFrom(const char* dataPath);

// What recognizing a photograph came to.
enum RecognizeResult : int32_t {
  kRecognized = 0,
  kNoRecognizer = -1,
  // The photograph could not be turned into the engine's image (out of memory).
  kNoPhotograph = -2,
};

// Cuts `area.shown` out of the photograph `frame` (in memory, as the capture took it), writes it
// to "cropped.bmp" and leaves the text the lens shows in `textBuffer`, line breaks as CR LF,
// NUL-terminated (RecognizePhotograph says which text). Only the rows the reading needs are
// converted.
RecognizeResult RecognizeFrame(Recognizer* recognizer, FrameView frame, const LensArea& area,
                               char* textBuffer, std::size_t textBufferSize);

// RecognizeFrame on the photograph stored in "out.png", read back down to the rows the reading
// needs: for the tests and benchmarks that keep their pages as files. Returns -1 for a null
// recognizer, else 0.
int32_t RecognizeLensArea(Recognizer* recognizer, const LensArea& area, char* textBuffer,
                          std::size_t textBufferSize);

// RecognizeLensArea on a photograph already in memory; the cut-out goes to `cutOutPath`, or, when
// that is null, is encoded as BMP in memory and dropped (the start-up rehearsal writes no file).
// Every line of which at least half the height lies in the source rectangle comes back whole,
// with every word of it that shows at all, read from the photograph beyond the lens's edge; a
// side of the source rectangle that our window covers, or an unknown source, is read as the lens
// showed it, and a word cut at such a side is left out. Without a cut-out the text buffer is left
// as it is. Returns -1 for a null recognizer, else 0.
int32_t RecognizePhotograph(Recognizer* recognizer, PIX* photo, const LensArea& area,
                            const char* cutOutPath, char* textBuffer, std::size_t textBufferSize);

// Shuts the engine down and deletes it; a null recognizer is ignored.
void DestroyRecognizer(Recognizer* recognizer);

// The configured engine, for the benchmarks that time it alone as a reference.
tesseract::TessBaseAPI& EngineOf(Recognizer& recognizer);

// The two halves of RecognizePhotograph's reading, for the benchmarks that time the engine alone
// on the work a capture gives it. EngineImageFor builds the image the engine reads for `area` of
// `photo` (the region around the source magnified as the lens magnified it, or the lens's
// cut-out; evened out either way) and says in `reading` where the source lies in it; null when
// the lens area is not on the photograph. The caller destroys the image.
PIX* EngineImageFor(PIX* photo, const LensArea& area, ReadingRegion* reading);
// Runs the engine alone over such an image: layout analysis and recognition of the qualifying
// lines, or of the whole image when the source is unknown. Returns the text as the engine gives
// it (LF breaks) and leaves the engine's results in place until the caller clears them.
std::string ReadEngineImage(Recognizer& recognizer, PIX* image, const LensArea& area,
                            const ReadingRegion& reading);
