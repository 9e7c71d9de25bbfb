// Stop requests on the fake platform: the test asks, the window the program named is closed.
#include "platform/fake/fake_platform.h"
#include "platform/fake/fake_state.h"
#include "platform/stop_request.h"

void CloseWindowOnStopRequest(HWND window) {
  FakeLog("CloseWindowOnStopRequest(" + FakeWindowLabel(window) + ")");
  Fake().stopWindow = window;
}

bool FakeRequestStop() {
  HWND window = Fake().stopWindow;
  if (window == nullptr || FakeWindowOf(window) == nullptr) return false;
  FakePostImpl(window, WM_CLOSE, 0, 0);
  return true;
}
