// Shared set-up for the program's tests on the fake platform.
#include "tests/app/app_test_support.h"

#include "app/app_state.h"
#include "platform/fake/fake_platform.h"

void AppTest::SetUp() {
  folder_.emplace(false);
  workDirectory_ = folder_->folder;
  StartAfresh();
}

void AppTest::StartAfresh() {
  FakeReset();
  // Every process-global of the program, as a fresh start finds it.
  App = AppState{};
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
