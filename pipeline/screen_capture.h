// Photographing the primary display into the frame buffer.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies the primary display into `frameBuffer` as a bottom-up 32-bit B, G, R, X image with rows
// width x 4 bytes apart. A display too large for `capacity` bytes is captured as its top rows
// only (one line on stderr says so); nothing past `capacity` is written. Returns 0, or -1 when
// the system refused the photograph (a locked session, a secure desktop, no resources); then
// `failedCall`, when given, names the call that failed, and the buffer's content is not a
// photograph.
int32_t CaptureScreen(unsigned char* frameBuffer, std::size_t capacity,
                      const char** failedCall = nullptr);
