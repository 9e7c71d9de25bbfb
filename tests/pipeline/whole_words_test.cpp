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

// A desktop's top bar is a solid dark band above the page, and the lens's source may take in part
// of it when the pointer is near the screen's top. The band reads as nothing, and no line outside
// the source comes back in its place: for each line the band may end above, the source's top
// inside the band (more than half of it, so that the layout's band counts as shown) and its bottom
// a pixel or two above the next line down, which the reading region still takes in.
TEST_F(WholeWordsTest, DarkBandAboveThePageReadsAsNothing) {
  const WholeWordsCase& c = RunningTextCases().front();
  for (std::size_t first = 1; first < 4; ++first) {
    for (int gapBelow = 1; gapBelow <= 3; ++gapBelow) {
      SCOPED_TRACE("band ending above line " + std::to_string(first) + ", source ending " +
                   std::to_string(gapBelow) + " px above a line");
      PlacedCase placed = PlaceCase(c);
      DrawnScreen& screen = placed.screen;
      const std::vector<DrawnLine>& lines = screen.lines;
      const int height = screen.area.source.bottom - screen.area.source.top;
      const int bandBottom = static_cast<int>(lines[first].top) - 20;
      const int bandTop = std::max(0, bandBottom - 32);
      // The source's bottom just above the first line that starts below its reach.
      const int reach = bandBottom - 18 + height;
      std::size_t below = first;
      while (below < lines.size() && lines[below].top < reach) ++below;
      ASSERT_LT(below, lines.size());
      const int bottom = static_cast<int>(lines[below].top) - gapBelow;
      const ScreenRect source{screen.area.source.left, bottom - height, screen.area.source.right,
                              bottom};
      ASSERT_GT(source.top, bandTop);
      ASSERT_LT(source.top, bandBottom);
      for (int y = bandTop; y < bandBottom; ++y) {
        unsigned char* row =
            screen.frame.data() +
            static_cast<std::size_t>(kTextScreenHeight - 1 - y) * kTextScreenWidth * 4;
        std::fill(row, row + std::size_t{kTextScreenWidth} * 4, 0);
      }
      ASSERT_TRUE(WriteSnapshotPng("out.png", kTextScreenWidth, kTextScreenHeight,
                                   screen.frame.data(), screen.frame.size())
                      .ok());
      std::vector<DrawnLine> shown;
      for (const DrawnLine& line : lines) {
        if (line.top >= bandBottom) shown.push_back(line);
      }
      const bool noCut[4] = {false, false, false, false};
      const std::string meant = MeantText(shown, source, noCut, screen.area.ownWindow);
      const Recognition read =
          RecognizeLensArea(recognizer, LensArea{screen.area.shown, source, screen.area.ownWindow});
      ASSERT_EQ(read.status, RecognizeStatus::kRecognized);
      EXPECT_LE(CharacterErrorRate(meant, read.text), 0.02)
          << "meant:\n"
          << CollapseWhitespace(meant) << "read:\n"
          << CollapseWhitespace(read.text);
    }
  }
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
