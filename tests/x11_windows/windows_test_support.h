// Helpers for the X11 windowing-layer tests: top-level windows of the seam tests' recording class
// (tests/platform/recorder.h), the tests' message pump, and pixel reads from the test's private
// Xvfb.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/seam.h"
#include "tests/platform/recorder.h"
#include "tests/platform/seam_pump.h"

// Creates a top-level window of the recording class (not yet shown).
HWND MakeFrame(int x, int y, int width, int height, DWORD exStyle = 0,
               const char* caption = "windows test");

// The screen pixel at (x, y) as 0xRRGGBB, read from the X server.
uint32_t ScreenRgb(int x, int y);

// The rectangle (x, y, width, height) of the screen as 0xRRGGBB values, row by row.
std::vector<uint32_t> ScreenBlock(int x, int y, int width, int height);

// Base fixture: a display, the recorder started, every window of ours destroyed afterwards.
class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};
