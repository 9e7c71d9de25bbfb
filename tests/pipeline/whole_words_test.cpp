// Running text larger than the lens: every line at least half shown comes back whole, with every
// word that shows at all; nothing else comes back. The expected text follows from where cairo drew
// each word, not from the engine.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "pipeline/holders.h"
#include "pipeline/reading_region.h"
#include "pipeline/recognizer.h"
#include "pipeline/recognizer_parts.h"
#include "pipeline/snapshot_png.h"
#include "pipeline/text_normalize.h"
#include "tests/pipeline/pipeline_test_support.h"
#include "tests/pipeline/running_text.h"
#include "tests/pipeline/styled_pages.h"

namespace {

// A line of the output that is no line of the page: compared with the page line it is nearest
// to, more than a third of it differs.
bool OnPage(const std::string& line, const std::vector<DrawnLine>& lines) {
  for (const DrawnLine& drawn : lines) {
    std::string whole;
    for (const DrawnWord& word : drawn.words) whole += (whole.empty() ? "" : " ") + word.text;
    // The output line may hold only part of the page line: compare with the words it spans.
    if (whole.find(line) != std::string::npos || CharacterErrorRate(line, whole) <= 0.34) {
      return true;
    }
    for (std::size_t from = 0; from < drawn.words.size(); ++from) {
      std::string part;
      for (std::size_t to = from; to < drawn.words.size(); ++to) {
        part += (part.empty() ? "" : " ") + drawn.words[to].text;
        if (CharacterErrorRate(part, line) <= 0.34) return true;
        if (part.size() > line.size() + 8) break;
      }
    }
  }
  return false;
}

class WholeWordsTest : public WithRecognizer<> {};

TEST_F(WholeWordsTest, LensOnRunningTextReadsWholeLinesAndWholeWords) {
  double total = 0;
  for (const WholeWordsCase& c : RunningTextCases()) {
    SCOPED_TRACE(c.name);
    PlacedCase placed = PlaceCase(c);
    DrawnScreen& screen = placed.screen;
    ASSERT_TRUE(WriteSnapshotPng("out.png", kTextScreenWidth, kTextScreenHeight,
                                 screen.frame.data(), screen.frame.size())
                    .ok());
    const Recognition read = RecognizeLensArea(recognizer, screen.area);
    ASSERT_EQ(read.status, RecognizeStatus::kRecognized);
    const std::string& text = read.text;
    const std::string& meant = placed.meant;
    const double rate = CharacterErrorRate(meant, text);
    total += rate;
    EXPECT_LE(rate, 0.05) << "meant:\n"
                          << CollapseWhitespace(meant) << "read:\n"
                          << CollapseWhitespace(text);
    std::istringstream lines(CollapseWhitespace(text));
    std::string line;
    while (std::getline(lines, line)) EXPECT_TRUE(OnPage(line, screen.lines)) << line;
    std::printf("%-34s CER %5.1f %%\n", c.name, 100 * rate);
  }
  EXPECT_LE(total / static_cast<double>(RunningTextCases().size()), 0.02);
}

// The benchmarks time the engine alone on the image and reading the recognizer builds for a lens
// area; that reference must be the recognizer's own work, text for text, on a page read beyond the
// lens and on a lens area read as it is.
TEST_F(WholeWordsTest, EngineAloneOnItsImageReadsWhatTheRecognizerReads) {
  PlacedCase placed = PlaceCase(RunningTextCases().front());
  DrawnScreen& screen = placed.screen;
  ASSERT_TRUE(WriteSnapshotPng("out.png", kTextScreenWidth, kTextScreenHeight, screen.frame.data(),
                               screen.frame.size())
                  .ok());
  const PixHolder photo(pixRead("out.png"));
  ASSERT_NE(photo.get(), nullptr);
  for (const LensArea& area : {screen.area, LensArea{screen.area.shown, {}, {}}}) {
    const Recognition read = RecognizeLensArea(recognizer, area);
    ASSERT_EQ(read.status, RecognizeStatus::kRecognized);
    ReadingRegion reading;
    const PixHolder image(EngineImageFor(photo.get(), area, &reading));
    ASSERT_NE(image.get(), nullptr);
    const std::string alone = ReadEngineImage(*recognizer, image.get(), area, reading);
    EngineOf(*recognizer).Clear();
    EXPECT_FALSE(alone.empty());
    EXPECT_EQ(NormalizeLineBreaks(alone.c_str()), read.text);
  }
}

}  // namespace
