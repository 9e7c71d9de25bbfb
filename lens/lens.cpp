// Zoom stepping and the lens source rectangle.
#include "lens/lens.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The fewest source pixels that, magnified by `zoom`, cover `size` lens pixels: size / zoom
// rounded up, since a lens pixel the magnified source falls short of stays black. Saturates where
// the quotient leaves the 32-bit range; no lens (or a quotient that is not positive) spans nothing.
int32_t SourceSpan(int32_t size, float zoom) {
  const float quotient = static_cast<float>(size) / zoom;
  if (!(quotient > 0.0F)) return 0;
  if (quotient >= static_cast<float>(kMaxSourceSpan)) return kMaxSourceSpan;
  auto span = static_cast<int32_t>(std::ceil(quotient));
  // The float quotient may have rounded down past a whole number: the magnified span must still
  // reach the lens's far edge.
  if (static_cast<double>(span) * zoom < static_cast<double>(size) && span < kMaxSourceSpan) {
    ++span;
  }
  return span;
}

// Narrows a 64-bit result back to 32 bits, saturating rather than wrapping.
int32_t Saturate(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Places a span of `span` pixels centred on `pointer`, then clamps it into [first, end); the upper
// clamp comes last, so a span wider than the monitor ends flush with its far edge.
void PlaceSpan(int32_t pointer, int32_t span, int32_t first, int32_t end, int32_t* low,
               int32_t* high) {
  int64_t start = static_cast<int64_t>(pointer) - span / 2;
  if (start < first) start = first;
  if (start > static_cast<int64_t>(end) - span) start = static_cast<int64_t>(end) - span;
  *low = Saturate(start);
  *high = Saturate(start + span);
}

}  // namespace

float ZoomCeiling(int32_t lensWidth, int32_t lensHeight) {
  const int32_t side = std::min(lensWidth, lensHeight);
  if (side >= static_cast<int32_t>(kMaxZoom)) return kMaxZoom;
  return std::max(kMinZoom, static_cast<float>(side));
}

// NOTE: the steps stay single-precision sums, as they always were, so the zooms between the floor
// and the ceiling come out bit for bit as before (a count of tenths divided by ten gives other
// floats: 2.4000001 where four notches up from 2.0 give 2.3999996, and a 300-pixel lens then
// shows 125 source rows instead of 126). Only the ends are pinned to exact values.
void ApplyWheelZoom(LensState& state, int16_t delta, float ceiling) {
  // Touchpads and free-spinning wheels send fractions of a notch (8, 15, 40, ...); a reversal
  // drops what was gathered the other way, so turning back acts from the first full notch.
  if ((delta > 0 && state.wheelRemainder < 0) || (delta < 0 && state.wheelRemainder > 0)) {
    state.wheelRemainder = 0;
  }
  state.wheelRemainder += delta;
  while (state.wheelRemainder >= kWheelNotch) {
    state.wheelRemainder -= kWheelNotch;
    if (state.zoom < ceiling) state.zoom = std::min(state.zoom + kZoomStep, ceiling);
  }
  while (state.wheelRemainder <= -kWheelNotch) {
    state.wheelRemainder += kWheelNotch;
    state.zoom = std::max(state.zoom - kZoomStep, kMinZoom);
  }
}

ScreenRect ComputeSourceRect(const LensState& state, int32_t pointerX, int32_t pointerY,
                             int32_t lensWidth, int32_t lensHeight, ScreenRect monitor) {
  const int32_t w = SourceSpan(lensWidth, state.zoom);
  const int32_t h = SourceSpan(lensHeight, state.zoom);
  ScreenRect rect{};
  PlaceSpan(pointerX, w, monitor.left, monitor.right, &rect.left, &rect.right);
  PlaceSpan(pointerY, h, monitor.top, monitor.bottom, &rect.top, &rect.bottom);
  return rect;
}

LensTransform BuildTransform(const LensState& state) {
  LensTransform transform{};
  transform.v[0][0] = state.zoom;
  transform.v[1][1] = state.zoom;
  transform.v[2][2] = 1.0F;
  return transform;
}
