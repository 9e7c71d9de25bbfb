// Shared set-up for the program's tests on the fake platform.
#include "tests/app/app_test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "app/app_state.h"
#include "pipeline/snapshot_png.h"
#include "platform/fake/fake_platform.h"

namespace {

// Puts the program's process-global state back to how a fresh start finds it.
void ResetProgramState() {
  Lens = LensState{};
  LensControl = nullptr;
  TextBox = nullptr;
  TextRecognizer = nullptr;
  CaptureChord = false;
  WriteSnapshot = WriteSnapshotPng;
}

// The directory of Debian's English recognition data, or empty.
std::filesystem::path InstalledTessdata() {
  for (const char* dir :
       {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata"}) {
    if (std::filesystem::exists(std::filesystem::path(dir) / "eng.traineddata")) return dir;
  }
  return {};
}

}  // namespace

void AppTest::SetUp() {
  previousDirectory_ = std::filesystem::current_path();
  char pattern[] = "/tmp/scrivlume-app-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  workDirectory_ = pattern;
  std::filesystem::current_path(workDirectory_);
  FakeReset();
  ResetProgramState();
}

void AppTest::TearDown() {
  std::filesystem::current_path(previousDirectory_);
  std::error_code ignored;
  std::filesystem::remove_all(workDirectory_, ignored);
  EXPECT_TRUE(FakeErrors().empty()) << FakeErrors().front();
}

bool AppTest::LinkTessdata() {
  const std::filesystem::path data = InstalledTessdata();
  if (data.empty()) return false;
  std::filesystem::create_directory_symlink(data, workDirectory_ / "tessdata");
  return true;
}

int AppTest::RunProgram(uint64_t at, const std::function<void()>& script, uint64_t closeAt) {
  FakeAt(at, script);
  FakeAt(closeAt, [] { FakeUserClose(MainWindow()); });
  return WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
}

// The main window, the lens control and the text box of the running program.
HWND MainWindow() { return FakeFindWindow("LoupewiseWindow"); }
HWND LensWindow() { return FakeFindWindow("Magnifier"); }
HWND EditWindow() { return FakeFindWindow("edit"); }

// Number of captures the program has made (each one sets the text box's text).
int Captures() { return static_cast<int>(FakeCallsOf("SetWindowTextA").size()); }
