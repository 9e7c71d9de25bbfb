// Zoom stepping, the source rectangle and the transform.
#include "lens/lens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

struct WheelCase {
  const char* name;
  float start;
  std::vector<int16_t> deltas;
  float expected;
};

TEST(ApplyWheelZoom, NotchesStepOnceEachAndTheFloorHolds) {
  const WheelCase cases[] = {
      {"notch forward from start", 2.0F, {120}, 2.1F},
      {"notch back from start", 2.0F, {-120}, 1.9F},
      {"119 does nothing", 2.0F, {119}, 2.0F},
      {"-119 does nothing", 2.0F, {-119}, 2.0F},
      {"floor from 0.1", 0.1F, {-120}, 0.1F},
      {"floor below 0.1", 0.05F, {-120}, 0.1F},
  };
  for (const WheelCase& c : cases) {
    LensState state{c.start};
    for (int16_t delta : c.deltas) ApplyWheelZoom(state, delta);
    EXPECT_EQ(state.zoom, c.expected) << c.name;
  }
}

struct FractionCase {
  const char* name;
  std::vector<int16_t> deltas;
  std::vector<int> notches;  // the whole notches the deltas must amount to, in order
};

// Small deltas add up to notches in one direction; a reversal starts afresh; a large delta is as
// many notches as it holds. The zoom must end exactly where those notches take it.
TEST(ApplyWheelZoom, SmallDeltasAddUpInOneDirection) {
  const FractionCase cases[] = {
      {"40, 40, 40 is one notch", {40, 40, 40}, {+1}},
      {"fifteen 8s are one notch", std::vector<int16_t>(15, 8), {+1}},
      {"fourteen 8s are none yet", std::vector<int16_t>(14, 8), {}},
      {"-40 three times is one back", {-40, -40, -40}, {-1}},
      {"-120 then +40 is the notch back alone", {-120, 40}, {-1}},
      {"a reversal drops what was gathered", {100, -40, 100}, {}},
      {"60s up then down", {60, 60, 60, -60, -60}, {+1, -1}},
      {"the rest carries over", {200, 40}, {+1, +1}},
      {"240 is two notches", {240}, {+1, +1}},
      {"-360 is three back", {-360}, {-1, -1, -1}},
  };
  for (const FractionCase& c : cases) {
    LensState state{};
    for (int16_t delta : c.deltas) ApplyWheelZoom(state, delta);
    LensState expected{};
    for (int notch : c.notches) ApplyWheelZoom(expected, static_cast<int16_t>(notch * 120));
    EXPECT_EQ(state.zoom, expected.zoom) << c.name;
  }
}

TEST(ApplyWheelZoom, SinglePrecisionDriftIsKept) {
  LensState down{};
  for (int i = 0; i < 10; ++i) ApplyWheelZoom(down, -120);
  EXPECT_LT(down.zoom, 1.0F);
  EXPECT_GT(down.zoom, 0.999F);

  // Five steps up from 0.1 and six back leave a tiny positive zoom that the floor does not catch.
  LensState tiny{0.1F};
  for (int i = 0; i < 5; ++i) ApplyWheelZoom(tiny, 120);
  for (int i = 0; i < 6; ++i) ApplyWheelZoom(tiny, -120);
  EXPECT_GT(tiny.zoom, 0.0F);
  EXPECT_LT(tiny.zoom, 1e-7F);
}

struct RectCase {
  const char* name;
  float zoom;
  int32_t pointerX, pointerY, lensWidth, lensHeight, screenWidth, screenHeight;
  ScreenRect expected;
};

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(ComputeSourceRect, CentresOnPointerAndClampsIntoScreen) {
  const RectCase cases[] = {
      {"top-left corner", 2.0F, 10, 10, 800, 600, 1920, 1080, {0, 0, 400, 300}},
      {"bottom-right corner", 2.0F, 1919, 1079, 800, 600, 1920, 1080, {1520, 780, 1920, 1080}},
      {"odd lens truncates", 2.0F, 500, 500, 801, 601, 1920, 1080, {300, 350, 700, 650}},
      {"wider than screen, pointer left",
       0.5F,
       0,
       0,
       2000,
       1200,
       1920,
       1080,
       {-2080, -1320, 1920, 1080}},
      {"wider than screen, pointer right",
       0.5F,
       1919,
       1079,
       2000,
       1200,
       1920,
       1080,
       {-2080, -1320, 1920, 1080}},
      {"minimized lens", 2.0F, 700, 400, 0, 0, 1920, 1080, {700, 400, 700, 400}},
      {"minimized lens off screen", 2.0F, 5000, -30, 0, 0, 1920, 1080, {1920, 0, 1920, 0}},
      {"zoom 1", 1.0F, 960, 540, 960, 270, 1920, 1080, {480, 405, 1440, 675}},
      {"huge zoom gives empty source", 1e9F, 960, 540, 960, 270, 1920, 1080, {960, 540, 960, 540}},
      {"pointer at the 32-bit minimum", 2.0F, kMin, kMin, 960, 270, 1920, 1080, {0, 0, 480, 135}},
      {"pointer at the 32-bit maximum",
       2.0F,
       kMax,
       kMax,
       960,
       270,
       1920,
       1080,
       {1440, 945, 1920, 1080}},
  };
  for (const RectCase& c : cases) {
    const ScreenRect r = ComputeSourceRect(LensState{c.zoom}, c.pointerX, c.pointerY, c.lensWidth,
                                           c.lensHeight, c.screenWidth, c.screenHeight);
    EXPECT_EQ(r.left, c.expected.left) << c.name;
    EXPECT_EQ(r.top, c.expected.top) << c.name;
    EXPECT_EQ(r.right, c.expected.right) << c.name;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
  }
}

// A zoom tiny enough that lens size / zoom leaves the 32-bit range: the span saturates, the
// rectangle keeps its exact size and ends at the screen's far edge (the UBSan build checks that
// no conversion or sum overflows on the way).
TEST(ComputeSourceRect, TinyZoomSaturatesInsteadOfOverflowing) {
  LensState tiny{0.1F};
  for (int i = 0; i < 5; ++i) ApplyWheelZoom(tiny, 120);
  for (int i = 0; i < 6; ++i) ApplyWheelZoom(tiny, -120);
  const float zooms[] = {tiny.zoom, 1e-30F, std::numeric_limits<float>::denorm_min()};
  for (float zoom : zooms) {
    const ScreenRect r = ComputeSourceRect(LensState{zoom}, 100, 100, 960, 270, 1920, 1080);
    EXPECT_EQ(r.right, 1920) << zoom;
    EXPECT_EQ(r.bottom, 1080) << zoom;
    EXPECT_EQ(r.right - r.left, kMaxSourceSpan) << zoom;
    EXPECT_EQ(r.bottom - r.top, kMaxSourceSpan) << zoom;
  }
  // The smallest lens that already overflows with the tiny zoom stays well defined too.
  const ScreenRect small = ComputeSourceRect(tiny, kMax, kMin, 32, 32, kMax, kMax);
  EXPECT_EQ(small.right - small.left, kMaxSourceSpan);
  EXPECT_EQ(small.right, kMax);
}

TEST(BuildTransform, PutsZoomOnTheDiagonal) {
  const LensTransform t = BuildTransform(LensState{2.5F});
  const float expected[3][3] = {{2.5F, 0, 0}, {0, 2.5F, 0}, {0, 0, 1.0F}};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) EXPECT_EQ(t.v[row][col], expected[row][col]);
  }
}

TEST(LensState, StartsAtTwo) { EXPECT_EQ(LensState{}.zoom, 2.0F); }

}  // namespace
