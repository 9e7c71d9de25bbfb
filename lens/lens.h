// Zoom factor and the arithmetic that decides which part of the screen the lens magnifies.
#pragma once

#include <cstdint>

#include "common/screen_types.h"

// The lens's zoom; the program holds the one instance.
struct LensState {
  float zoom = 2.0F;
  // Wheel delta received in the current direction and not yet turned into a step (-119 ... 119).
  int32_t wheelRemainder = 0;
};

// A 3 x 3 row-major matrix of floats, the magnification control's transform layout.
struct LensTransform {
  float v[3][3];
};

// The change one wheel notch makes to the zoom.
inline constexpr float kZoomStep = 0.1F;
// The lowest zoom: the magnification control refuses a factor below 1.0.
inline constexpr float kMinZoom = 1.0F;
// The highest zoom on a lens large enough: the lens still shows a patch of source to read.
inline constexpr float kMaxZoom = 32.0F;
// The wheel delta of one notch (Windows' WHEEL_DELTA).
inline constexpr int32_t kWheelNotch = 120;

// The largest source width or height the lens asks for. It keeps every sum of the clamps inside
// 32 bits even when a tiny zoom makes the quotient huge; ordinary zooms never come near it.
inline constexpr int32_t kMaxSourceSpan = 1 << 30;

// The highest zoom for a lens control of `lensWidth` x `lensHeight` pixels: kMaxZoom, or the
// lens's smaller side when that is less (a higher zoom would leave no source pixel to show), but
// never below kMinZoom.
float ZoomCeiling(int32_t lensWidth, int32_t lensHeight);

// Steps the zoom by kZoomStep for every 120 units of wheel delta; smaller deltas add up with the
// ones before them in the same direction, and a change of direction starts afresh. A step down
// that would end below kMinZoom ends on it exactly; a step up that would pass `ceiling` ends on
// it, and at or above it a notch up does nothing.
void ApplyWheelZoom(LensState& state, int16_t delta, float ceiling);

// The screen rectangle the lens shows: lens size / zoom, rounded up so that the magnified source
// fills the lens to its right and bottom edges at every zoom, centred on the pointer, kept inside
// `monitor`, the monitor under the pointer (screen coordinates, negative left of or above the
// primary). A source larger than the monitor ends flush with its right or bottom edge.
ScreenRect ComputeSourceRect(const LensState& state, int32_t pointerX, int32_t pointerY,
                             int32_t lensWidth, int32_t lensHeight, ScreenRect monitor);

// The magnification transform for the current zoom: zoom on the x and y diagonal, 1 last.
LensTransform BuildTransform(const LensState& state);
