// Elapsed time on the high-resolution clock, for the tick's decisions that depend on how long
// something took or how long ago it was.
#pragma once

#include <cstdint>

#include "platform/seam.h"

// The high-resolution clock's reading now.
LARGE_INTEGER ClockNow();

// The milliseconds from `start` to `end` of the high-resolution clock, rounded up; 0 when the
// clock is not there or `end` is not after `start`.
DWORD MillisecondsBetween(const LARGE_INTEGER& start, const LARGE_INTEGER& end);

// The microseconds from `start` to `end`, rounded down; 0 as MillisecondsBetween gives 0.
int64_t MicrosecondsBetween(const LARGE_INTEGER& start, const LARGE_INTEGER& end);
