// Full-screen capture into the frame buffer against a plain memcpy of the same bytes, and the
// lens-sized grab on its own. Needs an X display: run under scripts/with-xvfb.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/screen_capture.h"
#include "common/screen_types.h"
#include "platform/gtk/gtk_screen.h"
#include "platform/seam.h"
#include "platform/x11/x11_system.h"

namespace {

// The frame buffer, touched once so page faults do not count against either side.
std::vector<unsigned char>& FrameBuffer() {
  static std::vector<unsigned char> buffer(kFrameBufferSize, 0);
  return buffer;
}

// The bytes a capture of the primary display writes.
std::size_t ScreenBytes() {
  return static_cast<std::size_t>(GetSystemMetrics(SM_CXSCREEN)) * GetSystemMetrics(SM_CYSCREEN) *
         4;
}

// The yardstick: copying the screen's worth of bytes from one buffer into the frame buffer.
void BM_MemcpyScreenBytes(benchmark::State& state) {
  if (!X11Display()) return state.SkipWithError("no X display");
  const std::size_t bytes = ScreenBytes();
  std::vector<unsigned char> source(bytes, 0x5a);
  unsigned char* target = FrameBuffer().data();
  for (auto _ : state) {
    std::memcpy(target, source.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MemcpyScreenBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole CaptureScreen call: GDI objects, the XShm grab, the bitmap and GetDIBits' bottom-up
// copy.
void BM_CaptureScreen(benchmark::State& state) {
  if (!X11Display()) return state.SkipWithError("no X display");
  unsigned char* target = FrameBuffer().data();
  for (auto _ : state) {
    CaptureScreen(PrimaryDisplayRect(), target, kFrameBufferSize);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScreenBytes()));
}
BENCHMARK(BM_CaptureScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The grab alone for the whole screen, to show how the capture's time divides.
void BM_GrabWholeScreen(benchmark::State& state) {
  if (!X11Display()) return state.SkipWithError("no X display");
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  X11Image image{};
  for (auto _ : state) {
    if (!X11GrabScreen(X11GrabSlot::kCapture, 0, 0, width, height, &image)) {
      return state.SkipWithError("grab failed");
    }
    benchmark::DoNotOptimize(image.pixels);
  }
}
BENCHMARK(BM_GrabWholeScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lens source at the default zoom: 480 x 135 around the middle of the screen.
void BM_GrabLens(benchmark::State& state) {
  if (!X11Display()) return state.SkipWithError("no X display");
  X11Image image{};
  for (auto _ : state) {
    if (!X11GrabScreen(X11GrabSlot::kLens, 720, 472, 480, 135, &image)) {
      return state.SkipWithError("grab failed");
    }
    benchmark::DoNotOptimize(image.pixels);
  }
}
BENCHMARK(BM_GrabLens)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
