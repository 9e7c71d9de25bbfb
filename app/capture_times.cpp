// Capture start times for the program benchmark, which measures from the tick that sees the chord.
#include "app/capture_times.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// The open times file, or null.
std::FILE* CaptureTimes = nullptr;

}  // namespace

// Opens the times file named in the environment, if any.
void OpenCaptureTimes() {
  const char* path = std::getenv("SCRIVLUME_CAPTURE_TIMES");
  if (path == nullptr || *path == '\0' || CaptureTimes != nullptr) return;
  CaptureTimes = std::fopen(path, "a");
}

// Writes the current monotonic time, flushed at once so the benchmark can read it.
void NoteCaptureStart() {
  if (CaptureTimes == nullptr) return;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::fprintf(
      CaptureTimes, "%lld\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
  std::fflush(CaptureTimes);
}
