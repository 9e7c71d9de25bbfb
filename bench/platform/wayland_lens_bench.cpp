// One lens frame on a Wayland session, as the magnifier control paints it: take 480 x 135 of the
// screen (from the screen cast named by SCRIVLUME_TEST_CAST_NODE, else by wlr-screencopy), scale
// it smoothly by 2 to 960 x 270 with the pointer on top, and present it in the window (GTK's paint
// path, waited for until the compositor has it). Run it through scripts/bench-wayland.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <cstdlib>

#include "bench/platform/bench_lens.h"
#include "platform/gtk/gtk_screen.h"
#include "platform/gtk/gtk_windows.h"
#include "platform/seam.h"
#include "platform/wayland/wayland_pipewire.h"

namespace {

constexpr int kLensWidth = kBenchLensWidth;
constexpr int kLensHeight = kBenchLensHeight;
constexpr RECT kSource = kBenchLensSource;

// The benchmarks' lens, once the compositor shows it and, with a cast, its first frame has come.
HWND MakeLens() {
  HWND lens = MakeBenchLens("WaylandLensBench");
  // Until the compositor has shown the window and, with a cast, the first frame has come.
  for (int i = 0; i < 100; ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (WaylandCastStateNow() != WaylandCastState::kStarting) break;
    WaylandWaitForCastFrame(0, 20);
  }
  return lens;
}

// Grab, scale, pointer and present, through the top-level's paint path, until the compositor
// has handled it.
void BM_LensFrame(benchmark::State& state) {
  HWND lens = MakeLens();
  for (auto _ : state) {
    if (!X11PaintMagnifierNow(lens)) return state.SkipWithError("the lens cannot be painted");
  }
  X11Image image{};
  if (!GrabScreen(X11GrabSlot::kLens, 0, 0, 1, 1, &image)) state.SkipWithError("no screen");
  state.SetLabel(WaylandCastStateNow() == WaylandCastState::kNone ? "screencopy" : "cast");
}
BENCHMARK(BM_LensFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The grab alone, for comparison: what the frame costs beyond it is scaling and presenting.
void BM_LensGrabOnly(benchmark::State& state) {
  MakeLens();
  X11Image image{};
  for (auto _ : state) {
    if (!GrabScreen(X11GrabSlot::kLens, kSource.left, kSource.top, kLensWidth / 2, kLensHeight / 2,
                    &image)) {
      return state.SkipWithError("no screen");
    }
  }
}
BENCHMARK(BM_LensGrabOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Starts the cast the script set up, if any, before the benchmarks run.
int main(int argc, char** argv) {
  const char* node = std::getenv("SCRIVLUME_TEST_CAST_NODE");
  if (node != nullptr && *node != '\0') {
    WaylandStartCast(-1, static_cast<uint32_t>(std::strtoul(node, nullptr, 10)), POINT{0, 0});
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
