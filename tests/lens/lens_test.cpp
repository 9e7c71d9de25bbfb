// Zoom stepping, the source rectangle and the transform.
#include "lens/lens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// Today's zoom after `notches` whole notches from `start`, as single-precision sums, with no
// floor or ceiling: what every zoom between the two ends must still be, bit for bit.
float SummedZoom(float start, int notches) {
  float zoom = start;
  for (int i = 0; i < notches; ++i) zoom = zoom + kZoomStep;
  for (int i = 0; i > notches; --i) zoom = zoom - kZoomStep;
  return zoom;
}

struct WheelCase {
  const char* name;
  float start;
  std::vector<int> notches;  // in order; each is that many notches of 120, sent one by one
  float ceiling;
  float expected;
};

// The floor is exactly 1.0 (the magnification control refuses anything below), the ceiling
// exactly what it is given; between them every notch is the single-precision step it always was.
TEST(ApplyWheelZoom, NotchesStepBetweenAnExactFloorAndCeiling) {
  const WheelCase cases[] = {
      {"notch forward from start", 2.0F, {1}, kMaxZoom, 2.1F},
      {"notch back from start", 2.0F, {-1}, kMaxZoom, 1.9F},
      {"nine back stay above the floor", 2.0F, {-9}, kMaxZoom, SummedZoom(2.0F, -9)},
      {"ten back land on 1.0, not just below", 2.0F, {-10}, kMaxZoom, 1.0F},
      {"fifteen back stay at 1.0", 2.0F, {-15}, kMaxZoom, 1.0F},
      {"down to the floor and back up", 2.0F, {-15, 3}, kMaxZoom, SummedZoom(1.0F, 3)},
      {"from the floor one back", 1.0F, {-1}, kMaxZoom, 1.0F},
      {"a step just above the floor", 1.05F, {-1}, kMaxZoom, 1.0F},
      {"120 up", 2.0F, {120}, kMaxZoom, SummedZoom(2.0F, 120)},
      {"120 up and 120 back", 2.0F, {120, -120}, kMaxZoom, SummedZoom(SummedZoom(2.0F, 120), -120)},
      {"300 up reach 32 exactly", 2.0F, {300}, kMaxZoom, 32.0F},
      {"20000 up stay at 32", 2.0F, {20000}, kMaxZoom, 32.0F},
      {"from the ceiling one back", 2.0F, {20000, -1}, kMaxZoom, 32.0F - kZoomStep},
      {"a small lens's ceiling", 2.0F, {100}, 9.0F, 9.0F},
      {"above a ceiling that shrank, up does nothing", 20.0F, {1}, 9.0F, 20.0F},
      {"above a ceiling that shrank, down steps", 20.0F, {-1}, 9.0F, 20.0F - kZoomStep},
  };
  for (const WheelCase& c : cases) {
    LensState state{c.start};
    for (int notches : c.notches) {
      const int16_t delta = notches > 0 ? kWheelNotch : -kWheelNotch;
      for (int i = 0; i < std::abs(notches); ++i) ApplyWheelZoom(state, delta, c.ceiling);
    }
    EXPECT_EQ(state.zoom, c.expected) << c.name;
    EXPECT_GE(state.zoom, kMinZoom) << c.name;
  }
}

TEST(ZoomCeiling, ThirtyTwoOrTheLenssSmallerSideNeverBelowTheFloor) {
  struct Case {
    int32_t width, height;
    float ceiling;
  } const cases[] = {
      {960, 540, 32.0F}, {32, 32, 32.0F}, {31, 400, 31.0F}, {400, 12, 12.0F},
      {1, 1, 1.0F},      {0, 0, 1.0F},    {-5, 40, 1.0F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoomCeiling(c.width, c.height), c.ceiling) << c.width << " x " << c.height;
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
    for (int16_t delta : c.deltas) ApplyWheelZoom(state, delta, kMaxZoom);
    LensState expected{};
    for (int notch : c.notches) {
      ApplyWheelZoom(expected, static_cast<int16_t>(notch * 120), kMaxZoom);
    }
    EXPECT_EQ(state.zoom, expected.zoom) << c.name;
  }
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
      {"odd lens rounds up", 2.0F, 500, 500, 801, 601, 1920, 1080, {300, 350, 701, 651}},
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
      {"huge zoom gives one pixel", 1e9F, 960, 540, 960, 270, 1920, 1080, {960, 540, 961, 541}},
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
    const ScreenRect r =
        ComputeSourceRect(LensState{c.zoom}, c.pointerX, c.pointerY, c.lensWidth, c.lensHeight,
                          ScreenRect{0, 0, c.screenWidth, c.screenHeight});
    EXPECT_EQ(r.left, c.expected.left) << c.name;
    EXPECT_EQ(r.top, c.expected.top) << c.name;
    EXPECT_EQ(r.right, c.expected.right) << c.name;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
  }
}

