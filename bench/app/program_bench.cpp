// Figures for the running program on the current X display (run it through scripts/with-xvfb):
// start to first lens frame, idle CPU, memory before and after 100 captures, and the time from
// the chord (the key press, and the tick that sees it) to the text in the box against the
// recognition engine alone on the same work: the region of each capture's photograph the engine
// read, and, as the earlier reference, the lens's crop.
#include <allheaders.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <tesseract/baseapi.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The X headers' macros clash with Tesseract's and the standard library's names; they come last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "bench/app/figures.h"
#include "bench/app/lens_gap.h"
#include "bench/app/screen_snapshot.h"
#include "pipeline/holders.h"
#include "pipeline/reading_region.h"
#include "pipeline/recognizer.h"
#include "pipeline/recognizer_parts.h"
#include "tests/support/child_process.h"
#include "tests/support/work_folder.h"
#include "tools/xdrive.h"

namespace {

namespace fs = std::filesystem;

// Runs the calling process (pid 0) or `pid` on the one CPU `cpu`; negative: leaves it as it is.
void PinToCpu(pid_t pid, int cpu) {
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_setaffinity(pid, sizeof set, &set);
}

// Resident memory of the process in KiB.
long RssKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// CPU time (user + system) the process has used, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  std::vector<std::string> fields;
  std::string field;
  for (size_t i = close + 2; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += text[i];
    }
  }
  // Fields 14 and 15 of /proc/PID/stat (utime, stime), counted from the state field as 3.
  const double ticks = std::stod(fields[11]) + std::stod(fields[12]);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// True when the pixels are not all the same colour.
bool HasContent(const std::vector<unsigned long>& pixels) {
  return std::any_of(pixels.begin(), pixels.end(),
                     [&](unsigned long p) { return p != pixels.front(); });
}

// What the program noted of its last capture in the times file: when the tick saw the chord, and
// the lens area it handed to the recognizer.
struct NotedCapture {
  Clock::time_point start;
  LensArea area{};
};

// Reads the last "start" and "area" lines the program appended to `path`.
NotedCapture LastNotedCapture(const fs::path& path) {
  std::ifstream times(path);
  NotedCapture noted;
  long long start = 0;
  std::string kind;
  while (times >> kind) {
    if (kind == "start") {
      times >> start;
    } else if (kind == "area") {
      for (ScreenRect* r : {&noted.area.shown, &noted.area.source, &noted.area.ownWindow}) {
        times >> r->left >> r->top >> r->right >> r->bottom;
      }
    }
  }
  noted.start = Clock::time_point(
      std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(start)));
  return noted;
}

// Runs the engine alone (SetImage + GetUTF8Text), configured as the program configures it, on the
// image file `runs` times; the median in ms. The reference before the engine read the region.
double EngineOnCropMs(Recognizer* recognizer, const fs::path& image, int runs) {
  Pix* pix = pixRead(image.c_str());
  if (pix == nullptr) return -1;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point start = Clock::now();
    tesseract::TessBaseAPI& engine = EngineOf(*recognizer);
    engine.SetImage(pix);
    char* text = engine.GetUTF8Text();
    times.push_back(Ms(start, Clock::now()));
    delete[] text;
    engine.Clear();
  }
  pixDestroy(&pix);
  return Median(times);
}

// Runs the engine alone on the work the program gave it for `area` of the photograph `photoPath`
// `runs` times: the recognizer's own image for the region is built first, untimed, then the
// engine's layout analysis and recognition of the qualifying lines are timed. The median in ms.
double EngineOnRegionMs(Recognizer* recognizer, const fs::path& photoPath, const LensArea& area,
                        int runs, EngineUse use = EngineUse::kOwnEngine) {
  PixHolder photo(pixRead(photoPath.c_str()));
  if (photo == nullptr) return -1;
  ReadingRegion reading;
  const PixHolder image(EngineImageFor(photo.get(), area, &reading));
  if (image == nullptr) return -1;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point start = Clock::now();
    const std::string text = ReadEngineImage(*recognizer, image.get(), area, reading, use);
    times.push_back(Ms(start, Clock::now()));
    EngineOf(*recognizer).Clear();
  }
  return Median(times);
}

}  // namespace

