// Stop requests on Windows: the console's control events, answered on the thread the system
// starts for them.
#include <windows.h>

#include "platform/stop_request.h"

namespace {

// How long the handler waits for the clean-up after a close, log-off or shut-down event.
// NOTE: the system ends the process once the handler returns, and at the latest about 5 s after
// the event (SPI_GETHUNGAPPTIMEOUT, WaitToKillAppTimeout); the clean-up needs far less unless a
// capture is running.
constexpr DWORD kCleanUpWaitMs = 4500;

// The window to close and the thread that runs its message loop.
struct StopRequestState {
  HWND window = nullptr;
  HANDLE loopThread = nullptr;
};

StopRequestState& State() {
  static StopRequestState state;
  return state;
}

// Closes the window on every console control event; for the events after which the system ends
// the process, waits until the message loop's thread has cleaned up and ended the process.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  const StopRequestState& state = State();
  if (state.window == nullptr || !PostMessageA(state.window, WM_CLOSE, 0, 0)) return FALSE;
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    WaitForSingleObject(state.loopThread, kCleanUpWaitMs);
  }
  return TRUE;
}

}  // namespace

void CloseWindowOnStopRequest(HWND window) {
  StopRequestState& state = State();
  state.window = window;
  if (state.loopThread == nullptr) {
    state.loopThread = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  }
}
