// The console's Ctrl+C closes the window given to CloseWindowOnStopRequest, as its close button
// does, from the thread the system starts for the event; the process goes on, so the program's
// own shut-down can run. The close, log-off and shut-down events cannot be sent to oneself (the
// system ends the process after them), and Ctrl+Break not under Wine.
#include <windows.h>
// GoogleTest after windows.h.
#include <gtest/gtest.h>

#include "platform/stop_request.h"

namespace {

// WM_CLOSE messages the test window got.
int closes = 0;

// Counts WM_CLOSE instead of destroying the window.
LRESULT CALLBACK CountCloses(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    ++closes;
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Dispatches messages until the window has been asked to close, for up to 5 s.
void PumpUntilClosed() {
  for (int waited = 0; waited < 5000 && closes == 0; waited += 10) {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    if (closes == 0) Sleep(10);
  }
}

TEST(StopRequest, ConsoleCtrlCClosesTheWindowAndTheProcessGoesOn) {
  // A console of the test's own, which only this process shares (none is there under CTest).
  FreeConsole();
  ASSERT_TRUE(AllocConsole());
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = CountCloses;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "ScrivlumeStopRequestTest";
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  HWND window = CreateWindowExA(0, windowClass.lpszClassName, "stop", WS_OVERLAPPEDWINDOW, 0, 0,
                                200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  CloseWindowOnStopRequest(window);
  // NOTE: Wine 8 refuses to generate CTRL_BREAK_EVENT for the console's group (error 6,
  // ERROR_INVALID_HANDLE, measured), so only Ctrl+C is sent; twice, as the handler answers every
  // event, not only the first.
  for (int i = 0; i < 2; ++i) {
    closes = 0;
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
    PumpUntilClosed();
    EXPECT_EQ(closes, 1) << "Ctrl+C number " << i + 1;
  }
  DestroyWindow(window);
}

}  // namespace
