// The wheel around the zoom's floor: the lens is only ever asked for a factor it can show, and
// the source rectangle is always sized for the factor the lens has, on the fake platform.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "tests/app/app_test_support.h"

namespace {

using ZoomFloorTest = AppTest;

struct WheelCase {
  const char* name;
  std::vector<int> notches;  // turned one after another, a tick or more apart
  float zoom;                // the lens's factor afterwards
};

// The factors the program asked the lens for, in order.
std::vector<float> AskedFactors() {
  std::vector<float> factors;
  for (const std::string& call : FakeCallsOf("MagSetWindowTransform")) {
    float x = 0.0F;
    float y = 0.0F;
    if (std::sscanf(call.c_str(), "MagSetWindowTransform(Magnifier,{%g,0,0;0,%g", &x, &y) == 2) {
      factors.push_back(x < y ? x : y);
    }
  }
  return factors;
}

// From the starting 2.0: the floor is exactly 1.0 however far the wheel turns (ten notches down
// already lie just below it in single precision), and the way back up steps a tenth a notch.
TEST_F(ZoomFloorTest, WheelNeverTakesTheLensBelowOneAndTheSourceFitsTheFactorShown) {
  const std::vector<WheelCase> cases = {
      {"nine down", {-9}, 1.1F},
      {"ten down", {-10}, 1.0F},
      {"ten down one at a time", {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 1.0F},
      {"eleven down", {-11}, 1.0F},
      {"fifteen down", {-15}, 1.0F},
      {"a hundred and twenty down", {-120}, 1.0F},
      {"fifteen down, three up", {-15, 3}, 1.3F},
      {"five up, ten down", {5, -10}, 1.5F},
      {"fifteen down, one up, two down", {-15, 1, -2}, 1.0F},
  };
  for (const WheelCase& c : cases) {
    StartAfresh();
    std::vector<float> asked;
    float shown = 0.0F;
    RECT source{};
    RunProgram(
        100,
        [&] {
          for (std::size_t i = 0; i < c.notches.size(); ++i) {
            const int notches = c.notches[i];
            FakeAt(FakeNow() + 40 * i, [notches] { FakeWheel(notches); });
          }
          FakeAt(FakeNow() + 40 * c.notches.size() + 40, [&] {
            asked = AskedFactors();
            shown = FakeMagTransform(LensWindow())->v[0][0];
            source = *FakeMagSource(LensWindow());
          });
        },
        100 + 40 * c.notches.size() + 100);
    ASSERT_FALSE(asked.empty()) << c.name;
    for (const float factor : asked) EXPECT_GE(factor, 1.0F) << c.name;
    EXPECT_NEAR(shown, c.zoom, 1e-5) << c.name;
    EXPECT_GE(shown, 1.0F) << c.name;
    // The lens (960 x 270 client) shows the source at the factor it has: they fit to a pixel.
    EXPECT_NEAR((source.right - source.left) * shown, 960.0F, shown + 0.5F) << c.name;
    EXPECT_NEAR((source.bottom - source.top) * shown, 270.0F, shown + 0.5F) << c.name;
  }
}

}  // namespace
