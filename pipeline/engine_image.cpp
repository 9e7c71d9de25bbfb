// The image the engine reads.
#include "pipeline/engine_image.h"

#include "pipeline/holders.h"

namespace {

// Contrast is stretched per tile of this many pixels a side: 10 screen pixels at the lens's usual
// 2x, about one line of ordinary UI text, so that each line is stretched by its own surroundings.
constexpr l_int32 kTile = 20;
// Tiles whose darkest and lightest pixels differ by less than this hold no text and take their
// range from their neighbours instead of stretching flat colour or noise.
// NOTE: measured on a dark dialog's frame, a light line about 65 levels above its dark-blue
// panel: at 60 the tiles along the frame were stretched as text, the empty panel tiles beside
// them took their range and came out as gray blocks, and the engine read the blocks' edges as
// characters ("Confirm a |"). Every text style measured spans 140 levels or more.
constexpr l_int32 kMinimumRange = 80;
// The tile ranges are smoothed over one tile on each side, so neighbouring tiles do not step.
constexpr l_int32 kSmoothing = 1;

// True when some tile's darkest and lightest pixels differ by the minimum range or more.
// NOTE: measured on a flat cut-out (no text at all): without any such tile the library prints one
// error line per tile (about 600 for a 960 x 270 lens) and returns an image of noise.
bool SomeTileHasText(PIX* gray) {
  const PixHolder ranges(pixScaleGrayMinMax(gray, kTile, kTile, L_CHOOSE_MAXDIFF));
  if (ranges == nullptr) return false;
  l_int32 widest = 0;
  pixGetExtremeValue(ranges.get(), 1, L_SELECT_MAX, nullptr, nullptr, nullptr, &widest);
  return widest >= kMinimumRange;
}

}  // namespace

PIX* MakeEngineImage(PIX* cutOut) {
  if (cutOut == nullptr) return nullptr;
  PixHolder gray(pixGetDepth(cutOut) == 32 ? pixConvertRGBToLuminance(cutOut)
                                           : pixConvertTo8(cutOut, 0));
  if (gray == nullptr) return nullptr;
  // Areas smaller than a tile cannot be stretched tile by tile, and flat ones need not be; the
  // engine reads them as gray.
  if (pixGetWidth(gray.get()) < kTile || pixGetHeight(gray.get()) < kTile ||
      !SomeTileHasText(gray.get())) {
    return pixClone(gray.get());
  }
  return pixContrastNorm(nullptr, gray.get(), kTile, kTile, kMinimumRange, kSmoothing, kSmoothing);
}
