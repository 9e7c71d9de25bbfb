// Elapsed time on the high-resolution clock.
#include "app/elapsed.h"

#include <algorithm>
#include <cstdint>

LARGE_INTEGER ClockNow() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now;
}

DWORD MillisecondsBetween(const LARGE_INTEGER& start, const LARGE_INTEGER& end) {
  LARGE_INTEGER frequency{};
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return 0;
  const int64_t ticks = std::max<int64_t>(0, end.QuadPart - start.QuadPart);
  // Adding the frequency less one before dividing rounds up: at 10,000,000 ticks a second, 1 tick
  // gives 1 ms and 10,001 ticks give 2.
  return static_cast<DWORD>((ticks * 1000 + frequency.QuadPart - 1) / frequency.QuadPart);
}

int64_t MicrosecondsBetween(const LARGE_INTEGER& start, const LARGE_INTEGER& end) {
  LARGE_INTEGER frequency{};
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return 0;
  const int64_t ticks = std::max<int64_t>(0, end.QuadPart - start.QuadPart);
  // Whole seconds and the remainder are scaled apart, because multiplying the full tick count by a
  // million would overflow 64 bits far sooner: 25,000,000 ticks at 10,000,000 a second give
  // 2,000,000 + 500,000.
  return ticks / frequency.QuadPart * 1000000 +
         ticks % frequency.QuadPart * 1000000 / frequency.QuadPart;
}
