// Reading a photograph in memory and writing its cut-out, each on its own.
#include "pipeline/frame_reading.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "common/report.h"
#include "pipeline/cut_out_file.h"
#include "pipeline/holders.h"
#include "pipeline/reading_region.h"

namespace {

// The extent from `low` to `high`, saturated to 32 bits.
l_int32 Extent(int32_t low, int32_t high) {
  const int64_t extent = static_cast<int64_t>(high) - low;
  return static_cast<l_int32>(std::clamp<int64_t>(extent, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

Recognition ReadFrame(Recognizer* recognizer, FrameView frame, const LensArea& area,
                      const std::function<void()>& photographRead) {
  if (recognizer == nullptr) {
    photographRead();
    return {RecognizeStatus::kNoRecognizer, {}, {}};
  }
  const PixHolder photo(PhotographFromFrame(frame, PhotographRowsRead(area)));
  photographRead();
  if (photo == nullptr) {
    ReportError("Could not read the photograph: out of memory");
    return {RecognizeStatus::kNoPhotograph, {}, {}};
  }
  Recognition read = RecognizePhotograph(recognizer, photo.get(), area, nullptr);
  read.cutOut = Outcome{};
  return read;
}

Outcome WriteFrameCutOut(FrameView frame, const LensArea& area, const char* path) {
  // Only the lens's rows are turned into an image: the same pixels RecognizeFrame cuts out of the
  // whole photograph, without converting the rest of it.
  const ScreenRect& shown = area.shown;
  const int32_t top = std::clamp(shown.top, 0, std::max(frame.rows, 0));
  const int32_t bottom = std::clamp(shown.bottom, top, std::max(frame.rows, 0));
  if (frame.pixels == nullptr || frame.width <= 0 || bottom <= top) return {};
  FrameView rows = frame;
  rows.pixels +=
      static_cast<std::size_t>(frame.rows - bottom) * static_cast<std::size_t>(frame.width) * 4;
  rows.rows = bottom - top;
  const PixHolder photo(PhotographFromFrame(rows, RowSpan{0, rows.rows}));
  if (photo == nullptr) return Outcome::Failed("out of memory");
  BOX* box = boxCreate(shown.left, 0, Extent(shown.left, shown.right), rows.rows);
  const PixHolder cutOut(pixClipRectangle(photo.get(), box, nullptr));
  boxDestroy(&box);
  if (cutOut == nullptr) return {};
  return WriteCutOutBmp(cutOut.get(), path);
}
