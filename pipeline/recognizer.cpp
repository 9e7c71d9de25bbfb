// The recognizer: Tesseract over the lens area of "out.png".
#include "pipeline/recognizer.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <limits>

#if defined(_OPENMP)
#include <omp.h>
#endif

#include "pipeline/engine_image.h"
#include "pipeline/holders.h"
#include "pipeline/text_normalize.h"

namespace {

// The 95 printable ASCII characters from space to tilde, each once, in code order, NUL-terminated.
constexpr std::array<char, 96> PrintableAscii() {
  std::array<char, 96> characters{};
  for (int i = 0; i < 95; ++i) characters[i] = static_cast<char>(0x20 + i);
  return characters;
}
constexpr std::array<char, 96> kWhitelist = PrintableAscii();

// The extent from `low` to `high`, saturated to 32 bits so that no rectangle overflows.
l_int32 Extent(int32_t low, int32_t high) {
  const int64_t extent = static_cast<int64_t>(high) - low;
  return static_cast<l_int32>(std::clamp<int64_t>(extent, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Cuts `cropRect` out of `photo`; Leptonica clips it to the image and returns null (with its own
// message) when nothing of it lies on the image or the photo is missing.
PIX* CutOut(PIX* photo, ScreenRect cropRect) {
  BOX* box = boxCreate(cropRect.left, cropRect.top, Extent(cropRect.left, cropRect.right),
                       Extent(cropRect.top, cropRect.bottom));
  PIX* cutOut = pixClipRectangle(photo, box, nullptr);
  boxDestroy(&box);
  return cutOut;
}

// Initializes the engine with the English data under `dataPath`; 0 on success as Init returns.
// NOTE: the engine throws (std::length_error, std::bad_alloc) on some damaged data files instead
// of failing: 5 of 12 trials of one to three changed bytes in the offset table at the head of
// eng.traineddata. Such a file counts as unusable data, as a missing one does.
int InitEngine(tesseract::TessBaseAPI* engine, const char* dataPath) {
  try {
    return engine->Init(dataPath, "eng", tesseract::OEM_DEFAULT, nullptr, 0, nullptr, nullptr,
                        false);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "The recognition data in %s is damaged: %s\n", dataPath, error.what());
  } catch (...) {
    std::fprintf(stderr, "The recognition data in %s is damaged.\n", dataPath);
  }
  return -1;
}

// The engine's text for `image`, or null when the engine failed; an exception the engine throws
// while recognizing ends this capture only, not the program.
char* RecognizeImage(tesseract::TessBaseAPI* engine, PIX* image) {
  try {
    engine->SetImage(image);
    return engine->GetUTF8Text();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Recognition failed: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "Recognition failed.\n");
  }
  return nullptr;
}

}  // namespace

Recognizer CreateRecognizer() { return CreateRecognizerFrom("tessdata"); }

// Allocates the engine and initializes it once for the whole run.
Recognizer CreateRecognizerFrom(const char* dataPath) {
#if defined(_OPENMP)
  // NOTE: an engine built with OpenMP runs parts of each recognition on worker threads that spin
  // while they wait: several cores busy for no gain in wall time, and recognition several times
  // slower when the machine is busy. With no active parallel levels every region runs on the
  // calling thread, however the program was started (the runtime reads OMP_THREAD_LIMIT only
  // at load, so setting the environment from inside the process would come too late).
  omp_set_max_active_levels(0);
#endif
  auto* engine = new tesseract::TessBaseAPI();
  if (InitEngine(engine, dataPath) != 0) {
    std::fprintf(stderr, "Could not initialize tesseract.\n");
    delete engine;
    return nullptr;
  }
  engine->SetVariable("tessedit_char_whitelist", kWhitelist.data());
  return engine;
}

// Recognizes the lens area of the latest snapshot into the text buffer.
int32_t RecognizeLensArea(Recognizer recognizer, ScreenRect cropRect, char* textBuffer,
                          std::size_t textBufferSize) {
  if (recognizer == nullptr) return -1;
  PixHolder cutOut;  // Declared first so that it is destroyed after the photo.
  PixHolder photo(pixRead("out.png"));
  cutOut.pix = CutOut(photo.pix, cropRect);
  // Without a cut-out there is nothing to store or recognize; "cropped.bmp" keeps its content
  // and the text buffer stays as the caller left it.
  if (cutOut.pix != nullptr) {
    pixWrite("cropped.bmp", cutOut.pix, IFF_BMP);
    const PixHolder engineImage(MakeEngineImage(cutOut.pix));
    EngineText text(
        RecognizeImage(recognizer, engineImage.pix != nullptr ? engineImage.pix : cutOut.pix));
    if (text.text != nullptr) {
      CopyTextBounded(NormalizeLineBreaks(text.text), textBuffer, textBufferSize);
    }
  }
  // Drops the image and the results but keeps the engine initialized for the next capture.
  recognizer->Clear();
  return 0;
}

// Shuts the engine down and frees it.
void DestroyRecognizer(Recognizer recognizer) {
  if (recognizer == nullptr) return;
  recognizer->End();
  delete recognizer;
}
