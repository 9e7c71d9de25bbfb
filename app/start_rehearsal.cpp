// Start-up's preparations and rehearsals for the first capture.
#include "app/start_rehearsal.h"

#include <cstring>

#include "app/app_state.h"
#include "app/lens_area.h"
#include "pipeline/image_memory.h"
#include "pipeline/screen_capture.h"
#include "pipeline/warm_up.h"

void PrepareCaptureMemory() {
  UseReusedImageMemory();
  KeepFreedHeapMemory();
}

void RehearseFirstCapture(HWND window) {
  // NOTE: the arrays are demand-zero pages; faulting in one 64 MiB buffer costs about 170 ms
  // here, which would otherwise land inside the first capture.
  std::memset(FrameBuffer, 0, sizeof FrameBuffer);
  std::memset(TextBuffer, 0, sizeof TextBuffer);
  FrameBufferUsed = 0;
  TextBufferUsed = 0;
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  // Without an engine no capture reads anything back or recognizes anything.
  if (TextRecognizer != nullptr) {
    // The lens as it will be at the first capture, its source in the middle of the screen.
    RECT lensClient{};
    GetClientRect(LensControl, &lensClient);
    const ScreenRect source =
        ComputeSourceRect(LensZoom, width / 2, height / 2, lensClient.right - lensClient.left,
                          lensClient.bottom - lensClient.top, ScreenRect{0, 0, width, height});
    RehearseCapture(TextRecognizer, width, height, LensAreaOnScreen(window, source));
  }
  // NOTE: on X11 the capture's bitmap is 8 MiB of fresh heap memory; the first capture faulted it
  // in page by page (its screen grab took 22 ms against 2-6 ms later). One photograph now, dropped
  // at once, leaves that memory with the heap for the first capture; it comes last, so that the
  // rehearsal's images do not take that memory first and keep it.
  const CapturedFrame photograph =
      CaptureScreen(ScreenRect{0, 0, width, height}, FrameBuffer, sizeof FrameBuffer);
  std::memset(FrameBuffer, 0, photograph.bytes);
}
