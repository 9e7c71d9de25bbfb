// The recording window procedure and the fixture of the seam's contract tests.
#include "tests/platform/contract_support.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The tests' shared records; one test runs at a time on the one UI thread.
struct ContractState {
  std::vector<Seen> seen;
  LRESULT createResult = 0;
  int captionCounter = 0;
};

ContractState& State() {
  static ContractState state;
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

// Registers a class once per process (the X11 side cannot forget classes between tests).
void RegisterOnce(const char* name, WNDPROC proc) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = proc;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = name;
  RegisterClassExA(&windowClass);  // fails harmlessly when already registered
}

}  // namespace

std::vector<Seen>& SeenMessages() { return State().seen; }

std::vector<Seen> SeenOf(HWND window, UINT message) {
  std::vector<Seen> out;
  for (const Seen& seen : State().seen) {
    if (seen.window == window && seen.message == message) out.push_back(seen);
  }
  return out;
}

void SetCreateResult(LRESULT result) { State().createResult = result; }

void ContractTest::SetUp() {
  ContractState& s = State();
  // The fake starts afresh for every test; the pump window went with the old state.
  if (DriverSetUp()) ForgetPumpWindow();
  SetPumpClock(DriverClockMs);
  s.seen.clear();
  s.createResult = 0;
  RegisterOnce(kRecorderClass, RecorderProc);
}

void ContractTest::TearDown() {
  for (const auto& [window, caption] : topLevels_) {
    if (IsWindow(window)) DestroyWindow(window);
  }
  DriverHidePattern();
  DriverTearDown();
}

HWND ContractTest::MakeTopLevel(int x, int y, int width, int height, DWORD exStyle) {
  char caption[64];
  std::snprintf(caption, sizeof caption, "contract window %d", ++State().captionCounter);
  HWND window = CreateWindowExA(exStyle, kRecorderClass, caption, WS_OVERLAPPEDWINDOW, x, y, width,
                                height, nullptr, nullptr, nullptr, nullptr);
  if (window != nullptr) topLevels_.emplace_back(window, caption);
  return window;
}

HWND ContractTest::MakeChild(HWND parent, const char* className, const char* text, DWORD style,
                             int x, int y, int width, int height, DWORD exStyle) {
  return CreateWindowExA(exStyle, className, text, style, x, y, width, height, parent, nullptr,
                         nullptr, nullptr);
}

std::string ContractTest::CaptionOf(HWND window) const {
  for (const auto& [w, caption] : topLevels_) {
    if (w == window) return caption;
  }
  return {};
}

std::vector<RECT> ExpectedMonitors() {
  std::vector<RECT> monitors;
  const char* layout = std::getenv("SCRIVLUME_MONITORS");
  while (layout != nullptr && *layout != '\0') {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    int used = 0;
    if (std::sscanf(layout, "%dx%d%d%d%n", &width, &height, &x, &y, &used) != 4) break;
    monitors.push_back(RECT{x, y, x + width, y + height});
    layout += used;
    if (*layout == ',') ++layout;
  }
  if (monitors.empty()) monitors.push_back(RECT{0, 0, 1920, 1080});
  return monitors;
}
