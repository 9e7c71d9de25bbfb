// Shared pieces of the seam's contract tests: a window procedure that records what it is sent,
// a fixture that cleans up its windows; the message pump runs on the driver's clock.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/seam.h"
#include "tests/platform/driver.h"
#include "tests/platform/seam_pump.h"

// One message as the recording window procedure saw it.
struct Seen {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  int createCx = 0;  // from the CREATESTRUCTA of WM_CREATE
  int createCy = 0;
  std::string createName;
  RECT clientDuringSize{-1, -1, -1, -1};  // GetClientRect while WM_SIZE was being handled
  // What GetRawInputData gave while WM_INPUT was being handled (its result, the event).
  UINT rawResult = 0;
  RAWINPUT raw{};
};

// The recording window class name.
inline constexpr const char* kRecorderClass = "ContractRecorder";

// Everything the recorder has seen since the fixture started.
std::vector<Seen>& SeenMessages();
// The messages of one kind sent to one window, in order.
std::vector<Seen> SeenOf(HWND window, UINT message);
// What the recorder's WM_CREATE returns (0 by default; -1 to refuse creation).
void SetCreateResult(LRESULT result);

// Base fixture: prepares the driver, registers the recorder class, destroys windows made with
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
