// Shared set-up for the program's tests on the fake platform.
#include "tests/app/app_test_support.h"

#include <cstring>

#include "app/app_state.h"
#include "pipeline/snapshot_png.h"
#include "platform/fake/fake_platform.h"

namespace {

// Puts every process-global of the program (app/app_state.h) back to how a fresh start finds it;
// of the text buffer, zeroes what the last capture wrote, so that the rest-is-zero rule holds.
void ResetProgramState() {
  LatestPhoto = Photograph{};
  StandbyPhoto = Photograph{};
  StandbyTried = false;
  StandbyGap = 0;
  std::memset(TextBuffer, 0, TextBufferUsed);
  TextBufferUsed = 0;
  LensZoom = LensState{};
  LensControl = nullptr;
  TextBox = nullptr;
  TextBoxFont = nullptr;
  TextRecognizer = nullptr;
  CaptureChord = false;
  ChordKeyWasDown = false;
  ChordPolledAt = LARGE_INTEGER{};
  PolledPressAwaited = false;
  LensPointerHidden = false;
  ChordPressed = false;
  ChordPressesIgnored = false;
  std::memset(WorkingFolder, 0, sizeof WorkingFolder);
  std::memset(ProgramFolder, 0, sizeof ProgramFolder);
  CapturePngWriter = WriteSnapshotPng;
}

}  // namespace

void AppTest::SetUp() {
  folder_.emplace(false);
  workDirectory_ = folder_->folder;
  StartAfresh();
}

void AppTest::StartAfresh() {
  FakeReset();
  ResetProgramState();
}

void AppTest::TearDown() {
  folder_.reset();
  EXPECT_TRUE(FakeErrors().empty()) << FakeErrors().front();
}

bool AppTest::LinkTessdata() { return LinkEnglishData(workDirectory_); }

int AppTest::RunProgram(uint64_t at, const std::function<void()>& script, uint64_t closeAt) {
  FakeAt(at, script);
  FakeAt(closeAt, [] { FakeUserClose(MainWindow()); });
  return WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
}

HWND MainWindow() { return FakeFindWindow("LoupewiseWindow"); }
HWND LensWindow() { return FakeFindWindow("Magnifier"); }
HWND EditWindow() { return FakeFindWindow("edit"); }

int Captures() { return static_cast<int>(FakeCallsOf("SetWindowTextA").size()); }