// A zoom tiny enough that lens size / zoom leaves the 32-bit range (the wheel no longer goes
// below 1.0, but the arithmetic stays defined for any zoom): the span saturates, the rectangle
// keeps its exact size and ends at the screen's far edge (the UBSan build checks that no
// conversion or sum overflows on the way).
TEST(ComputeSourceRect, TinyZoomSaturatesInsteadOfOverflowing) {
  const LensState tiny{1.5e-8F};
  const float zooms[] = {tiny.zoom, 1e-30F, std::numeric_limits<float>::denorm_min()};
  for (float zoom : zooms) {
    const ScreenRect r =
        ComputeSourceRect(LensState{zoom}, 100, 100, 960, 270, ScreenRect{0, 0, 1920, 1080});
    EXPECT_EQ(r.right, 1920) << zoom;
    EXPECT_EQ(r.bottom, 1080) << zoom;
    EXPECT_EQ(r.right - r.left, kMaxSourceSpan) << zoom;
    EXPECT_EQ(r.bottom - r.top, kMaxSourceSpan) << zoom;
  }
  // The smallest lens that already overflows with the tiny zoom stays well defined too.
  const ScreenRect small =
      ComputeSourceRect(tiny, kMax, kMin, 32, 32, ScreenRect{0, 0, kMax, kMax});
  EXPECT_EQ(small.right - small.left, kMaxSourceSpan);
  EXPECT_EQ(small.right, kMax);
}

