// Shared set-up for the program's tests on the fake platform.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/seam.h"
#include "tests/support/work_folder.h"

// Runs each test in a fresh temporary working folder (out.png and cropped.bmp land there), on a
// freshly reset fake platform and program state.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Resets the fake platform and the program's state, for a test that runs the program again.
  void StartAfresh();
  // Links `tessdata` in the working folder to the installed English data; false if there is none.
  bool LinkTessdata();
  // Runs WinMain on the fake, with `script` scheduled at virtual time `at`, closing the main
  // window at virtual time `closeAt`. Returns WinMain's result.
  int RunProgram(uint64_t at, const std::function<void()>& script, uint64_t closeAt);

  std::optional<ScopedWorkingFolder> folder_;
  std::filesystem::path workDirectory_;
};

// The main window, the lens control and the text box of the running program.
HWND MainWindow();
HWND LensWindow();
HWND EditWindow();
// Number of captures the program has made (each one sets the text box's text).
int Captures();

// A line of text to draw: where its baseline starts, and what it says.
struct TextLine {
  double x;
  double y;
  const char* text;
};

// A `width` x `height` image of black `lines` in DejaVu Sans at `size` px on white, top-down
// 0x00RRGGBB values.
std::vector<uint32_t> TextImage(int width, int height, double size,
                                const std::vector<TextLine>& lines);
