// Photographing one monitor into the frame buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/outcome.h"
#include "common/screen_types.h"

// What a capture wrote into the frame buffer, so that nobody works it out again.
struct CapturedFrame {
  int32_t left = 0;  // the photographed area's top-left corner, in screen coordinates
  int32_t top = 0;
  int32_t width = 0;      // pixels in a row
  int32_t rows = 0;       // rows kept: the area's height, or the top rows that fit
  std::size_t bytes = 0;  // width x rows x 4, the leading part of the buffer written
  // A failure's reason is the name of the first platform call that failed. After a failure (a
  // locked session, a secure desktop, no resources) the buffer's first `bytes` are not a
  // photograph.
  Outcome outcome;
};

// Copies the screen area `area` (a monitor, in screen coordinates: negative left of or above the
// primary) into `frameBuffer` as a bottom-up 32-bit B, G, R, X image with rows width x 4 bytes
// apart. An area too large for `capacity` bytes is captured as its top rows only (one line on
// stderr says so); nothing past `capacity` is written. A failed call is said on stderr too.
// Returns what it wrote.
CapturedFrame CaptureScreen(ScreenRect area, unsigned char* frameBuffer, std::size_t capacity);

// The primary display in screen coordinates: (0, 0) and its size.
ScreenRect PrimaryDisplayRect();