// At every zoom the wheel reaches, on even and odd lenses, the source magnified by the zoom covers
// the lens to its right and bottom edges (a lens pixel past the magnified source shows black), and
// by less than one source pixel more (the source is no wider than needed).
TEST(ComputeSourceRect, MagnifiedSourceFillsTheLensAtEveryZoom) {
  std::vector<float> zooms;
  LensState lens{kMinZoom};
  while (lens.zoom < kMaxZoom) {
    zooms.push_back(lens.zoom);
    ApplyWheelZoom(lens, kWheelNotch, kMaxZoom);
  }
  zooms.push_back(kMaxZoom);
  const std::pair<int32_t, int32_t> sizes[] = {{958, 271}, {959, 270},   {960, 540},
                                               {33, 37},   {1919, 1079}, {32, 32}};
  for (const float zoom : zooms) {
    for (const auto& [width, height] : sizes) {
      const ScreenRect r = ComputeSourceRect(LensState{zoom}, 1000, 500, width, height,
                                             ScreenRect{0, 0, 3840, 2160});
      const double shownWidth = static_cast<double>(r.right - r.left) * zoom;
      const double shownHeight = static_cast<double>(r.bottom - r.top) * zoom;
      EXPECT_GE(shownWidth, width) << zoom << " on " << width << " x " << height;
      EXPECT_GE(shownHeight, height) << zoom << " on " << width << " x " << height;
      EXPECT_LT(shownWidth - zoom, width) << zoom << " on " << width << " x " << height;
      EXPECT_LT(shownHeight - zoom, height) << zoom << " on " << width << " x " << height;
    }
  }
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

// Monitor layouts as desktops have them: the primary at (0, 0) and a second monitor beside,
// left of (negative x) or above it (negative y), of another size.
struct Layout {
  const char* name;
  std::vector<ScreenRect> monitors;
};

// The monitor that holds (x, y), as the platform's monitor lookup answers it.
ScreenRect MonitorAt(const Layout& layout, int32_t x, int32_t y) {
  for (const ScreenRect& m : layout.monitors) {
    if (x >= m.left && x < m.right && y >= m.top && y < m.bottom) return m;
  }
  ADD_FAILURE() << layout.name << ": no monitor at " << x << "," << y;
  return layout.monitors.front();
}

// Pointer positions on `m`: the middle, the middle of each edge and each corner.
std::vector<std::pair<int32_t, int32_t>> PointsOn(const ScreenRect& m) {
  const int32_t midX = m.left + (m.right - m.left) / 2;
  const int32_t midY = m.top + (m.bottom - m.top) / 2;
  const int32_t lastX = m.right - 1;
  const int32_t lastY = m.bottom - 1;
  return {{midX, midY},    {m.left, midY}, {lastX, midY},   {midX, m.top}, {midX, lastY},
          {m.left, m.top}, {lastX, m.top}, {m.left, lastY}, {lastX, lastY}};
}

// Wherever the pointer is, on whichever monitor, the source keeps the lens's size, stays inside
// the pointer's monitor (never reaching onto its neighbour or off the desktop) and holds the
// pointer, centred on it unless an edge is near.
TEST(ComputeSourceRect, StaysInsideThePointersMonitorInEveryLayout) {
  const ScreenRect primary{0, 0, 1920, 1080};
  const Layout layouts[] = {
      {"side by side", {primary, {1920, 0, 3200, 1024}}},
      {"left of the primary", {primary, {-1280, 0, 0, 1024}}},
      {"above the primary", {primary, {0, -1200, 1600, 0}}},
      {"larger one right, lower", {{0, 0, 1600, 1200}, {1600, 300, 4160, 1740}}},
      {"smaller one left, higher", {{0, 0, 2560, 1440}, {-1024, -200, 0, 568}}},
  };
  const LensState lens{2.0F};
  const int32_t lensWidth = 944;  // source 472 x 125
  const int32_t lensHeight = 250;
  for (const Layout& layout : layouts) {
    std::vector<std::pair<int32_t, int32_t>> points;
    for (const ScreenRect& m : layout.monitors) {
      const auto on = PointsOn(m);
      points.insert(points.end(), on.begin(), on.end());
    }
    // The seam: the last pixel of the primary and the first of its neighbour, on both axes.
    const ScreenRect& second = layout.monitors[1];
    if (second.left >= layout.monitors[0].right) {
      points.push_back({second.left - 1, second.top + 10});
      points.push_back({second.left, second.top + 10});
    } else if (second.right <= layout.monitors[0].left) {
      points.push_back({second.right - 1, std::max(second.top, 0) + 10});
      points.push_back({second.right, std::max(second.top, 0) + 10});
    } else {
      points.push_back({second.left + 10, second.bottom - 1});
      points.push_back({second.left + 10, second.bottom});
    }
    for (const auto& [x, y] : points) {
      const ScreenRect monitor = MonitorAt(layout, x, y);
      const ScreenRect r = ComputeSourceRect(lens, x, y, lensWidth, lensHeight, monitor);
      const std::string where =
          std::string(layout.name) + " at " + std::to_string(x) + "," + std::to_string(y);
      EXPECT_EQ(r.right - r.left, 472) << where;
      EXPECT_EQ(r.bottom - r.top, 125) << where;
      EXPECT_GE(r.left, monitor.left) << where;
      EXPECT_GE(r.top, monitor.top) << where;
      EXPECT_LE(r.right, monitor.right) << where;
      EXPECT_LE(r.bottom, monitor.bottom) << where;
      EXPECT_TRUE(x >= r.left && x < r.right && y >= r.top && y < r.bottom) << where;
      if (x - 236 >= monitor.left && x + 236 <= monitor.right) {
        EXPECT_EQ(r.left, x - 236) << where;
      }
      if (y - 62 >= monitor.top && y + 63 <= monitor.bottom) {
        EXPECT_EQ(r.top, y - 62) << where;
      }
    }
  }
}

// The cases a primary-only clamp got wrong: the lens showed the primary's edge strip instead.
TEST(ComputeSourceRect, MonitorsLeftOfAndAboveThePrimaryUseNegativeCoordinates) {
  const LensState lens{2.0F};
  const ScreenRect left =
      ComputeSourceRect(lens, -800, 300, 944, 250, ScreenRect{-1280, 0, 0, 1024});
  EXPECT_EQ(left.left, -1036);
  EXPECT_EQ(left.top, 238);
  EXPECT_EQ(left.right, -564);
  EXPECT_EQ(left.bottom, 363);
  const ScreenRect above =
      ComputeSourceRect(lens, 960, -400, 944, 250, ScreenRect{0, -1200, 1920, 0});
  EXPECT_EQ(above.left, 724);
  EXPECT_EQ(above.top, -462);
  EXPECT_EQ(above.right, 1196);
  EXPECT_EQ(above.bottom, -337);
  // At the far left edge of a monitor left of the primary the clamp is to its own edge.
  const ScreenRect edge =
      ComputeSourceRect(lens, -1280, 0, 944, 250, ScreenRect{-1280, 0, 0, 1024});
  EXPECT_EQ(edge.left, -1280);
  EXPECT_EQ(edge.top, 0);
}
