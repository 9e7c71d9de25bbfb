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
  // NOTE: new memory is demand-zero pages; the first touch of each page of a buffer is a page fault
  // (their cost is measured in docs/PERFORMANCE.md, "What start-up pays for, and why"), which
  // would otherwise land inside the first capture (or the first hold of left Ctrl). The
  // photographs are made the primary monitor's size, where the window opens.
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  MakeRoomFor(&App.photos.latest, ScreenRect{0, 0, width, height});
  MakeRoomFor(&App.photos.standby, ScreenRect{0, 0, width, height});
  // Without an engine no capture reads anything back or recognizes anything.
  if (App.recognizer != nullptr) {
    // The lens as it will be at the first capture, its source in the middle of the screen.
    RECT lensClient{};
    GetClientRect(App.window.lens, &lensClient);
    const ScreenRect source =
        ComputeSourceRect(App.zoom, width / 2, height / 2, lensClient.right - lensClient.left,
                          lensClient.bottom - lensClient.top, ScreenRect{0, 0, width, height});
    RehearseCapture(App.recognizer, width, height, LensAreaOnScreen(window, source),
                    App.photos.latest.pixels.data(), App.photos.latest.pixels.size());
    // A photograph's buffer is all zero past what its capture wrote. (Empty when its memory could
    // not be had: the capture tries again.)
    if (!App.photos.latest.pixels.empty()) {
      std::memset(App.photos.latest.pixels.data(), 0, App.photos.latest.pixels.size());
    }
  }
  ReserveHeapForCaptures();
}
