// Shared pieces of the seam's contract tests: a fixture that starts the recorder
// (tests/platform/recorder.h) and cleans up its windows; the message pump runs on the driver's
// clock.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/seam.h"
#include "tests/platform/driver.h"
#include "tests/platform/recorder.h"
#include "tests/platform/seam_pump.h"

// Base fixture: prepares the driver, starts the recorder, destroys windows made with
// MakeTopLevel/MakeChild at the end.
class ContractTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A recorder top-level window with a unique caption; outer = client size without a frame.
  HWND MakeTopLevel(int x, int y, int width, int height, DWORD exStyle = 0);
  // A child of `parent` of the given class.
  HWND MakeChild(HWND parent, const char* className, const char* text, DWORD style, int x, int y,
                 int width, int height, DWORD exStyle = 0);
  // The caption MakeTopLevel gave `window`.
  std::string CaptionOf(HWND window) const;

  std::vector<std::pair<HWND, std::string>> topLevels_;
};

// The monitors the test display has, in screen coordinates, primary first: from
// SCRIVLUME_MONITORS ("WxH+X+Y,WxH-X+Y", as scripts/with-two-monitors sets it), or the one
// 1920x1080 monitor of the test Xvfb.
std::vector<RECT> ExpectedMonitors();
