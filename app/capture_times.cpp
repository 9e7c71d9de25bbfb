// Capture start times and lens areas for the program benchmark.
#include "app/capture_times.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// The open times file, or null.
std::FILE* CaptureTimes = nullptr;

}  // namespace

void OpenCaptureTimes() {
  const char* path = std::getenv("SCRIVLUME_CAPTURE_TIMES");
  if (path == nullptr || *path == '\0' || CaptureTimes != nullptr) return;
  CaptureTimes = std::fopen(path, "a");
}

// Flushed at once, so that the benchmark reads the line while the capture runs.
void NoteCaptureStart() {
  if (CaptureTimes == nullptr) return;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::fprintf(
      CaptureTimes, "start %lld\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
  std::fflush(CaptureTimes);
}

// Flushed at once: the benchmark reads it as soon as the text shows.
void NoteLensArea(const LensArea& area) {
  if (CaptureTimes == nullptr) return;
  const ScreenRect rects[3] = {area.shown, area.source, area.ownWindow};
  std::fputs("area", CaptureTimes);
  for (const ScreenRect& r : rects) {
    std::fprintf(CaptureTimes, " %ld %ld %ld %ld", static_cast<long>(r.left),
                 static_cast<long>(r.top), static_cast<long>(r.right), static_cast<long>(r.bottom));
  }
  std::fputc('\n', CaptureTimes);
  std::fflush(CaptureTimes);
}
