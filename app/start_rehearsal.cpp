// Start-up's preparations and rehearsals for the first capture.
#include "app/start_rehearsal.h"

#include <cstring>

#include "app/app_state.h"
#include "pipeline/image_memory.h"
#include "pipeline/warm_up.h"

void PrepareCaptureMemory() {
  UseReusedImageMemory();
  KeepFreedHeapMemory();
}

void RehearseFirstCapture() {
  // NOTE: the arrays are demand-zero pages; faulting in one 64 MiB buffer costs about 170 ms
  // here, which would otherwise land inside the first capture.
  std::memset(FrameBuffer, 0, sizeof FrameBuffer);
  std::memset(TextBuffer, 0, sizeof TextBuffer);
  FrameBufferUsed = 0;
  TextBufferUsed = 0;
  // Without an engine no capture reads anything back or recognizes anything: nothing to rehearse.
  if (TextRecognizer == nullptr) return;
  WarmUpReadBack(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  WarmUpRecognizer(TextRecognizer);
}
