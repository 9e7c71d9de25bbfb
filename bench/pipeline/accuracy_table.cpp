// Prints the character error rate of each styled lens page read as the cut-out the lens shows
// (before) and through the recognizer, which hands the engine its normalized image (after).
// Run: build/bench/pipeline/accuracy_table [--text] (--text also prints what each case read).
#include <leptonica/allheaders.h>
#include <stdlib.h>
#include <tesseract/baseapi.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/holders.h"
#include "pipeline/recognizer.h"
#include "pipeline/snapshot_png.h"
#include "tests/pipeline/styled_pages.h"
#include "tests/support/work_folder.h"

namespace fs = std::filesystem;

namespace {

// The engine's text for "cropped.bmp" exactly as stored: what the engine read before.
std::string ReadCutOutAsIs(Recognizer* recognizer) {
  const PixHolder cutOut(pixRead("cropped.bmp"));
  if (cutOut.pix == nullptr) return {};
  tesseract::TessBaseAPI& engine = EngineOf(*recognizer);
  engine.SetImage(cutOut.pix);
  const EngineText text(engine.GetUTF8Text());
  engine.Clear();
  return text.text != nullptr ? text.text : "";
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
  std::vector<char> buffer(1 << 16);
  double beforeSum = 0;
  double afterSum = 0;
  int cases = 0;
  std::printf("| text style | desktop | CER before | CER after |\n|---|---|---|---|\n");
  for (const TextStyle& style : TextStyles()) {
    for (const Desktop& desktop : Desktops()) {
      std::vector<unsigned char> frame = DrawLensPage(style, desktop);
      WriteSnapshotPng("out.png", kPageWidth, kPageHeight, frame.data(), frame.size());
      std::memset(buffer.data(), 0, buffer.size());
      RecognizeLensArea(recognizer, {{0, 0, kPageWidth, kPageHeight}, {}, {}}, buffer.data(),
                        buffer.size());
      const std::string after = buffer.data();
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

}  // namespace

// Works in a temporary folder whose "tessdata" links to the English data.
int main(int argc, char** argv) {
  const bool showText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
  if (!EnglishDataInstalled()) {
    std::fprintf(stderr, "English recognition data (eng.traineddata) is not installed\n");
    return 1;
  }
  const ScopedWorkingFolder folder(true);
  Recognizer* recognizer = CreateRecognizer();
  const int status = recognizer != nullptr ? PrintTable(recognizer, showText) : 1;
  DestroyRecognizer(recognizer);
  return status;
}
