// Start-up's preparations and rehearsals for the first capture.
#include "app/start_rehearsal.h"

#include <cstring>

#include "app/app_state.h"
#include "app/lens_area.h"
#include "pipeline/capture_rehearsal.h"
#include "pipeline/heap_policy.h"
#include "pipeline/image_memory.h"

void PrepareCaptureMemory() {
  UseReusedImageMemory();
  KeepFreedHeapMemory();
}

void RehearseFirstCapture(HWND window) {
  // NOTE: new memory is demand-zero pages; faulting in a 64 MiB buffer costs about 170 ms here,
  // which would otherwise land inside the first capture (or the first hold of left Ctrl). The
  // photographs are made the primary monitor's size, where the window opens. The text buffer is
  // left as it is: a capture writes a few kilobytes of it, a few pages to fault, and faulting all
  // of it would only keep 64 MiB resident for nothing.
  TextBufferUsed = 0;
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  MakeRoomFor(&LatestPhoto, ScreenRect{0, 0, width, height});
  MakeRoomFor(&StandbyPhoto, ScreenRect{0, 0, width, height});
  // Without an engine no capture reads anything back or recognizes anything.
  if (TextRecognizer != nullptr) {
    // The lens as it will be at the first capture, its source in the middle of the screen.
    RECT lensClient{};
    GetClientRect(LensControl, &lensClient);
    const ScreenRect source =
        ComputeSourceRect(LensZoom, width / 2, height / 2, lensClient.right - lensClient.left,
                          lensClient.bottom - lensClient.top, ScreenRect{0, 0, width, height});
    RehearseCapture(TextRecognizer, width, height, LensAreaOnScreen(window, source),
                    LatestPhoto.pixels.data(), LatestPhoto.pixels.size());
    // A photograph's buffer is all zero past what its capture wrote. (Empty when its memory could
    // not be had: the capture tries again.)
    if (!LatestPhoto.pixels.empty()) {
      std::memset(LatestPhoto.pixels.data(), 0, LatestPhoto.pixels.size());
    }
  }
  ReserveHeapForCaptures();
}