// Usage: program_bench PROGRAM SAMPLE_PAGE [CAPTURES]
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PROGRAM SAMPLE_PAGE [CAPTURES]\n", argv[0]);
    return 2;
  }
  const int captures = argc > 3 ? std::atoi(argv[3]) : 100;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "program_bench: cannot open the X display\n");
    return 1;
  }
  const fs::path work = MakeTempFolder("scrivlume-bench-");
  if (!LinkEnglishData(work)) {
    std::fprintf(stderr, "program_bench: English recognition data is not installed\n");
    return 1;
  }
  fs::current_path(work);
  // The engine alone, configured as the program's, runs in this process right after each capture
  // on that capture's work, so that both figures of a pair see the machine in the same state; so
  // do as many engines as the program reads with on this machine, on the same lines.
  Recognizer* engine = CreateRecognizerWith("tessdata", 1);
  Recognizer* several = CreateRecognizer();
  if (engine == nullptr || several == nullptr) return 1;
  const int engines = WaitForEngines(*several);

  // Two pages of ordinary 15 px screen text, one above the other; the lens, magnifying twice,
  // is full of text on each, and alternates between them so that every capture changes the box.
  // The pages lie right of the program's window, which takes the screen's top left quarter.
  const int pageX = std::max(1000, DisplayWidth(display, DefaultScreen(display)) / 2 + 40);
  const std::string pageLeft = std::to_string(pageX);
  const pid_t page = Spawn({argv[2], pageLeft.c_str(), "300", "520", "160",
                            "Scrivlume keeps a small window on top of the others.\\n"
                            "Its upper half is a lens that follows the pointer,\\n"
                            "and its lower half is a text box. Hold left Ctrl and\\n"
                            "click anywhere: it photographs the screen, cuts out\\n"
                            "what the lens shows, reads the text in it and puts\\n"
                            "the text in the box, ready to copy. Turn the wheel\\n"
                            "over the window to zoom in or out, a step a notch.",
                            "15"},
                           work, "/dev/null");
  const pid_t page2 = Spawn({argv[2], pageLeft.c_str(), "650", "520", "160",
                             "The quick brown fox jumps over the lazy dog while\\n"
                             "five dozen liquor jugs pack my box. Sphinx of black\\n"
                             "quartz, judge my vow: 42 wizards quickly jinx the\\n"
                             "gnomes before they vaporize. How vexingly quick\\n"
                             "daft zebras jump over 17 boxes of frozen pizza in\\n"
                             "the morning, and the jay, pig, fox, zebra and my\\n"
                             "wolves quack while 9 bright vixens jump and dwell.",
                             "15"},
                            work, "/dev/null");
  WaitForWindow(display, "Scrivlume sample page", 10000);
  SleepMs(500);
  const int targets[2][2] = {{pageX + 250, 380}, {pageX + 250, 730}};
  MovePointer(display, targets[0][0], targets[0][1]);

  const Clock::time_point started = Clock::now();
  // The program notes when its tick sees each chord, so both ends of the wait can be measured.
  const fs::path captureTimes = work / "capture-times.txt";
  setenv("SCRIVLUME_CAPTURE_TIMES", captureTimes.c_str(), 1);
  const pid_t program = Spawn({argv[1]}, work, "/dev/null");
  const auto box = WaitForWindow(display, "Scrivlume", 15000);
  if (!box) {
    std::fprintf(stderr, "program_bench: the program's window did not appear\n");
    return 1;
  }
  const int lensHeight = box->height / 2;
  while (!HasContent(Snapshot(display, box->x, box->y, box->width, lensHeight)) &&
         Ms(started, Clock::now()) < 15000) {
    SleepMs(2);
  }
  const double firstFrame = Ms(started, Clock::now());

  SleepMs(1000);
  const long rssBefore = RssKib(program);
  // The program's share of one core over the next five seconds, in per cent.
  const auto cpuShareOverFiveSeconds = [program] {
    const double cpuStart = CpuSeconds(program);
    const Clock::time_point start = Clock::now();
    SleepMs(5000);
    return (CpuSeconds(program) - cpuStart) / (Ms(start, Clock::now()) / 1000.0) * 100.0;
  };
  const double idleShare = cpuShareOverFiveSeconds();
  // Left Ctrl held without a click, as for Ctrl + C or Ctrl + wheel: the program keeps a recent
  // photograph meanwhile.
  PressKey(display, XK_Control_L, true);
  const double heldShare = cpuShareOverFiveSeconds();
  PressKey(display, XK_Control_L, false);
  SleepMs(500);
  // The lens's pace with left Ctrl held, while kept photographs are taken, against its pace
  // without.
  const LensGaps gapUp =
      LongestLensGapMs(display, pageX, box->x, box->y, box->width, lensHeight, false, 3000);
  const LensGaps gapHeld =
      LongestLensGapMs(display, pageX, box->x, box->y, box->width, lensHeight, true, 3000);
  MovePointer(display, targets[0][0], targets[0][1]);
  SleepMs(500);
  // How long left Ctrl goes down before the button at each chord (SCRIVLUME_BENCH_CTRL_LEAD_MS,
  // default 0: both at once, so the chord photographs the screen itself).
  const char* leadText = std::getenv("SCRIVLUME_BENCH_CTRL_LEAD_MS");
  const int ctrlLead = leadText != nullptr ? std::atoi(leadText) : 0;

  // NOTE: the virtual CPUs of this kind of machine differ in speed by up to 40 % at times, so for
  // the captures the program's main thread and the engine-alone runs share one CPU, and the
  // benchmark's polling stays off it. Machines with fewer than four CPUs are left unpinned.
  // Start-up and idle figures above are taken unpinned, as the program normally runs.
  const bool pin = sysconf(_SC_NPROCESSORS_ONLN) >= 4;
  const int programCpu = pin ? 1 : -1;
  const int pollCpu = pin ? 2 : -1;
  PinToCpu(program, programCpu);
  PinToCpu(0, pollCpu);
  // Per capture: key press to text, tick to text, and the engine alone on the region it read and
  // on the lens's crop (the reference before the engine read the region).
  std::vector<double> chordToText;
  std::vector<double> edgeToText;
  std::vector<double> engineRegion;
  std::vector<double> severalRegion;
  std::vector<double> engineCrop;
  const bool printEach = std::getenv("SCRIVLUME_BENCH_EACH") != nullptr;
  // NOTE: the poll watches the first line of the text box only: both pages start differently,
  // and a small grab keeps the poll from loading the X server the program is drawing through.
  const int textY = box->y + lensHeight + 2;
  const int stripHeight = 28;
  for (int i = 0; i < captures; ++i) {
    const int* target = targets[(i + 1) % 2];
    MovePointer(display, target[0], target[1]);
    SleepMs(60);
    const std::vector<unsigned long> before =
        Snapshot(display, box->x, textY, box->width, stripHeight);
    PressKey(display, XK_Control_L, true);
    if (ctrlLead > 0) SleepMs(ctrlLead);
    const Clock::time_point pressed = Clock::now();
    PressButton(display, 1, true);
    while (Snapshot(display, box->x, textY, box->width, stripHeight) == before &&
           Ms(pressed, Clock::now()) < 10000) {
      SleepMs(1);
    }
    const Clock::time_point shown = Clock::now();
    const NotedCapture noted = LastNotedCapture(captureTimes);
    chordToText.push_back(Ms(pressed, shown));
    edgeToText.push_back(Ms(noted.start, shown));
    PressButton(display, 1, false);
    PressKey(display, XK_Control_L, false);
    PinToCpu(0, programCpu);
    // The first capture's engine runs three times: the median leaves out this process's own first
    // run.
    const int runs = i == 0 ? 3 : 1;
    engineRegion.push_back(EngineOnRegionMs(engine, work / "out.png", noted.area, runs));
    severalRegion.push_back(
        EngineOnRegionMs(several, work / "out.png", noted.area, runs, EngineUse::kAllEngines));
    engineCrop.push_back(EngineOnCropMs(engine, work / "cropped.bmp", runs));
    PinToCpu(0, pollCpu);
    if (printEach) {
      std::printf(
          "capture %d: key %.1f ms, tick %.1f ms, engine on region %.1f ms (%d engines %.1f ms), "
          "on crop %.1f ms; resident %ld KiB\n",
          i + 1, chordToText.back(), edgeToText.back(), engineRegion.back(), engines,
          severalRegion.back(), engineCrop.back(), RssKib(program));
    }
    SleepMs(40);
  }
  // Left Ctrl held over a still lens 400 ms before each press: the kept photograph has been read
  // ahead by the press.
  std::vector<double> stillHeldToText;
  const int stillCaptures = std::min(captures, 20);
  for (int i = 0; i < stillCaptures; ++i) {
    // Every capture moves the lens to the other page, so that every one changes the box.
    const int* target = targets[(captures + i + 1) % 2];
    MovePointer(display, target[0], target[1]);
    SleepMs(60);
    const std::vector<unsigned long> before =
        Snapshot(display, box->x, textY, box->width, stripHeight);
    PressKey(display, XK_Control_L, true);
    SleepMs(400);
    const Clock::time_point pressed = Clock::now();
    PressButton(display, 1, true);
    while (Snapshot(display, box->x, textY, box->width, stripHeight) == before &&
           Ms(pressed, Clock::now()) < 10000) {
      SleepMs(1);
    }
    stillHeldToText.push_back(Ms(pressed, Clock::now()));
    PressButton(display, 1, false);
    PressKey(display, XK_Control_L, false);
    if (printEach)
      std::printf("still-held capture %d: key %.1f ms\n", i + 1, stillHeldToText.back());
    SleepMs(40);
  }
  const long rssAfter = RssKib(program);
  DestroyRecognizer(engine);
  DestroyRecognizer(several);

  std::printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("engines the program reads with: %d\n", engines);
  std::printf("start to first lens frame: %.0f ms\n", firstFrame);
  std::printf("idle CPU (5 s, no capture): %.2f %% of one core\n", idleShare);
  std::printf("left Ctrl held (5 s, no click): %.2f %% of one core\n", heldShare);
  std::printf(
      "longest gap between lens frames, pointer gliding (3 s): %.1f ms with left Ctrl "
      "up (%d of %d frames over 32 ms), %.1f ms with it held (%d of %d) (tick 16 ms)\n",
      gapUp.longestMs, gapUp.overTwoTicks, gapUp.frames, gapHeld.longestMs, gapHeld.overTwoTicks,
      gapHeld.frames);
  if (!stillHeldToText.empty()) {
    std::printf(
        "left Ctrl held still 400 ms before the press: key press to text %.1f ms "
        "(median of %zu; %.1f to %.1f ms)\n",
        Median(stillHeldToText), stillHeldToText.size(),
        *std::min_element(stillHeldToText.begin(), stillHeldToText.end()),
        *std::max_element(stillHeldToText.begin(), stillHeldToText.end()));
  }
  std::printf("left Ctrl down before each press: %d ms\n", ctrlLead);
  std::printf("resident memory before the first capture: %ld KiB\n", rssBefore);
  std::printf("resident memory after %d captures: %ld KiB (%+.1f %%)\n", captures, rssAfter,
              100.0 * static_cast<double>(rssAfter - rssBefore) / static_cast<double>(rssBefore));
  const auto ratios = [](const std::vector<double>& times, const std::vector<double>& engine,
                         std::size_t from, std::size_t to) {
    std::vector<double> r;
    for (std::size_t i = from; i < to; ++i) r.push_back(times[i] / engine[i]);
    return r;
  };
  const std::size_t n = chordToText.size();
  std::printf("%d engines on the region against one, in this process: first capture %.2fx", engines,
              severalRegion[0] / engineRegion[0]);
  if (n > 1) {
    std::printf("; later captures %.2fx (median of %zu)",
                Median(ratios(severalRegion, engineRegion, 1, n)), n - 1);
  }
  std::printf("\n");
  std::printf(
      "first capture: engine alone on the region %.1f ms (on its crop %.1f ms); "
      "key press to text %.1f ms: %.2fx (%.2fx of the crop); "
      "tick to text %.1f ms: %.2fx (%.2fx of the crop)\n",
      engineRegion[0], engineCrop[0], chordToText[0], chordToText[0] / engineRegion[0],
      chordToText[0] / engineCrop[0], edgeToText[0], edgeToText[0] / engineRegion[0],
      edgeToText[0] / engineCrop[0]);
  if (n > 1) {
    const auto later = [](const std::vector<double>& v) {
      return std::vector<double>(v.begin() + 1, v.end());
    };
    std::printf(
        "later captures (medians of %zu): engine alone on the region %.1f ms (on its crop %.1f "
        "ms); key press to text %.1f ms: %.2fx (%.2fx of the crop); tick to text %.1f ms: "
        "%.2fx (%.2fx of the crop)\n",
        n - 1, Median(later(engineRegion)), Median(later(engineCrop)), Median(later(chordToText)),
        Median(ratios(chordToText, engineRegion, 1, n)),
        Median(ratios(chordToText, engineCrop, 1, n)), Median(later(edgeToText)),
        Median(ratios(edgeToText, engineRegion, 1, n)),
        Median(ratios(edgeToText, engineCrop, 1, n)));
  }

  kill(program, SIGTERM);
  kill(page, SIGTERM);
  kill(page2, SIGTERM);
  waitpid(program, nullptr, 0);
  waitpid(page, nullptr, 0);
  waitpid(page2, nullptr, 0);
  XCloseDisplay(display);
  std::error_code ignored;
  if (std::getenv("SCRIVLUME_BENCH_KEEP") == nullptr) fs::remove_all(work, ignored);
  return 0;
}
