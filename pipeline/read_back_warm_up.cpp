// A rehearsal of the recognizer's read-back in memory, run once at start.
#include "pipeline/read_back_warm_up.h"

#include <leptonica/allheaders.h>

#include "common/screen_types.h"
#include "pipeline/leptonica_holders.h"

namespace {

// Frees a block the image library allocated for encoded data.
struct EncodedData {
  l_uint8* data = nullptr;
  size_t size = 0;
  EncodedData() = default;
  EncodedData(const EncodedData&) = delete;
  EncodedData& operator=(const EncodedData&) = delete;
  ~EncodedData() { lept_free(data); }
};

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
  // NOTE: glibc keeps freed memory for reuse only after it has seen blocks of this size come and
  // go; the second round is what leaves the heap ready for the first capture.
  ReadBackOnce(png, width, rows);
  ReadBackOnce(png, width, rows);
}
