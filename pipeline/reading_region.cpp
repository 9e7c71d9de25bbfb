// Which part of the photograph the engine reads for a lens area.
#include "pipeline/reading_region.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// True when the rectangle has no pixels.
bool Empty(const ScreenRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// True when the two rectangles share a pixel.
bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return !Empty(a) && !Empty(b) && a.left < b.right && b.left < a.right && a.top < b.bottom &&
         b.top < a.bottom;
}

// The pixels the two rectangles share; empty when none.
ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
  if (!Overlap(a, b)) return {};
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// Rounds a scaled coordinate to the nearest pixel.
int32_t Scaled(int64_t value, float scale) {
  return static_cast<int32_t>(std::lround(static_cast<double>(value) * scale));
}

// A row number brought into the range a RowSpan holds.
int32_t RowWithin(int64_t row) {
  return static_cast<int32_t>(std::clamp<int64_t>(row, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

RowSpan PhotographRowsRead(const LensArea& area) {
  int64_t top = std::numeric_limits<int64_t>::max();
  int64_t bottom = std::numeric_limits<int64_t>::min();
  if (!Empty(area.shown)) {
    top = area.shown.top;
    bottom = area.shown.bottom;
  }
  if (!Empty(area.source)) {
    top = std::min<int64_t>(top, static_cast<int64_t>(area.source.top) - kLineMargin);
    bottom = std::max<int64_t>(bottom, static_cast<int64_t>(area.source.bottom) + kLineMargin);
  }
  if (bottom <= top) return {};
  return {RowWithin(top), RowWithin(bottom)};
}

ReadingRegion ChooseReadingRegion(const LensArea& area, int32_t photoWidth, int32_t photoHeight,
                                  int32_t cutWidth, int32_t cutHeight) {
  ReadingRegion reading;
  const ScreenRect& source = area.source;
  const ScreenRect photo{0, 0, photoWidth, photoHeight};
  const bool onPhoto = source.left >= 0 && source.top >= 0 && source.right <= photoWidth &&
                       source.bottom <= photoHeight;
  if (Empty(source) || Empty(area.shown) || !onPhoto || Overlap(source, area.ownWindow)) {
    // The lens's cut-out is all there is: a known source tells which of its sides are the
    // photograph's edge (nothing beyond) and which cut the page.
    reading.visible = {0, 0, cutWidth, cutHeight};
    if (!Empty(source)) {
      reading.cutLeft = source.left > 0;
      reading.cutTop = source.top > 0;
      reading.cutRight = source.right < photoWidth;
      reading.cutBottom = source.bottom < photoHeight;
    }
    return reading;
  }
  reading.fromPhotograph = true;
  // Past 4x the letters of even 11 px text are taller than the engine needs, while the
  // image, and the engine's time, grow with the square of the zoom (a lens at 50x would hand it
  // about 20 megapixels); the region is then magnified 4x, and the boxes are compared in that
  // scale.
  constexpr float kMostMagnified = 4.0F;
  reading.scaleX = std::min(
      kMostMagnified, static_cast<float>(static_cast<int64_t>(area.shown.right) - area.shown.left) /
                          static_cast<float>(source.right - source.left));
  reading.scaleY = std::min(
      kMostMagnified, static_cast<float>(static_cast<int64_t>(area.shown.bottom) - area.shown.top) /
                          static_cast<float>(source.bottom - source.top));
  // The region is the source widened on every side, as far as the photograph goes; whatever of
  // it our window covers is blanked, so that a word beside the source comes back whole wherever
  // it shows on the screen, and only a word that goes on under our window is left out.
  const ScreenRect region{std::max(photo.left, source.left - kWordMargin),
                          std::max(photo.top, source.top - kLineMargin),
                          std::min(photo.right, source.right + kWordMargin),
                          std::min(photo.bottom, source.bottom + kLineMargin)};
  const ScreenRect covered = Intersection(region, area.ownWindow);
  if (!Empty(covered)) {
    reading.blanked = {covered.left - region.left, covered.top - region.top,
                       covered.right - region.left, covered.bottom - region.top};
    reading.hidden = {Scaled(reading.blanked.left, reading.scaleX),
                      Scaled(reading.blanked.top, reading.scaleY),
                      Scaled(reading.blanked.right, reading.scaleX),
                      Scaled(reading.blanked.bottom, reading.scaleY)};
  }
  reading.region = region;
  reading.visible = {Scaled(source.left - region.left, reading.scaleX),
                     Scaled(source.top - region.top, reading.scaleY),
                     Scaled(source.right - region.left, reading.scaleX),
                     Scaled(source.bottom - region.top, reading.scaleY)};
  return reading;
}
