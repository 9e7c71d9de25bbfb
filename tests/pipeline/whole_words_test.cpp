// Running text larger than the lens: every line at least half shown comes back whole, with every
// word that shows at all; nothing else comes back. The expected text follows from where cairo drew
// each word, not from the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "lens/lens.h"
#include "pipeline/recognizer.h"
#include "pipeline/snapshot_png.h"
#include "tests/pipeline/pipeline_test_support.h"
#include "tests/pipeline/running_text.h"
#include "tests/pipeline/styled_pages.h"

namespace {

// Where the pointer stands, and where our window is.
enum class Placement {
  kPointer,               // at `x`, `y`; our window in the screen's lower right
  kLineShownAtTop,        // the source's top edge leaves `fraction` of a line's height inside
  kWordCutAtLastLetter,   // the source's left edge runs through a word's last letter
  kWordCutAtFirstLetter,  // the source's right edge runs through a word's first letter
  kWindowBeside,          // our window starts just right of the source and covers the page there
  kUnderWindow,           // the source lies under our window: the photograph shows the window
};

struct WholeWordsCase {
  const char* name;
  PageStyle style;
  float zoom;
  Placement placement;
  int32_t x = 0;
  int32_t y = 0;
  double fraction = 0;
};

constexpr PageStyle Sans(double size, bool dark = false) { return {"DejaVu Sans", size, dark}; }
constexpr PageStyle Serif(double size, bool dark = false) { return {"DejaVu Serif", size, dark}; }
constexpr PageStyle Code(double size, bool dark = false) {
  return {"DejaVu Sans Mono", size, dark};
}

// Our window where the pointer cases keep it: the screen's lower right, clear of their sources.
constexpr ScreenRect kCornerWindow{590, 620, 1590, 1000};

// The source rectangle the lens shows for the pointer at `x`, `y`.
ScreenRect SourceAt(float zoom, int32_t x, int32_t y) {
  return ComputeSourceRect(LensState{zoom}, x, y, kLensWidth, kLensHeight, kScreenWidth,
                           kScreenHeight);
}

// The word of `line` nearest the middle of the screen with at least four letters.
const DrawnWord& MiddleWord(const DrawnLine& line) {
  const DrawnWord* best = &line.words.front();
  for (const DrawnWord& word : line.words) {
    const double distance = std::abs((word.left + word.right) / 2 - kScreenWidth / 2.0);
    if (word.text.size() >= 4 &&
        (best->text.size() < 4 ||
         distance < std::abs((best->left + best->right) / 2 - kScreenWidth / 2.0))) {
      best = &word;
    }
  }
  return *best;
}

// True when some line shows between 40 % and 60 % of its height in `source`: the engine's line
// boxes and cairo's ink boxes may differ by a pixel, so such positions are left to the cases made
// for them.
bool LineBorderline(const std::vector<DrawnLine>& lines, const ScreenRect& source) {
  for (const DrawnLine& line : lines) {
    const double shown =
        std::min<double>(line.bottom, source.bottom) - std::max<double>(line.top, source.top);
    const double fraction = shown / (line.bottom - line.top);
    if (fraction > 0.4 && fraction < 0.6) return true;
  }
  return false;
}

// True when a word of a line inside `source` ends within 2 pixels of its left or right edge, for
// the same reason.
bool WordBorderline(const std::vector<DrawnLine>& lines, const ScreenRect& source) {
  for (const DrawnLine& line : lines) {
    if (line.bottom <= source.top || line.top >= source.bottom) continue;
    for (const DrawnWord& word : line.words) {
      for (const double edge :
           {static_cast<double>(source.left), static_cast<double>(source.right)}) {
        if (std::abs(word.left - edge) < 2 || std::abs(word.right - edge) < 2) return true;
      }
    }
  }
  return false;
}

// The source and our window for a case, worked out on the drawn page.
void Place(const WholeWordsCase& c, ScreenRect* source, ScreenRect* window) {
  const int32_t width = static_cast<int32_t>(kLensWidth / c.zoom);
  const int32_t height = static_cast<int32_t>(kLensHeight / c.zoom);
  const std::vector<DrawnLine> lines =
      DrawScreen(c.style, {0, 0, 1, 1}, c.zoom, kCornerWindow).lines;
  *window = kCornerWindow;
  const DrawnLine& line = lines[8];
  switch (c.placement) {
    case Placement::kPointer: {
      int32_t x = c.x;
      int32_t y = c.y;
      *source = SourceAt(c.zoom, x, y);
      for (int tries = 0; tries < 40 && LineBorderline(lines, *source); ++tries) {
        *source = SourceAt(c.zoom, x, ++y);
      }
      for (int tries = 0; tries < 40 && WordBorderline(lines, *source); ++tries) {
        *source = SourceAt(c.zoom, ++x, y);
      }
      return;
    }
    case Placement::kLineShownAtTop: {
      const auto top =
          static_cast<int32_t>(std::lround(line.bottom - c.fraction * (line.bottom - line.top)));
      *source = SourceAt(c.zoom, 200 + width / 2, top + height / 2);
      return;
    }
    case Placement::kWordCutAtLastLetter: {
      const auto left = static_cast<int32_t>(MiddleWord(lines[9]).right) - 3;
      *source = SourceAt(c.zoom, left + width / 2, static_cast<int32_t>(line.top) + height / 2);
      return;
    }
    case Placement::kWordCutAtFirstLetter: {
      const auto right = static_cast<int32_t>(MiddleWord(lines[9]).left) + 3;
      *source =
          SourceAt(c.zoom, right - width + width / 2, static_cast<int32_t>(line.top) + height / 2);
      return;
    }
    case Placement::kWindowBeside:
      *source = SourceAt(c.zoom, c.x, c.y);
      *window = {source->right + 4, source->top - 120, source->right + 1004, source->bottom + 200};
      return;
    case Placement::kUnderWindow:
      *source = SourceAt(c.zoom, c.x, c.y);
      *window = {source->left - 200, source->top - 60, source->left + 800, source->top + 380};
      return;
  }
}

// Which sides of the source show nothing beyond them in the photograph.
void CutSides(const WholeWordsCase& c, const ScreenRect& source, bool (&cut)[4]) {
  const bool under = c.placement == Placement::kUnderWindow;
  cut[0] = under && source.left > 0;
  cut[1] = under && source.top > 0;
  cut[2] = (under || c.placement == Placement::kWindowBeside) && source.right < kScreenWidth;
  cut[3] = under && source.bottom < kScreenHeight;
}

// The cases: three families, sizes from 11 to 20 pixels, zooms 1.5, 2 and 3, dark on light and
// light on dark, pointers across the page and at the screen's edges, and the cuts made on purpose.
const std::vector<WholeWordsCase>& Cases() {
  static const std::vector<WholeWordsCase> cases = {
      {"SansAt11Zoom2", Sans(11), 2, Placement::kPointer, 420, 260},
      {"SansAt13Zoom1_5Dark", Sans(13, true), 1.5F, Placement::kPointer, 900, 330},
      {"SansAt15Zoom3", Sans(15), 3, Placement::kPointer, 1200, 180},
      {"SansAt17Zoom2Dark", Sans(17, true), 2, Placement::kPointer, 640, 420},
      {"SansAt20Zoom1_5", Sans(20), 1.5F, Placement::kPointer, 380, 300},
      {"SerifAt12Zoom3Dark", Serif(12, true), 3, Placement::kPointer, 700, 240},
      {"SerifAt14Zoom2", Serif(14), 2, Placement::kPointer, 1000, 360},
      {"SerifAt16Zoom1_5", Serif(16), 1.5F, Placement::kPointer, 500, 200},
      {"SerifAt18Zoom2Dark", Serif(18, true), 2, Placement::kPointer, 820, 300},
      {"SerifAt20Zoom3", Serif(20), 3, Placement::kPointer, 300, 420},
      {"CodeAt11Zoom1_5", Code(11), 1.5F, Placement::kPointer, 330, 260},
      {"CodeAt13Zoom2Dark", Code(13, true), 2, Placement::kPointer, 260, 330},
      {"CodeAt15Zoom3", Code(15), 3, Placement::kPointer, 200, 200},
      {"CodeAt17Zoom2", Code(17), 2, Placement::kPointer, 480, 400},
      {"CodeAt20Zoom1_5Dark", Code(20, true), 1.5F, Placement::kPointer, 420, 300},
      {"SansTopLeftScreenEdge", Sans(15), 2, Placement::kPointer, 3, 3},
      {"SerifTopRightScreenEdge", Serif(15, true), 2, Placement::kPointer, kScreenWidth - 3, 3},
      {"SansLineShown40PercentAtTop", Sans(16), 2, Placement::kLineShownAtTop, 0, 0, 0.4},
      {"SansLineShown60PercentAtTop", Sans(16), 2, Placement::kLineShownAtTop, 0, 0, 0.6},
      {"SerifLineShown40PercentZoom3", Serif(18), 3, Placement::kLineShownAtTop, 0, 0, 0.4},
      {"SerifLineShown60PercentZoom1_5", Serif(14, true), 1.5F, Placement::kLineShownAtTop, 0, 0,
       0.6},
      {"SansWordCutAtLastLetter", Sans(15), 2, Placement::kWordCutAtLastLetter},
      {"SansWordCutAtFirstLetter", Sans(15), 2, Placement::kWordCutAtFirstLetter},
      {"SerifWordCutAtFirstLetterZoom3", Serif(17), 3, Placement::kWordCutAtFirstLetter},
      {"SansOurWindowBeside", Sans(15), 2, Placement::kWindowBeside, 340, 330},
      {"SerifUnderOurWindow", Serif(15), 2, Placement::kUnderWindow, 800, 300},
  };
  return cases;
}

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
  for (const WholeWordsCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    ScreenRect source{};
    ScreenRect window{};
    Place(c, &source, &window);
    Screen screen = DrawScreen(c.style, source, c.zoom, window);
    ASSERT_TRUE(WriteSnapshotPng("out.png", kScreenWidth, kScreenHeight, screen.frame.data(),
                                 screen.frame.size()));
    std::vector<char> buffer(65536);
    ASSERT_EQ(RecognizeLensArea(recognizer, screen.area, buffer.data(), buffer.size()), 0);
    const std::string text(buffer.data());
    bool cut[4];
    CutSides(c, source, cut);
    const std::string meant = MeantText(screen.lines, source, cut);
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
  EXPECT_LE(total / static_cast<double>(Cases().size()), 0.02);
}

}  // namespace
