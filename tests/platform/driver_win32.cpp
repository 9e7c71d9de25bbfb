// The contract tests' driver for the real Win32 calls (run under Wine on Xvfb): input through
// SendInput, screen patterns in a popup window of our own, the system tick count.
//
// NOTE: input goes through SendInput, not XTest. Under Wine, GetAsyncKeyState sees X input only
// when the X server delivers it to a Wine window; SendInput enters Wine's own input queue, which
// is what GetAsyncKeyState, GetCursorPos and the message queues read, wherever the pointer is.
#include <cstdio>
#include <vector>

#include "tests/platform/driver.h"

namespace {

constexpr const char* kPatternClass = "ContractPattern";

// The pattern window and the pixels it paints (top-down BGRA, one row after another).
struct Win32Driver {
  HWND pattern = nullptr;
  RECT area{};
  std::vector<uint32_t> pixels;
};

Win32Driver& Driver() {
  static Win32Driver driver;
  return driver;
}

// Paints the pattern's pixels over the whole client area.
LRESULT CALLBACK PatternProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    const Win32Driver& driver = Driver();
    const int width = driver.area.right - driver.area.left;
    const int height = driver.area.bottom - driver.area.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, driver.pixels.data(), &info,
                      DIB_RGB_COLORS);
    EndPaint(window, &paint);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;  // the paint covers every pixel
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProcA(window, message, wParam, lParam);
}

// Dispatches what is queued for the pattern window alone, so the tests' records stay untouched.
void PumpPatternWindow() {
  MSG msg;
  while (Driver().pattern != nullptr && PeekMessageA(&msg, Driver().pattern, 0, 0, PM_REMOVE)) {
    DispatchMessageA(&msg);
  }
}

// True when the screen shows the pattern at the area's corners and centre.
bool PatternOnScreen(PatternFn pattern) {
  const RECT& a = Driver().area;
  const POINT probes[] = {{a.left, a.top},
                          {a.right - 1, a.top},
                          {a.left, a.bottom - 1},
                          {a.right - 1, a.bottom - 1},
                          {(a.left + a.right) / 2, (a.top + a.bottom) / 2}};
  HDC screen = GetDC(nullptr);
  bool all = true;
  for (const POINT& p : probes) {
    const COLORREF got = GetPixel(screen, p.x, p.y);
    const uint32_t want = pattern(p.x, p.y);
    all = all && got == RGB((want >> 16) & 0xFF, (want >> 8) & 0xFF, want & 0xFF);
  }
  ReleaseDC(nullptr, screen);
  return all;
}

// Sends one input event; reports a refusal (UIPI, a blocked desktop) at once.
void Send(INPUT input) {
  if (SendInput(1, &input, sizeof input) != 1) {
    std::fprintf(stderr, "contract_win32: SendInput refused an event (error %lu)\n",
                 GetLastError());
  }
}

// One mouse event with the given flags and data at the current position.
void SendMouse(DWORD flags, DWORD data = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  input.mi.mouseData = data;
  Send(input);
}

}  // namespace

// Nothing to reset: every test cleans up its own windows.
bool DriverSetUp() { return false; }

// Nothing to check: misuse shows as wrong results.
void DriverTearDown() {}

// The system's millisecond tick.
uint64_t DriverClockMs() { return GetTickCount64(); }

// An absolute move in SendInput's 0..65535 coordinates over the primary display.
// NOTE: Windows maps a normalized coordinate n to the pixel n * size / 65536 (rounded down), so
// the first coordinate of pixel p is ceil(p * 65536 / size).
void DriverMovePointer(int x, int y) {
  const int64_t width = GetSystemMetrics(SM_CXSCREEN);
  const int64_t height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = static_cast<LONG>((x * int64_t{65536} + width - 1) / width);
  input.mi.dy = static_cast<LONG>((y * int64_t{65536} + height - 1) / height);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  Send(input);
}

// A key (with its scan code; right Ctrl is an extended key) or a physical mouse button.
void DriverPress(int virtualKey, bool down) {
  if (virtualKey == VK_LBUTTON) {
    SendMouse(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    return;
  }
  if (virtualKey == VK_RBUTTON) {
    SendMouse(down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP);
    return;
  }
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = static_cast<WORD>(virtualKey);
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(VK_CONTROL, MAPVK_VK_TO_VSC));
  input.ki.dwFlags =
      (virtualKey == VK_RCONTROL ? KEYEVENTF_EXTENDEDKEY : 0) | (down ? 0 : KEYEVENTF_KEYUP);
  Send(input);
}

// One wheel event per notch, WHEEL_DELTA each, signed as the wheel turns.
void DriverWheel(int notches) {
  const int step = notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA;
  for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
    SendMouse(MOUSEEVENTF_WHEEL, static_cast<DWORD>(step));
  }
}

// The mouse settings' swap, for this session only.
void DriverSwapButtons(bool swapped) { SwapMouseButton(swapped ? TRUE : FALSE); }

// One wheel event with the delta as it is.
void DriverWheelDelta(int delta) { SendMouse(MOUSEEVENTF_WHEEL, static_cast<DWORD>(delta)); }

// The close button's message: WM_SYSCOMMAND with SC_CLOSE, which DefWindowProcA turns into
// WM_CLOSE.
void DriverClose(HWND window, const char*) { PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

// A topmost popup that paints the pattern, shown without taking the focus; returns once a screen
// read sees it.
void DriverShowPattern(RECT area, PatternFn pattern) {
  DriverHidePattern();
  Win32Driver& driver = Driver();
  static const bool registered = [] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = PatternProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kPatternClass;
    return RegisterClassExA(&windowClass) != 0;
  }();
  if (!registered) std::fprintf(stderr, "contract_win32: the pattern class did not register\n");
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  driver.area = area;
  driver.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      driver.pixels[static_cast<size_t>(y) * width + x] = pattern(area.left + x, area.top + y);
    }
  }
  driver.pattern =
      CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kPatternClass,
                      "contract pattern", WS_POPUP, area.left, area.top, width, height, nullptr,
                      nullptr, GetModuleHandleA(nullptr), nullptr);
  if (driver.pattern == nullptr) {
    std::fprintf(stderr, "contract_win32: no pattern window (error %lu)\n", GetLastError());
    return;
  }
  ShowWindow(driver.pattern, SW_SHOWNOACTIVATE);
  UpdateWindow(driver.pattern);
  for (int i = 0; i < 400 && !PatternOnScreen(pattern); ++i) {
    PumpPatternWindow();
    Sleep(5);
  }
}

// Destroys the pattern window.
void DriverHidePattern() {
  Win32Driver& driver = Driver();
  if (driver.pattern == nullptr) return;
  DestroyWindow(driver.pattern);
  driver.pattern = nullptr;
}

// Magnification.dll where the binding loads it from: the system folder.
const char* DriverMagnifierMissing() {
  char path[MAX_PATH];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH - 32);
  if (length == 0 || length >= MAX_PATH - 32) return "the system folder is unknown";
  lstrcpyA(path + length, "\\Magnification.dll");
  if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return nullptr;
  return "no Magnification.dll in the system folder (Wine has none; the test prefix needs the "
         "stand-in)";
}
