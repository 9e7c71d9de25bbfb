// Chord to text in the box, through the whole program: the native Linux build against the Windows
// build under Wine (with the stand-in Magnification.dll), on the same pages, pointer positions
// and lens, so both read the same crops. Rounds alternate the two programs so that a busy
// machine weighs on both alike. Run it with scripts/bench-wine-program.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// The X headers' macros clash with the standard library's names; they come last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "bench/app/figures.h"
#include "bench/app/lens_gap.h"
#include "bench/app/screen_snapshot.h"
#include "tests/support/child_process.h"
#include "tests/support/work_folder.h"
#include "tools/xdrive.h"

namespace {

namespace fs = std::filesystem;

// Runs a shell command in the Wine prefix of the benchmark, quietly.
void Shell(const std::string& command) {
  const std::string full = "WINEPREFIX='" + std::string(std::getenv("SCRIVLUME_WINEPREFIX")) +
                           "' " + command + " >/dev/null 2>&1";
  if (std::system(full.c_str()) != 0) return;
}

// Starts one program (`argv`) in `work`, makes `captures` chords alternating between two pointer
// positions over the Wine pages, and returns the key press to text-in-the-box times in ms.
std::vector<double> MeasureProgram(Display* display, const std::vector<std::string>& argv,
                                   const fs::path& work, Window page, int captures) {
  std::vector<double> times;
  const pid_t program = Spawn(argv, work, work / "stderr.txt");
  const auto box = WaitForWindow(display, "Scrivlume", 60000);
  if (!box) {
    std::fprintf(stderr, "wine_program_bench: %s showed no window\n", argv.back().c_str());
    Stop(program);
    return times;
  }
  // Keys reach Wine only through a Wine window with the focus: the page gets it, as a click would.
  Shell("xdotool windowactivate --sync " + std::to_string(page));
  SleepMs(2000);
  const int targets[2][2] = {{1250, 380}, {1250, 730}};
  // The first line of the text box changes with every capture: the pages start differently.
  const int textY = box->y + box->height / 2 + 2;
  for (int i = 0; i <= captures; ++i) {
    const int* target = targets[(i + 1) % 2];
    MovePointer(display, target[0], target[1]);
    SleepMs(80);
    const auto before = Snapshot(display, box->x, textY, box->width, 28);
    PressKey(display, XK_Control_L, true);
    const Clock::time_point pressed = Clock::now();
    PressButton(display, 1, true);
    while (Snapshot(display, box->x, textY, box->width, 28) == before &&
           Ms(pressed, Clock::now()) < 10000) {
      SleepMs(1);
    }
    // The first capture (engine's first run) is left out, as in the native program benchmark.
    if (i > 0) times.push_back(Ms(pressed, Clock::now()));
    PressButton(display, 1, false);
    PressKey(display, XK_Control_L, false);
    SleepMs(60);
  }
  // The lens's pace with left Ctrl up and held (the kept photograph taken meanwhile), and key
  // press to text after left Ctrl was held still 400 ms.
  const LensGaps gapUp =
      LongestLensGapMs(display, 1000, box->x, box->y, box->width, box->height / 2, false, 3000);
  const LensGaps gapHeld =
      LongestLensGapMs(display, 1000, box->x, box->y, box->width, box->height / 2, true, 3000);
  std::vector<double> still;
  for (int i = 0; i < 6; ++i) {
    const int* target = targets[(captures + i) % 2];
    MovePointer(display, target[0], target[1]);
    SleepMs(80);
    const auto before = Snapshot(display, box->x, textY, box->width, 28);
    PressKey(display, XK_Control_L, true);
    SleepMs(400);
    const Clock::time_point pressed = Clock::now();
    PressButton(display, 1, true);
    while (Snapshot(display, box->x, textY, box->width, 28) == before &&
           Ms(pressed, Clock::now()) < 10000) {
      SleepMs(1);
    }
    still.push_back(Ms(pressed, Clock::now()));
    PressButton(display, 1, false);
    PressKey(display, XK_Control_L, false);
    SleepMs(60);
  }
  std::printf(
      "  %s: longest lens gap, pointer gliding 3 s: %.1f ms Ctrl up (%d of %d frames over "
      "32 ms), %.1f ms Ctrl held (%d of %d); key press to text after a 0.4 s still hold: "
      "%.1f ms (median of %zu; %.1f to %.1f)\n",
      argv.size() > 1 ? "Wine" : "native", gapUp.longestMs, gapUp.overTwoTicks, gapUp.frames,
      gapHeld.longestMs, gapHeld.overTwoTicks, gapHeld.frames, Median(still), still.size(),
      *std::min_element(still.begin(), still.end()), *std::max_element(still.begin(), still.end()));
  RequestClose(display, box->window);
  if (!WaitExit(program, 10000)) Stop(program);
  return times;
}

}  // namespace

