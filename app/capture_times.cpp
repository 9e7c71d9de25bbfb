// Capture start times for the program benchmark, which measures from the tick that sees the chord.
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
      CaptureTimes, "%lld\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
  std::fflush(CaptureTimes);
}
