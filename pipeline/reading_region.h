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
  // not show: a word or a line touching such a side may be cut and is left out. Only a reading of
  // the lens's cut-out has them; a region stops only at the photograph's edges.
  bool cutLeft = false;
  bool cutTop = false;
  bool cutRight = false;
  bool cutBottom = false;
  // Our window's part of the region (only when read from the photograph), in the region's own
  // photograph pixels: painted over with the page's colour before the engine reads it.
  ScreenRect blanked{};
  // The same in the engine image's pixels: a word or a line touching it may go on under our
  // window and is left out. Empty: our window is not in the region.
  ScreenRect hidden{};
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
// is `cutWidth` x `cutHeight` pixels: the source widened by the margins, kept within the
// photograph, with the part of it that our window covers blanked. A source that our window covers
// or that does not lie wholly on the photograph is read from the cut-out.
ReadingRegion ChooseReadingRegion(const LensArea& area, int32_t photoWidth, int32_t photoHeight,
                                  int32_t cutWidth, int32_t cutHeight);