// Usage: wine_program_bench NATIVE_PROGRAM LAUNCHER SCRIVLUME_EXE HELPER_EXE TESSDATA_DIR
//                           [CAPTURES] [ROUNDS]     (SCRIVLUME_WINEPREFIX: the stand-in prefix)
int main(int argc, char** argv) {
  if (argc < 6 || std::getenv("SCRIVLUME_WINEPREFIX") == nullptr) {
    std::fprintf(stderr,
                 "usage: SCRIVLUME_WINEPREFIX=PREFIX %s NATIVE_PROGRAM LAUNCHER SCRIVLUME_EXE "
                 "HELPER_EXE TESSDATA_DIR [CAPTURES] [ROUNDS]\n",
                 argv[0]);
    return 2;
  }
  const std::string native = argv[1];
  const std::string launcher = argv[2];
  const int captures = argc > 6 ? std::atoi(argv[6]) : 20;
  const int rounds = argc > 7 ? std::atoi(argv[7]) : 3;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const fs::path work = MakeTempFolder("scrivlume-wine-bench-");
  fs::create_directory_symlink(argv[5], work / "tessdata");

  const pid_t openbox = Spawn({"/usr/bin/openbox", "--sm-disable"}, work, "/dev/null");
  SleepMs(1000);
  Shell("wineserver -k; wineserver -w; wineserver -p");
  const pid_t boot = Spawn({launcher, "wineboot"}, work, "/dev/null");
  WaitExit(boot, 60000);
  // Two pages of ordinary 16 px screen text, one above the other, in Wine windows of our own.
  const pid_t page1 = Spawn(
      {launcher, argv[4], "page", "1000", "300", "520", "180", "ffffff",
       "Scrivlume keeps a small window on top of the others.",
       "Its upper half is a lens that follows the pointer,",
       "and its lower half is a text box. Hold left Ctrl and",
       "click anywhere: it photographs the screen, cuts out",
       "what the lens shows, reads the text in it and puts", "the text in the box, ready to copy."},
      work, "/dev/null");
  const pid_t page2 =
      Spawn({launcher, argv[4], "page", "1000", "650", "520", "180", "fffffe",
             "The quick brown fox jumps over the lazy dog while",
             "five dozen liquor jugs pack my box. Sphinx of black",
             "quartz, judge my vow: 42 wizards quickly jinx the",
             "gnomes before they vaporize. How vexingly quick",
             "daft zebras jump over 17 boxes of frozen pizza in", "the morning, and the jay, pig."},
            work, "/dev/null");
  const auto page = WaitForWindow(display, "Scrivlume Wine page ffffff", 60000);
  WaitForWindow(display, "Scrivlume Wine page fffffe", 60000);
  if (!page) return 1;

  std::vector<double> nativeRounds;
  std::vector<double> wineRounds;
  for (int round = 0; round < rounds; ++round) {
    nativeRounds.push_back(Median(MeasureProgram(display, {native}, work, page->window, captures)));
    wineRounds.push_back(
        Median(MeasureProgram(display, {launcher, argv[3]}, work, page->window, captures)));
    std::printf("round %d: native %.1f ms, Wine %.1f ms (load average %.2f)\n", round + 1,
                nativeRounds.back(), wineRounds.back(), [] {
                  double load = 0;
                  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
                    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
                    std::fclose(f);
                  }
                  return load;
                }());
  }
  const double n = Median(nativeRounds);
  const double w = Median(wineRounds);
  std::printf("key press to text in the box, median of %d rounds of %d captures each:\n", rounds,
              captures);
  std::printf("  native Linux build:          %.1f ms\n", n);
  std::printf("  Windows build under Wine:    %.1f ms\n", w);
  std::printf("  Wine / native:               %.2f\n", w / n);

  kill(page1, SIGTERM);
  kill(page2, SIGTERM);
  Shell("wineserver -k; wineserver -w");
  kill(openbox, SIGTERM);
  WaitExit(page1, 5000);
  WaitExit(page2, 5000);
  WaitExit(openbox, 5000);
  XCloseDisplay(display);
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
