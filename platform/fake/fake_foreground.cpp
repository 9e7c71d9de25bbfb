// The foreground in the fake platform: the foreground thread's menu state, as another program
// sets it, and the window brought forward.
#include "platform/fake/fake_state.h"

// Reports the foreground thread (thread 0) with the flags the test set; refuses a wrong size
// and any other thread, which the fake does not have.
BOOL WINAPI GetGUIThreadInfo(DWORD threadId, PGUITHREADINFO info) {
  FakeLog(FakeFmt("GetGUIThreadInfo(%u)", threadId));
  if (info == nullptr || info->cbSize != sizeof(GUITHREADINFO) || threadId != 0) return FALSE;
  const FakeState& s = Fake();
  *info = GUITHREADINFO{};
  info->cbSize = sizeof(GUITHREADINFO);
  info->flags = s.foregroundThreadFlags;
  info->hwndActive = s.foreground;
  info->hwndFocus = s.foreground;
  return TRUE;
}

// Brings a live top-level window forward; FALSE for anything else.
BOOL WINAPI SetForegroundWindow(HWND window) {
  FakeLog("SetForegroundWindow(" + FakeWindowLabel(window) + ")");
  const FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr || w->parent != nullptr) return FALSE;
  Fake().foreground = window;
  return TRUE;
}

void FakeSetForegroundThreadFlags(DWORD flags) { Fake().foregroundThreadFlags = flags; }
HWND FakeForegroundWindow() { return Fake().foreground; }
