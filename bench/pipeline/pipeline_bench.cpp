// Benchmarks of the frame-to-text pipeline on a 1920 x 1080 screen and a 960 x 270 lens area,
// with the recognition engine alone on the same crop as the reference, in the same run.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <png.h>
#include <stdlib.h>
#include <tesseract/baseapi.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/pipeline/screen_image.h"
#include "common/screen_types.h"
#include "pipeline/cut_out_file.h"
#include "pipeline/engine_image.h"
#include "pipeline/frame_photo.h"
#include "pipeline/heap_policy.h"
#include "pipeline/holders.h"
#include "pipeline/image_memory.h"
#include "pipeline/reading_region.h"
#include "pipeline/recognizer.h"
#include "pipeline/recognizer_parts.h"
#include "pipeline/snapshot_file.h"
#include "pipeline/snapshot_png.h"
#include "pipeline/snapshot_read.h"
#include "tests/pipeline/running_text.h"
#include "tests/support/work_folder.h"

namespace fs = std::filesystem;

namespace {

// What every benchmark shares: a frame buffer for any screen, the latest text, the engine.
struct BenchContext {
  std::vector<unsigned char> frame = std::vector<unsigned char>(kFrameBufferSize);
  std::string text;
  Recognizer* recognizer = nullptr;
};
BenchContext* context = nullptr;

// Reads "out.png" back and cuts the lens area out, as the recognizer does.
PIX* ReadBackLensArea() {
  PIX* photo = ReadSnapshotRows("out.png", PhotographRowsRead({kLensArea, {}, {}}));
  BOX* box = boxCreate(kLensArea.left, kLensArea.top, kLensArea.right - kLensArea.left,
                       kLensArea.bottom - kLensArea.top);
  PIX* cutOut = pixClipRectangle(photo, box, nullptr);
  boxDestroy(&box);
  pixDestroy(&photo);
  return cutOut;
}

// The photograph written and swapped in; with argument 1 the spare kept from the previous write is
// removed first (untimed), as at a run's first capture or when a reader still held the old file.
void BM_WriteSnapshotPng(benchmark::State& state) {
  for (auto _ : state) {
    if (state.range(0) == 1) {
      state.PauseTiming();
      RemoveSpareSnapshotFile("out.png");
      state.ResumeTiming();
    }
    WriteSnapshotPng("out.png", kScreenWidth, kScreenHeight, context->frame.data(),
                     context->frame.size());
  }
  state.counters["file_bytes"] = static_cast<double>(fs::file_size("out.png"));
}

void BM_ReadBackCropBmp(benchmark::State& state) {
  WriteSnapshotPng("out.png", kScreenWidth, kScreenHeight, context->frame.data(),
                   context->frame.size());
  for (auto _ : state) {
    PIX* cutOut = ReadBackLensArea();
    WriteCutOutBmp(cutOut, "cropped.bmp");
    pixDestroy(&cutOut);
  }
}

// The photograph made ready for the engine from memory, the rows a lens area's reading needs: what
// each capture does now instead of reading "out.png" back.
void BM_PhotographFromFrame(benchmark::State& state) {
  for (auto _ : state) {
    const PixHolder photo(PhotographFromFrame({context->frame.data(), kScreenWidth, kScreenHeight},
                                              PhotographRowsRead({kLensArea, {}, {}})));
    benchmark::DoNotOptimize(photo.get());
  }
}

// The same rows read back from "out.png", as each capture did before.
void BM_ReadSnapshotRows(benchmark::State& state) {
  WriteSnapshotPng("out.png", kScreenWidth, kScreenHeight, context->frame.data(),
                   context->frame.size());
  for (auto _ : state) {
    const PixHolder photo(ReadSnapshotRows("out.png", PhotographRowsRead({kLensArea, {}, {}})));
    benchmark::DoNotOptimize(photo.get());
  }
}

// What the normalization of the engine's image adds to each capture, on the lens cut-out.
void BM_MakeEngineImage(benchmark::State& state) {
  WriteSnapshotPng("out.png", kScreenWidth, kScreenHeight, context->frame.data(),
                   context->frame.size());
  const PixHolder cutOut(ReadBackLensArea());
  for (auto _ : state) {
    const PixHolder engineImage(MakeEngineImage(cutOut.get()));
    benchmark::DoNotOptimize(engineImage.get());
  }
}

void BM_RecognizeLensArea(benchmark::State& state) {
  WriteSnapshotPng("out.png", kScreenWidth, kScreenHeight, context->frame.data(),
                   context->frame.size());
  for (auto _ : state) {
    context->text = RecognizeLensArea(context->recognizer, {kLensArea, {}, {}}).text;
  }
  state.counters["text_bytes"] = static_cast<double>(context->text.size());
}

void BM_WholeChain(benchmark::State& state) {
  for (auto _ : state) {
    WriteSnapshotPng("out.png", kScreenWidth, kScreenHeight, context->frame.data(),
                     context->frame.size());
    context->text = RecognizeLensArea(context->recognizer, {kLensArea, {}, {}}).text;
  }
}

void BM_EngineAlone(benchmark::State& state) {
  WriteSnapshotPng("out.png", kScreenWidth, kScreenHeight, context->frame.data(),
                   context->frame.size());
  PIX* cutOut = ReadBackLensArea();
  for (auto _ : state) {
    EngineOf(*context->recognizer).SetImage(cutOut);
    char* text = EngineOf(*context->recognizer).GetUTF8Text();
    benchmark::DoNotOptimize(text);
    delete[] text;
    EngineOf(*context->recognizer).Clear();
  }
  pixDestroy(&cutOut);
}

// Milliseconds since `start`.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Runs the engine alone on the lens area of the current "out.png" and returns its time in ms.
double TimeEngineAlone() {
  PIX* cutOut = ReadBackLensArea();
  const auto start = std::chrono::steady_clock::now();
  EngineOf(*context->recognizer).SetImage(cutOut);
  char* text = EngineOf(*context->recognizer).GetUTF8Text();
  benchmark::DoNotOptimize(text);
  delete[] text;
  EngineOf(*context->recognizer).Clear();
  const double elapsed = MillisecondsSince(start);
  pixDestroy(&cutOut);
  return elapsed;
}

// The chain and the engine alone in pairs, alternating which goes first, so that both see the
// same machine: on a shared machine the load drifts between separate benchmarks. The iteration
// time is the chain's; the counters give both means and their ratio.
void BM_ChainVersusEngine(benchmark::State& state) {
  double chainTotal = 0;
  double engineTotal = 0;
  bool engineFirst = false;
  for (auto _ : state) {
    if (engineFirst) engineTotal += TimeEngineAlone();
    const auto start = std::chrono::steady_clock::now();
    WriteSnapshotPng("out.png", kScreenWidth, kScreenHeight, context->frame.data(),
                     context->frame.size());
    context->text = RecognizeLensArea(context->recognizer, {kLensArea, {}, {}}).text;
    const double chain = MillisecondsSince(start);
    chainTotal += chain;
    if (!engineFirst) engineTotal += TimeEngineAlone();
    engineFirst = !engineFirst;
    state.SetIterationTime(chain / 1000);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["chain_ms"] = chainTotal / n;
  state.counters["engine_ms"] = engineTotal / n;
  state.counters["chain_per_engine"] = chainTotal / engineTotal;
}

// A lens full of running text on a page larger than it (a 14 px serif paragraph at 2x), read
// three ways in turn, so that all three see the same machine: the chain as the program runs it
// (the page around the lens's source), the chain reading the lens area as it is (as it did
// before), and the engine alone (SetImage + GetUTF8Text) on the region the chain reads, magnified
// and normalized as the chain gives it to the engine. The iteration time is the chain's.
void BM_RunningTextPaired(benchmark::State& state) {
  const WholeWordsCase* chosen = &RunningTextCases().front();
  for (const WholeWordsCase& c : RunningTextCases()) {
    if (std::string(c.name) == "SerifAt14Zoom2") chosen = &c;
  }
  PlacedCase placed = PlaceCase(*chosen);
  std::vector<unsigned char>& frame = placed.screen.frame;
  const LensArea area = placed.screen.area;
  const LensArea lensAlone{area.shown, {}, {}};
  WriteSnapshotPng("out.png", kTextScreenWidth, kTextScreenHeight, frame.data(), frame.size());
  PixHolder engineImage;
  {
    const PixHolder photo(pixRead("out.png"));
    ReadingRegion reading;
    engineImage.reset(EngineImageFor(photo.get(), area, &reading));
  }
  const auto chain = [&](const LensArea& lens) {
    const auto start = std::chrono::steady_clock::now();
    WriteSnapshotPng("out.png", kTextScreenWidth, kTextScreenHeight, frame.data(), frame.size());
    context->text = RecognizeLensArea(context->recognizer, lens).text;
    return MillisecondsSince(start);
  };
  const auto engineAlone = [&] {
    const auto start = std::chrono::steady_clock::now();
    tesseract::TessBaseAPI& engine = EngineOf(*context->recognizer);
    engine.SetImage(engineImage.get());
    const EngineText text(engine.GetUTF8Text());
    engine.Clear();
    return MillisecondsSince(start);
  };
  double wholeTotal = 0;
  double lensTotal = 0;
  double engineTotal = 0;
  int turn = 0;
  for (auto _ : state) {
    double whole = 0;
    // Each of the three goes first in turn.
    for (int i = 0; i < 3; ++i) {
      switch ((turn + i) % 3) {
        case 0:
          whole = chain(area);
          break;
        case 1:
          lensTotal += chain(lensAlone);
          break;
        default:
          engineTotal += engineAlone();
      }
    }
    ++turn;
    wholeTotal += whole;
    state.SetIterationTime(whole / 1000);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["chain_ms"] = wholeTotal / n;
  state.counters["lens_alone_chain_ms"] = lensTotal / n;
  state.counters["engine_on_region_ms"] = engineTotal / n;
  state.counters["chain_per_lens_alone"] = wholeTotal / lensTotal;
  state.counters["chain_per_engine_on_region"] = wholeTotal / engineTotal;
}

// The engine's work on a lens full of running text (the page around the source: layout of the
// region and its qualifying lines) with `range(0)` engines in all, paired with the recognizer's
// own engine alone on the same image and lines, each going first in turn. The iteration time is
// the several engines'; the counters give both means, their ratio and how many lines were read.
void BM_EnginesOnLines(benchmark::State& state) {
  const char* name = state.range(1) == 0 ? "SerifAt14Zoom2" : "SansAt13Zoom1_5Dark";
  const WholeWordsCase* chosen = &RunningTextCases().front();
  for (const WholeWordsCase& c : RunningTextCases()) {
    if (std::string(c.name) == name) chosen = &c;
  }
  PlacedCase placed = PlaceCase(*chosen);
  const LensArea area = placed.screen.area;
  WriteSnapshotPng("out.png", kTextScreenWidth, kTextScreenHeight, placed.screen.frame.data(),
                   placed.screen.frame.size());
  const PixHolder photo(pixRead("out.png"));
  ReadingRegion reading;
  const PixHolder image(EngineImageFor(photo.get(), area, &reading));
  Recognizer* recognizer = CreateRecognizerWith("tessdata", static_cast<int>(state.range(0)));
  if (recognizer == nullptr || image == nullptr) {
    state.SkipWithError("no recognizer or no image");
    return;
  }
  const int engines = WaitForEngines(*recognizer);
  const auto timed = [&](EngineUse use) {
    const auto start = std::chrono::steady_clock::now();
    const std::string text = ReadEngineImage(*recognizer, image.get(), area, reading, use);
    EngineOf(*recognizer).Clear();
    benchmark::DoNotOptimize(text.data());
    return std::make_pair(MillisecondsSince(start), text);
  };
  // Once each, untimed: every engine's first reading is slower than later ones.
  const std::string lines = timed(EngineUse::kAllEngines).second;
  timed(EngineUse::kOwnEngine);
  double severalTotal = 0;
  double oneTotal = 0;
  bool oneFirst = false;
  for (auto _ : state) {
    if (oneFirst) oneTotal += timed(EngineUse::kOwnEngine).first;
    const double several = timed(EngineUse::kAllEngines).first;
    if (!oneFirst) oneTotal += timed(EngineUse::kOwnEngine).first;
    oneFirst = !oneFirst;
    severalTotal += several;
    state.SetIterationTime(several / 1000);
  }
  DestroyRecognizer(recognizer);
  const double n = static_cast<double>(state.iterations());
  state.counters["engines"] = engines;
  state.counters["lines"] = static_cast<double>(std::count(lines.begin(), lines.end(), '\n'));
  state.counters["several_ms"] = severalTotal / n;
  state.counters["one_ms"] = oneTotal / n;
  state.counters["several_per_one"] = severalTotal / oneTotal;
}

// One encoder setting tried for "out.png": zlib level, zlib strategy, PNG row filters, IDAT
// chunk size in KiB (-1 or 0 leaves libpng's default).
struct Setting {
  int level;
  int strategy;
  int filters;
  int idatKib;
};

// The setting a benchmark's arguments name.
Setting SettingOf(const benchmark::State& state) {
  return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
          static_cast<int>(state.range(2)), static_cast<int>(state.range(3))};
}

// The file a setting is written to.
std::string SettingFile(const Setting& s) {
  return "setting-" + std::to_string(s.level) + "-" + std::to_string(s.strategy) + "-" +
         std::to_string(s.filters) + "-" + std::to_string(s.idatKib) + ".png";
}

// Encodes the frame like WriteSnapshotPng, but with the given setting (-1 leaves libpng's
// default).
// NOTE: only trivially destructible locals live between setjmp and libpng's longjmp.
bool EncodeWithSetting(const char* path, const Setting& s) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_bytep* rows = static_cast<png_bytep*>(std::malloc(kScreenHeight * sizeof(png_bytep)));
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (s.level >= 0) png_set_compression_level(png, s.level);
    if (s.strategy >= 0) png_set_compression_strategy(png, s.strategy);
    if (s.filters >= 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, s.filters);
    if (s.idatKib > 0) png_set_compression_buffer_size(png, std::size_t{1024} * s.idatKib);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int32_t i = 0; i < kScreenHeight; ++i) {
      rows[kScreenHeight - 1 - i] =
          context->frame.data() + static_cast<std::size_t>(i) * kScreenWidth * 4;
    }
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  std::free(rows);
  return ok;
}

