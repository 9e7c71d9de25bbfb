// The recognizer: owns the one recognition-engine instance and turns the lens area of the latest
// snapshot into the text a reader of the lens means.
#pragma once

#include <leptonica/allheaders.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/outcome.h"
#include "common/screen_types.h"
#include "pipeline/data_trial.h"
#include "pipeline/frame_photo.h"

// The engine instance with the program's configuration; only the recognizer looks inside.
struct Recognizer;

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
// The same with the data under `dataPath`, tried first in a copy of this process where the system
// makes one (pipeline/data_trial.h); null on failure, also when the data file is damaged.
Recognizer* CreateRecognizerFrom(const char* dataPath);
// The same with the data `trial` tries, once the trial (started now if it was not) found it
// usable; null, with the trial's finding on stderr, when it did not.
Recognizer* CreateTriedRecognizer(DataTrial* trial);
// Loads the English data under `dataPath` into an engine of its own, left loaded for the process
// to end with: what the trial's child process does. True when the engine took it.
bool RecognitionDataLoads(const char* dataPath);

// Whether a photograph could be read at all.
enum class RecognizeStatus {
  kRecognized,
  kNoRecognizer,
  // The photograph could not be turned into the engine's image (out of memory).
  kNoPhotograph,
};

// What recognizing a photograph came to, for the caller to show.
struct Recognition {
  RecognizeStatus status = RecognizeStatus::kRecognized;
  // The text the lens shows, line breaks as CR LF; empty when nothing was read.
  std::string text;
  // Writing the cut-out: the text is read all the same when it fails.
  Outcome cutOut;
};

// Cuts `area.shown` out of the photograph `frame` (in memory, as the capture took it), writes it
// to "cropped.bmp" and reads the text the lens shows (RecognizePhotograph says which text, and
// what a failed write of the cut-out does). Only the rows the reading needs are converted.
Recognition RecognizeFrame(Recognizer* recognizer, FrameView frame, const LensArea& area);

// RecognizeFrame on the photograph stored in "out.png", read back down to the rows the reading
// needs: for the tests and benchmarks that keep their pages as files.
Recognition RecognizeLensArea(Recognizer* recognizer, const LensArea& area);

// RecognizeLensArea on a photograph already in memory; the cut-out goes to `cutOutPath`, or, when
// that is null, is encoded as BMP in memory and dropped (the start-up rehearsal writes no file).
// Every line of which at least half the height lies in the source rectangle comes back whole,
// with every word of it that shows at all, read from the photograph beyond the lens's edge; a
// side of the source rectangle that our window covers, or an unknown source, is read as the lens
// showed it, and a word cut at such a side is left out. Without a cut-out there is no text and
// nothing is written. A cut-out that cannot be written (pipeline/cut_out_file.h) is still read.
Recognition RecognizePhotograph(Recognizer* recognizer, PIX* photo, const LensArea& area,
                                const char* cutOutPath);

// Shuts the engine down and deletes it; a null recognizer is ignored.
void DestroyRecognizer(Recognizer* recognizer);
