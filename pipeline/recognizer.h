// The recognizer: owns the one recognition-engine instance and turns the lens area of the latest
// snapshot into text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/screen_types.h"

namespace tesseract {
class TessBaseAPI;
}

using Recognizer = tesseract::TessBaseAPI*;

// Creates and initializes the engine with the English data under "tessdata"; null on failure.
Recognizer CreateRecognizer();
// The same with the data under `dataPath`; null on failure, also when the data file is damaged.
Recognizer CreateRecognizerFrom(const char* dataPath);

// Reads "out.png", cuts out `cropRect`, writes it to "cropped.bmp" and leaves the recognized text,
// line breaks as CR LF, NUL-terminated, in `textBuffer`. Returns -1 for a null recognizer, else 0.
int32_t RecognizeLensArea(Recognizer recognizer, ScreenRect cropRect, char* textBuffer,
                          std::size_t textBufferSize);

// Shuts the engine down and deletes it; a null recognizer is ignored.
void DestroyRecognizer(Recognizer recognizer);