void BM_PngSettingWrite(benchmark::State& state) {
  const Setting setting = SettingOf(state);
  const std::string path = SettingFile(setting);
  for (auto _ : state) {
    EncodeWithSetting(path.c_str(), setting);
  }
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(path));
}

void BM_PngSettingReadBack(benchmark::State& state) {
  const Setting setting = SettingOf(state);
  const std::string path = SettingFile(setting);
  EncodeWithSetting(path.c_str(), setting);
  for (auto _ : state) {
    PIX* photo = pixRead(path.c_str());
    benchmark::DoNotOptimize(photo);
    pixDestroy(&photo);
  }
}

// The whole chain with the snapshot encoded at the given setting instead of the chosen one.
void BM_WholeChainWithSetting(benchmark::State& state) {
  const Setting setting = SettingOf(state);
  for (auto _ : state) {
    EncodeWithSetting("out.png", setting);
    context->text = RecognizeLensArea(context->recognizer, {kLensArea, {}, {}}).text;
  }
}

// The settings tried: libpng's defaults; zlib level 0 (stored), 1 and 3 with and without row
// filtering; zlib's run-length and Huffman-only strategies; the IDAT chunk size.
void PngSettings(benchmark::internal::Benchmark* b) {
  b->ArgNames({"level", "strategy", "filters", "idat_kib"});
  b->Args({-1, -1, -1, 0});
  b->Args({0, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE, 0});
  b->Args({0, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE, 64});
  b->Args({0, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE, 1024});
  b->Args({1, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE, 0});
  b->Args({1, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE, 1024});
  b->Args({1, Z_DEFAULT_STRATEGY, PNG_FILTER_SUB, 0});
  b->Args({1, Z_DEFAULT_STRATEGY, PNG_FILTER_UP, 0});
  b->Args({1, Z_RLE, PNG_FILTER_NONE, 0});
  b->Args({1, Z_HUFFMAN_ONLY, PNG_FILTER_NONE, 0});
  b->Args({3, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE, 0});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The chain at libpng's defaults and at zlib level 1, against the chosen setting.
void ChainSettings(benchmark::internal::Benchmark* b) {
  b->ArgNames({"level", "strategy", "filters", "idat_kib"});
  b->Args({-1, -1, -1, 0});
  b->Args({1, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE, 1024});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_WriteSnapshotPng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBackCropBmp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhotographFromFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSnapshotRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MakeEngineImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecognizeLensArea)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_EngineAlone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_WholeChain)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ChainVersusEngine)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(BM_RunningTextPaired)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(5);
BENCHMARK(BM_EnginesOnLines)
    ->ArgNames({"engines", "page"})
    ->ArgsProduct({{1, 2, 3, 4, 5, 6}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2);
BENCHMARK(BM_PngSettingWrite)->Apply(PngSettings);
BENCHMARK(BM_PngSettingReadBack)->Apply(PngSettings);
BENCHMARK(BM_WholeChainWithSetting)->Apply(ChainSettings);

}  // namespace

// Runs the benchmarks in a temporary working folder whose "tessdata" links to the English data.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!EnglishDataInstalled()) {
    std::fprintf(stderr, "English recognition data (eng.traineddata) is not installed\n");
    return 1;
  }
  const ScopedWorkingFolder folder(true);
  // The program's own memory settings, so that read-backs reuse their blocks as the program's do.
  UseReusedImageMemory();
  KeepFreedHeapMemory();

  BenchContext shared;
  context = &shared;
  RenderScreen(shared.frame.data());
  shared.recognizer = CreateRecognizer();
  int status = 1;
  if (shared.recognizer != nullptr) {
    benchmark::RunSpecifiedBenchmarks();
    status = 0;
  }
  DestroyRecognizer(shared.recognizer);
  benchmark::Shutdown();
  return status;
}
