// The rehearsal of a capture's read-back and recognition, run once at start and in memory only.
#include "pipeline/capture_rehearsal.h"

#include <leptonica/allheaders.h>

#include <string>
#include <vector>

#include "common/screen_types.h"
#include "pipeline/frame_photo.h"
#include "pipeline/holders.h"
#include "pipeline/reading_region.h"

namespace {

// Two lines of ordinary text in the image library's built-in 8-point font.
constexpr l_int32 kFontSize = 8;
constexpr const char* kLines[] = {"Scrivlume reads the text under its lens.",
                                  "The quick brown fox jumps over 42 lazy dogs."};

// Draws the rehearsal's lines at the top left of `area` on `photo`, where the lens would read them.
void DrawLines(PIX* photo, const ScreenRect& area) {
  // NOTE: the built-in fonts are stored as TIFF images; a library built without TIFF support (the
  // Windows build) cannot make them and would say so on every start. The page then stays blank,
  // which still rehearses the read-back and the engine's page analysis.
  const l_int32 previousSeverity = setMsgSeverity(L_SEVERITY_NONE);
  L_BMF* font = bmfCreate(nullptr, kFontSize);
  setMsgSeverity(previousSeverity);
  if (font == nullptr) return;
  // A line apart, so that the engine finds two whole lines rather than one of overlapping letters.
  l_int32 baseline = area.top + font->lineheight;
  for (const char* line : kLines) {
    l_int32 width = 0;
    l_int32 overflow = 0;
    pixSetTextline(photo, font, line, 0x00000000, area.left + 8, baseline, &width, &overflow);
    baseline += font->lineheight;
  }
  bmfDestroy(&font);
}

}  // namespace

std::string RehearseCapture(Recognizer* recognizer, int32_t width, int32_t height,
                            const LensArea& area, unsigned char* frame, std::size_t capacity) {
  if (recognizer == nullptr) return {};
  std::vector<unsigned char> own;
  if (frame == nullptr) capacity = kFrameBufferSize;
  const int32_t rows = RowsThatFit(width, height, capacity);
  if (rows <= 0) return {};
  if (frame == nullptr) {
    own.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows) * 4);
    frame = own.data();
  }
  {
    PixHolder blank(pixCreate(width, rows, 32));
    if (blank == nullptr) return {};
    pixSetAll(blank.get());
    const bool sourceKnown = area.source.right > area.source.left;
    DrawLines(blank.get(), sourceKnown ? area.source : area.shown);
    if (!CopyImageToFrame(blank.get(), frame, capacity)) return {};
  }
  // NOTE: at start our window often covers the screen's middle, where the source is put; with it
  // the region would not be read at all (measured: the rehearsal read the blank cut-out, and the
  // first capture's layout and line recognition ran cold). The drawn photograph shows no window.
  LensArea drawn = area;
  drawn.ownWindow = {};
  // NOTE: the conversion makes its image from the image library's block cache, so one rehearsed
  // conversion leaves the first capture's as fast as later ones.
  const PixHolder photo(PhotographFromFrame({frame, width, rows}, PhotographRowsRead(drawn)));
  if (photo == nullptr) return {};
  return RecognizePhotograph(recognizer, photo.get(), drawn, nullptr).text;
}
