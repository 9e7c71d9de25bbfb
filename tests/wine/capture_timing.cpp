// Times CaptureScreen, the photograph of the whole primary screen into the frame buffer. Built
// natively (our X11 layer) and for Windows from the same source, so scripts/bench-wine-chain can
// compare the Wine run with the native one on the same virtual display.
//
// Usage: capture_timing <runs>   (needs a display)
// Prints the screen size and the median and fastest of the runs in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/screen_capture.h"
#include "common/screen_types.h"
#include "platform/seam.h"

// Captures the screen `runs` times after one warm-up capture and prints the figures.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <runs>\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "no screen to capture\n");
    return 1;
  }
  // Touched once, as the program's static buffer is after its first capture.
  std::vector<unsigned char> frame(kFrameBufferSize, 0);
  std::vector<double> times;
  for (int run = 0; run <= runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    CaptureScreen(PrimaryDisplayRect(), frame.data(), frame.size());
    const auto done = std::chrono::steady_clock::now();
    if (run > 0) times.push_back(std::chrono::duration<double, std::milli>(done - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("screen %dx%d runs %d capture_median_ms %.1f capture_fastest_ms %.1f\n", width,
              height, runs, times[times.size() / 2], times.front());
  return 0;
}
