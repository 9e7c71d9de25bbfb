// The lens window the platform benchmarks paint.
#include "bench/platform/bench_lens.h"

namespace {

// The frame's window procedure: nothing of its own.
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HWND MakeBenchLens(const char* className) {
  static HWND lens = nullptr;
  // Only the first successful call uses `className`; a null `lens` makes the next call run the
  // whole setup again.
  if (lens != nullptr) return lens;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = FrameProc;
  windowClass.lpszClassName = className;
  RegisterClassExA(&windowClass);
  // The magnifier window class exists only after this call, so it comes before the `WC_MAGNIFIER`
  // child is created.
  MagInitialize();
  HWND frame =
      CreateWindowExA(WS_EX_TOPMOST, className, "bench", WS_OVERLAPPEDWINDOW, 0, 0, kBenchLensWidth,
                      2 * kBenchLensHeight, nullptr, nullptr, nullptr, nullptr);
  lens = CreateWindowExA(0, WC_MAGNIFIER, "lens", WS_CHILD | WS_VISIBLE | MS_SHOWMAGNIFIEDCURSOR, 0,
                         0, kBenchLensWidth, kBenchLensHeight, frame, nullptr, nullptr, nullptr);
  MAGTRANSFORM transform{};
  // The factor matches the source rectangle: 480 x 135 doubled fills the 960 x 270 child exactly.
  transform.v[0][0] = transform.v[1][1] = 2.0F;
  transform.v[2][2] = 1.0F;
  MagSetWindowTransform(lens, &transform);
  MagSetWindowSource(lens, kBenchLensSource);
  // The child's `WS_VISIBLE` has no effect on screen until its parent is shown.
  ShowWindow(frame, SW_SHOWNORMAL);
  UpdateWindow(frame);
  return lens;
}
