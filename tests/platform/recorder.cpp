// The recording window class the seam's tests share.
#include "tests/platform/recorder.h"

namespace {

// The recorder's records; one test runs at a time on the one UI thread.
struct RecorderState {
  std::vector<Seen> seen;
  LRESULT createResult = 0;
};

RecorderState& State() {
  static RecorderState state;
  return state;
}

// Records every message and hands it to DefWindowProcA, as a typical window procedure does.
LRESULT CALLBACK RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Seen seen;
  seen.window = window;
  seen.message = message;
  seen.wParam = wParam;
  seen.lParam = lParam;
  if (message == WM_CREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    seen.createCx = create->cx;
    seen.createCy = create->cy;
    seen.createName = create->lpszName != nullptr ? create->lpszName : "";
    State().seen.push_back(seen);
    return State().createResult;
  }
  // The program lays its children out from GetClientRect inside WM_SIZE, not from lParam.
  if (message == WM_SIZE) GetClientRect(window, &seen.clientDuringSize);
  // The event's data is readable only until DefWindowProcA has seen the message.
  if (message == WM_INPUT) {
    UINT size = sizeof seen.raw;
    seen.rawResult = GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &seen.raw,
                                     &size, sizeof(RAWINPUTHEADER));
  }
  State().seen.push_back(seen);
  if (message == WM_SIZE || message == WM_MOUSEWHEEL || message == WM_TIMER) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void StartRecording() {
  State() = RecorderState{};
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = RecorderProc;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kRecorderClass;
  RegisterClassExA(&windowClass);  // fails harmlessly when already registered
}

std::vector<Seen>& SeenMessages() { return State().seen; }

std::vector<Seen> SeenOf(HWND window, UINT message) {
  std::vector<Seen> out;
  for (const Seen& seen : State().seen) {
    if (seen.window == window && seen.message == message) out.push_back(seen);
  }
  return out;
}

void SetCreateResult(LRESULT result) { State().createResult = result; }
