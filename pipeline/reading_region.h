// Which part of the photograph the engine reads for a lens area, and where the lens's source
// rectangle lies in the image the engine gets.
#pragma once

#include <cstdint>

#include "common/screen_types.h"
#include "pipeline/recognizer.h"

// The photograph's region around the lens's source rectangle that the engine reads, magnified as
// the lens magnified it.
struct ReadingRegion {
  // False: the source is unknown or under our own window; the engine reads the lens's cut-out.
  bool fromPhotograph = false;
  // The region in photograph pixels (only when read from the photograph).
  ScreenRect region{};
  // The horizontal and vertical scale from the photograph to the engine's image.
  float scaleX = 1.0F;
  float scaleY = 1.0F;
  // The source rectangle in the engine image's pixels.
  ScreenRect visible{};
  // Sides of the engine's image beyond which something of the text may lie that the image does
  // not show: a word or a line touching such a side may be cut and is left out.
  bool cutLeft = false;
  bool cutTop = false;
  bool cutRight = false;
  bool cutBottom = false;
};

// Screen pixels the region reaches beyond the source rectangle: above and below, more than half
// the height of the tallest line read; left and right, the rest of a long word cut at its first
// letter.
inline constexpr int32_t kLineMargin = 16;
inline constexpr int32_t kWordMargin = 96;

// The rows of the photograph that reading `area` can take pixels from: those of the lens's
// cut-out and of any region ChooseReadingRegion may choose around its source; never negative.
RowSpan PhotographRowsRead(const LensArea& area);

// Chooses the region for `area` on a `photoWidth` x `photoHeight` photograph whose lens cut-out
// is `cutWidth` x `cutHeight` pixels: the source widened by the margins, each side kept at the
// source's edge where the widening would reach into our window or past the photograph.
ReadingRegion ChooseReadingRegion(const LensArea& area, int32_t photoWidth, int32_t photoHeight,
                                  int32_t cutWidth, int32_t cutHeight);
