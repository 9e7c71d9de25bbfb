// The fixture of the end-to-end cases: the program under test (either platform's), a private
// working folder whose file writes are counted, and the waits every case uses.
#pragma once

// NOTE: GoogleTest comes before the X headers, whose macros (None, Bool) break it otherwise.
#include <gtest/gtest.h>
// The X headers after it.
#include <X11/Xlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/program_under_test.h"
#include "tests/support/child_process.h"

// One pixel's red, green and blue.
struct Rgb {
  int r;
  int g;
  int b;
};

// Dark enough to be ink.
inline bool Dark(Rgb p) { return p.r + p.g + p.b < 200; }

// The screen's pixels in a rectangle, read from X at construction.
class ScreenGrab {
 public:
  ScreenGrab(Display* display, const ScreenBox& box);
  ~ScreenGrab();
  ScreenGrab(const ScreenGrab&) = delete;
  ScreenGrab& operator=(const ScreenGrab&) = delete;
  bool Valid() const { return image_ != nullptr; }
  // The pixel at (x, y) from the rectangle's corner.
  Rgb At(int x, int y) const;
  // The same pixel as 0xRRGGBB.
  uint32_t Pixel(int x, int y) const;

 private:
  XImage* image_;
};

// An image file the program wrote, read whole.
struct ImageFile {
  std::vector<uint32_t> pixels;  // 0xRRGGBB, top-down
  int width = 0;
  int height = 0;
  // Whether the file was there and an image.
  bool Valid() const { return width > 0; }
  Rgb At(int x, int y) const;
};

// Reads the image file at `path`; not Valid() when it is missing or not an image.
ImageFile ReadImageFile(const std::filesystem::path& path);

// How a cut-out compares with the photograph's rectangle of its size at (left, top).
struct CutOutCheck {
  int differing;  // pixels not the same in both
  int dark;       // dark pixels in the cut-out
};
CutOutCheck CompareCutOut(const ImageFile& cutOut, const ImageFile& photograph, int left, int top);

// The two-monitor rig's monitors (scripts/with-two-monitors sets SCRIVLUME_MONITORS) in
// root-window pixels, primary first; empty on a one-monitor display.
std::vector<ScreenBox> RootMonitors();
// Where the primary monitor's corner, screen pixel (0, 0), lies on the root window.
ScreenPoint PrimaryCornerOnRoot();

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program in the working folder, with or without recognition data.
  void StartProgram(bool withTessdata = true);
  // Everything the program printed on its standard error stream so far.
  std::string Stderr() const;
  // Waits until out.png has been written `count` times in all; false on timeout.
  bool WaitForCaptures(int count, int timeoutMs = 30000);
  // Waits until the text box holds a text that is neither empty nor `previous`; returns the last
  // text read then, which is `previous` or empty for a box that did not change (an empty
  // reading is looked at again: the program may still be busy with a capture).
  std::string WaitForText(const std::string& previous, int timeoutMs = 30000);
  // Waits until two grabs of the lens 100 ms apart agree: a freshly started page and the lens
  // following the pointer take several frames to settle on a busy machine (under the sanitizers
  // a fixed 300 ms was seen to be too short).
  void WaitForSteadyLens();
  // The pointer over the text page at (pageX, pageY) where its lines are read.
  ScreenPoint OnTextPage(int pageX = kPageX, int pageY = kPageY) const;
  // Points at `where` and presses the chord there.
  void ChordAt(ScreenPoint where);
  // Asks the window to close and waits for the program to end; its exit status.
  std::optional<int> CloseAndWait(int timeoutMs = 10000);
  // The lens's rectangle, asserted readable.
  ScreenBox LensBox();
  // Started without usable recognition data, the program says so on stderr and in the box, and
  // keeps saying so after a capture, which still writes the screen (in program_test.cpp).
  void ExpectTheMissingDataNoticeBeforeAndAfterACapture();

  ProgramUnderTest& program() { return *program_; }
  Display* display() const { return program_->XDisplay(); }

  std::unique_ptr<ProgramUnderTest> program_;
  std::filesystem::path work_;
  std::unique_ptr<FileWrites> writes_;
};
