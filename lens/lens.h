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
// The wheel delta of one notch (Windows' WHEEL_DELTA).
inline constexpr int32_t kWheelNotch = 120;

// The largest source width or height the lens asks for. It keeps every sum of the clamps inside
// 32 bits even when a tiny zoom makes the quotient huge; ordinary zooms never come near it.
inline constexpr int32_t kMaxSourceSpan = 1 << 30;

// Steps the zoom by kZoomStep for every 120 units of wheel delta; smaller deltas add up with the
// ones before them in the same direction, and a change of direction starts afresh.
void ApplyWheelZoom(LensState& state, int16_t delta);

// The screen rectangle the lens shows: lens size / zoom, centred on the pointer, kept inside
// `monitor`, the monitor under the pointer (screen coordinates, negative left of or above the
// primary). A source larger than the monitor ends flush with its right or bottom edge.
ScreenRect ComputeSourceRect(const LensState& state, int32_t pointerX, int32_t pointerY,
                             int32_t lensWidth, int32_t lensHeight, ScreenRect monitor);

// The magnification transform for the current zoom: zoom on the x and y diagonal, 1 last.
LensTransform BuildTransform(const LensState& state);
