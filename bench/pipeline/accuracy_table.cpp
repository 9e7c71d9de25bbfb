// Prints the character error rate of each styled lens page read as the cut-out the lens shows
// (before) and through the recognizer, which hands the engine its normalized image (after).
// Run: build/bench/pipeline/accuracy_table [--text] (--text also prints what each case read).
#include <leptonica/allheaders.h>
#include <stdlib.h>
#include <tesseract/baseapi.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/holders.h"
#include "pipeline/recognizer.h"
#include "pipeline/recognizer_parts.h"
#include "pipeline/snapshot_png.h"
#include "tests/pipeline/running_text.h"
#include "tests/pipeline/styled_pages.h"
#include "tests/support/work_folder.h"

namespace fs = std::filesystem;

namespace {

// The engine's text for "cropped.bmp" exactly as stored: what the engine read before.
std::string ReadCutOutAsIs(Recognizer* recognizer) {
  const PixHolder cutOut(pixRead("cropped.bmp"));
  if (cutOut == nullptr) return {};
  tesseract::TessBaseAPI& engine = EngineOf(*recognizer);
  engine.SetImage(cutOut.get());
  const EngineText text(engine.GetUTF8Text());
  engine.Clear();
  return text != nullptr ? text.get() : "";
}

// Replaces line breaks with " | " for a one-line listing.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : CollapseWhitespace(text))
    line += c == '\n' ? std::string(" | ") : std::string(1, c);
  return line;
}

// Goes through every style on every desktop and prints the table; returns the process status.
int PrintTable(Recognizer* recognizer, bool showText) {
  double beforeSum = 0;
  double afterSum = 0;
  int cases = 0;
  std::printf("| text style | desktop | CER before | CER after |\n|---|---|---|---|\n");
  for (const TextStyle& style : TextStyles()) {
    for (const Desktop& desktop : Desktops()) {
      std::vector<unsigned char> frame = DrawLensPage(style, desktop);
      WriteSnapshotPng("out.png", kPageWidth, kPageHeight, frame.data(), frame.size());
      const std::string after =
          RecognizeLensArea(recognizer, {{0, 0, kPageWidth, kPageHeight}, {}, {}}).text;
      const std::string before = ReadCutOutAsIs(recognizer);
      const std::string expected = ExpectedText(style);
      const double beforeRate = CharacterErrorRate(expected, before);
      const double afterRate = CharacterErrorRate(expected, after);
      beforeSum += beforeRate;
      afterSum += afterRate;
      ++cases;
      std::printf("| %s | %s | %.1f %% | %.1f %% |\n", style.name, desktop.name, 100 * beforeRate,
                  100 * afterRate);
      if (showText) {
        std::printf("|   before: %s\n|   after:  %s\n", OneLine(before).c_str(),
                    OneLine(after).c_str());
      }
    }
  }
  std::printf("| mean of %d cases | | %.2f %% | %.2f %% |\n", cases, 100 * beforeSum / cases,
              100 * afterSum / cases);
  return 0;
}

// Milliseconds `recognize` takes.
template <typename Recognize>
double TimeMs(Recognize recognize) {
  const auto start = std::chrono::steady_clock::now();
  recognize();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Reads each running-text case with the lens area alone, as it is (before), and with the page
// around the lens's source (after); prints the error rates and the times of both, paired.
int PrintRunningTextTable(Recognizer* recognizer, bool showText) {
  double beforeSum = 0;
  double afterSum = 0;
  double beforeMs = 0;
  double afterMs = 0;
  int cases = 0;
  std::printf(
      "| case | font | size | zoom | CER before | CER after | ms before | ms after |\n"
      "|---|---|---|---|---|---|---|---|\n");
  for (const WholeWordsCase& c : RunningTextCases()) {
    PlacedCase placed = PlaceCase(c);
    WriteSnapshotPng("out.png", kTextScreenWidth, kTextScreenHeight, placed.screen.frame.data(),
                     placed.screen.frame.size());
    const LensArea lensAlone{placed.screen.area.shown, {}, {}};
    std::string before;
    std::string after;
    auto read = [&](const LensArea& area, std::string* text) {
      *text = RecognizeLensArea(recognizer, area).text;
    };
    // Alternating which goes first, so that neither always meets a warmer machine.
    double b = 0;
    double a = 0;
    if (cases % 2 == 0) {
      b = TimeMs([&] { read(lensAlone, &before); });
      a = TimeMs([&] { read(placed.screen.area, &after); });
    } else {
      a = TimeMs([&] { read(placed.screen.area, &after); });
      b = TimeMs([&] { read(lensAlone, &before); });
    }
    const double beforeRate = CharacterErrorRate(placed.meant, before);
    const double afterRate = CharacterErrorRate(placed.meant, after);
    beforeSum += beforeRate;
    afterSum += afterRate;
    beforeMs += b;
    afterMs += a;
    ++cases;
    std::printf("| %s | %s | %.0f px | %.1f | %.1f %% | %.1f %% | %.0f | %.0f |\n", c.name,
                c.style.family, c.style.size, c.zoom, 100 * beforeRate, 100 * afterRate, b, a);
    if (showText) {
      std::printf("|   meant:  %s\n|   before: %s\n|   after:  %s\n", OneLine(placed.meant).c_str(),
                  OneLine(before).c_str(), OneLine(after).c_str());
    }
  }
  std::printf("| mean of %d cases | | | | %.2f %% | %.2f %% | %.0f | %.0f |\n", cases,
              100 * beforeSum / cases, 100 * afterSum / cases, beforeMs / cases, afterMs / cases);
  return 0;
}

}  // namespace

// Works in a temporary folder whose "tessdata" links to the English data.
int main(int argc, char** argv) {
  bool showText = false;
  bool runningText = false;
  for (int i = 1; i < argc; ++i) {
    showText = showText || std::strcmp(argv[i], "--text") == 0;
    runningText = runningText || std::strcmp(argv[i], "--running-text") == 0;
  }
  if (!EnglishDataInstalled()) {
    std::fprintf(stderr, "English recognition data (eng.traineddata) is not installed\n");
    return 1;
  }
  const ScopedWorkingFolder folder(true);
  Recognizer* recognizer = CreateRecognizer();
  int status = 1;
  if (recognizer != nullptr) {
    status = runningText ? PrintRunningTextTable(recognizer, showText)
                         : PrintTable(recognizer, showText);
  }
  DestroyRecognizer(recognizer);
  return status;
}
