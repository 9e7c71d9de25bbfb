// Rehearsals of a capture's read-back and recognition, run once at start and in memory only.
#include "pipeline/warm_up.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include "common/screen_types.h"
#include "pipeline/engine_image.h"
#include "pipeline/holders.h"

namespace {

// The rehearsal page: lens-sized, two lines of ordinary text in the built-in 14-point font.
constexpr l_int32 kPageWidth = 960;
constexpr l_int32 kPageHeight = 270;
constexpr l_int32 kFontSize = 14;
constexpr const char* kLines[] = {"Scrivlume reads the text under its lens.",
                                  "The quick brown fox jumps over 42 lazy dogs."};

// One read-back as the recognizer does it, from the encoded snapshot `png` instead of the file.
void ReadBackOnce(const EncodedData& png, int32_t width, int32_t height) {
  PixHolder cutOut;  // Declared first so that it is destroyed after the photo, as in recognition.
  PixHolder photo(pixReadMemPng(png.data, png.size));
  if (photo.pix == nullptr) return;
  // The lens control's client area: half the window's width, a quarter of the screen's height.
  BOX* box = boxCreate(0, 0, width / 2 > 0 ? width / 2 : 1, height / 4 > 0 ? height / 4 : 1);
  cutOut.pix = pixClipRectangle(photo.pix, box, nullptr);
  boxDestroy(&box);
  if (cutOut.pix == nullptr) return;
  EncodedData bmp;
  pixWriteMemBmp(&bmp.data, &bmp.size, cutOut.pix);
}

}  // namespace

// Rehearses the read-back in memory so that the first capture does not pay for mapping its memory.
void WarmUpReadBack(int32_t width, int32_t height) {
  const int32_t rows = RowsThatFit(width, height, kFrameBufferSize);
  if (rows <= 0) return;
  EncodedData png;
  {
    // The snapshot is 8-bit RGBA, so the read-back decodes four samples a pixel, as here.
    PixHolder blank(pixCreate(width, rows, 32));
    if (blank.pix == nullptr) return;
    pixSetSpp(blank.pix, 4);
    if (pixWriteMemPng(&png.data, &png.size, blank.pix, 0.0F) != 0) return;
  }
  // NOTE: measured on glibc with freed memory kept: after one round the first capture's read-back
  // still took 24-27 ms against 14-16 ms later; after two it takes as long as later ones.
  ReadBackOnce(png, width, rows);
  ReadBackOnce(png, width, rows);
}

// Runs the engine once on a page of text drawn in memory; the text it reads is discarded.
void WarmUpRecognizer(Recognizer recognizer) {
  if (recognizer == nullptr) return;
  // NOTE: the built-in fonts are stored as TIFF images; a library built without TIFF support (the
  // Windows build) cannot make them and would say so on every start. The rehearsal is optional,
  // so its messages are held back.
  const l_int32 previousSeverity = setMsgSeverity(L_SEVERITY_NONE);
  L_BMF* font = bmfCreate(nullptr, kFontSize);
  setMsgSeverity(previousSeverity);
  if (font == nullptr) return;
  PixHolder page(pixCreate(kPageWidth, kPageHeight, 32));
  if (page.pix != nullptr) {
    pixSetAll(page.pix);
    l_int32 baseline = 60;
    for (const char* line : kLines) {
      l_int32 width = 0;
      l_int32 overflow = 0;
      pixSetTextline(page.pix, font, line, 0x00000000, 20, baseline, &width, &overflow);
      baseline += 50;
    }
    // Through the same normalization as a capture, so that its first use is rehearsed too.
    const PixHolder engineImage(MakeEngineImage(page.pix));
    recognizer->SetImage(engineImage.pix != nullptr ? engineImage.pix : page.pix);
    const EngineText text(recognizer->GetUTF8Text());
    recognizer->Clear();
  }
  bmfDestroy(&font);
}
