// Measures which call, made right after a synchronous repaint (InvalidateRect + UpdateWindow),
// lets a screen BitBlt see the new pixels, and what each call costs: a window is painted red,
// repainted blue, the call is made and one screen pixel is read, many times per call, with the
// thread's queue empty and with a posted message waiting in it. Windows only; under Wine run
//   scripts/with-xvfb env SCRIVLUME_WINE_OWN_SERVER=1 build-win/wine-run
//   build-win/tests/tests/wine/screen_flush_probe.exe [trials]
// as one command line.
// Prints, per call, how many trials saw blue and the mean and worst time of the call.
#include <windows.h>
// windows.h must come first: dwmapi.h relies on its types.
#include <dwmapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr DWORD kBlueOnScreen = 0x0000FF;  // a 32-bit DIB pixel, 0xRRGGBB
constexpr DWORD kRedOnScreen = 0xFF0000;
constexpr int kProbeX = 200;  // inside the window at (100, 100), 200 x 200
constexpr int kProbeY = 200;

COLORREF paintColour = kRed;

// Fills the client area with the current colour.
LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  HBRUSH brush = CreateSolidBrush(paintColour);
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  EndPaint(window, &paint);
  return 0;
}

// One screen pixel as 0xRRGGBB, read as the program's capture reads the screen.
DWORD ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 1, 1);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, 1, 1, screen, x, y, SRCCOPY | CAPTUREBLT);
  SelectObject(memory, previous);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  DWORD pixel = 0;
  GetDIBits(screen, bitmap, 0, 1, &pixel, &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixel & 0xFFFFFF;
}

// Dispatches messages for `milliseconds`, waiting in the message functions meanwhile.
void Pump(DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  for (;;) {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
  }
}

// Repaints the window in `colour` at once, as the program repaints its lens.
void Repaint(HWND window, COLORREF colour) {
  paintColour = colour;
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

struct Candidate {
  const char* name;
  void (*call)();
};

const Candidate kCandidates[] = {
    {"nothing", [] {}},
    {"GdiFlush()", [] { GdiFlush(); }},
    {"DwmFlush()", [] { DwmFlush(); }},
    {"PeekMessageA(all, PM_NOREMOVE)",
     [] {
       MSG msg{};
       PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
     }},
    {"MsgWaitForMultipleObjects(0 ms, QS_ALLINPUT)",
     [] { MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT); }},
    {"MsgWaitForMultipleObjects(0 ms, no wake mask)",
     [] { MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, 0); }},
    {"MsgWaitForMultipleObjects(5 ms, QS_ALLINPUT)",
     [] { MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT); }},
    {"MsgWaitForMultipleObjects(60 ms, QS_ALLINPUT)",
     [] { MsgWaitForMultipleObjects(0, nullptr, FALSE, 60, QS_ALLINPUT); }},
    {"Sleep(100)", [] { Sleep(100); }},
};

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = ProbeProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "ScreenFlushProbe";
  RegisterClassExA(&windowClass);
  HWND window =
      CreateWindowExA(WS_EX_TOPMOST, windowClass.lpszClassName, "probe", WS_POPUP | WS_VISIBLE, 100,
                      100, 200, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return 1;
  UpdateWindow(window);
  Pump(1000);
  BOOL composition = FALSE;
  const HRESULT result = DwmIsCompositionEnabled(&composition);
  std::printf("DwmIsCompositionEnabled: 0x%08lX, %s\n", static_cast<unsigned long>(result),
              composition ? "on" : "off");
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  for (const bool pending : {false, true}) {
    std::printf("--- %s ---\n", pending ? "a posted message waiting in the queue"
                                        : "queue empty, thread just idle");
    for (const Candidate& candidate : kCandidates) {
      int blue = 0;
      int notRedBefore = 0;
      double total = 0;
      double worst = 0;
      for (int trial = 0; trial < trials; ++trial) {
        Repaint(window, kRed);
        Pump(80);
        if (ScreenPixel(kProbeX, kProbeY) != kRedOnScreen) ++notRedBefore;
        if (pending) PostMessageA(window, WM_USER, 0, 0);
        Repaint(window, kBlue);
        LARGE_INTEGER before{};
        LARGE_INTEGER after{};
        QueryPerformanceCounter(&before);
        candidate.call();
        QueryPerformanceCounter(&after);
        if (ScreenPixel(kProbeX, kProbeY) == kBlueOnScreen) ++blue;
        const double ms = static_cast<double>(after.QuadPart - before.QuadPart) * 1000.0 /
                          static_cast<double>(frequency.QuadPart);
        total += ms;
        worst = std::max(worst, ms);
      }
      std::printf("%-48s blue %3d/%d  mean %8.3f ms  worst %8.3f ms%s\n", candidate.name, blue,
                  trials, total / trials, worst,
                  notRedBefore > 0 ? "  (red missing before some trials)" : "");
    }
  }
  DestroyWindow(window);
  return 0;
}
