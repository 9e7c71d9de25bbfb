// Screens of running text larger than the lens, and the text a reader of the lens means.
#include "tests/pipeline/running_text.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "lens/lens.h"

namespace {

constexpr const char* kProse =
    "Reading a page through a lens is a matter of patience: the eye follows one line after "
    "another, and a word that runs past the edge of the glass is still a whole word to the "
    "reader. Nobody wants fragments of letters when they copy a sentence out of a document, a "
    "terminal or a browser window. Machines with many monitors make this harder, because the "
    "pointer travels far and the lens keeps following it across every screen it reaches. "
    "Scrivlume photographs the screen, finds the lines under its lens and hands the words to the "
    "reader in the order in which they appear on the page, each line ending where the page ends "
    "it. Paragraphs of running text are wider and taller than the lens, so its edges cut them "
    "everywhere, and the reader still expects complete words and complete sentences afterwards.";

// These lines keep their indentation when drawn, but SetLine makes no word of leading spaces, so
// the expected text has none.
constexpr const char* kCode[] = {
    "static int CountWords(const char* text, int limit) {",
    "    int count = 0;",
    "    bool inside = false;",
    "    for (const char* p = text; *p != 0; ++p) {",
    "        if (*p == ' ' || *p == '\\n') {",
    "            inside = false;",
    "        } else if (!inside) {",
    "            inside = true;",
    "            count = count + 1;",
    "        }",
    "        if (count > limit) return limit;",
    "    }",
    "    return count;",
    "}",
};

// Sets cairo's source to a gray level.
void SetGray(cairo_t* cr, double level) { cairo_set_source_rgb(cr, level, level, level); }

// The words of `line` with their ink boxes, drawn from `x` on `baseline`.
DrawnLine SetLine(cairo_t* cr, const std::string& line, double x, double baseline) {
  // The extreme start values let the first word set both top and bottom. A line of nothing but
  // spaces keeps them and has no words; DrawScreen drops such a line.
  DrawnLine drawn{{}, 1e9, -1e9};
  std::size_t start = 0;
  while (start < line.size()) {
    if (line[start] == ' ') {
      ++start;
      continue;
    }
    std::size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    cairo_text_extents_t before;
    // Measuring uses the font and size currently set on `cr`, so both must be chosen before this
    // call, and must be the ones the line is then drawn with.
    cairo_text_extents(cr, line.substr(0, start).c_str(), &before);
    const std::string word = line.substr(start, end - start);
    cairo_text_extents_t ink;
    cairo_text_extents(cr, word.c_str(), &ink);
    // Spaces have no ink, so the advance of the text before the word places it.
    const double left = x + before.x_advance + ink.x_bearing;
    DrawnWord w{word, left, baseline + ink.y_bearing, left + ink.width,
                baseline + ink.y_bearing + ink.height};
    drawn.top = std::min(drawn.top, w.top);
    drawn.bottom = std::max(drawn.bottom, w.bottom);
    drawn.words.push_back(w);
    start = end;
  }
  // The line is shown in one piece from the same origin the boxes were measured from, so boxes and
  // ink belong together.
  cairo_move_to(cr, x, baseline);
  cairo_show_text(cr, line.c_str());
  return drawn;
}

// The lines of the page: prose wrapped to the screen, paragraph after paragraph, or source code.
std::vector<std::string> PageLines(cairo_t* cr, const PageStyle& style, double width) {
  std::vector<std::string> lines;
  // The font family decides the content: a name containing "Mono" gets the code block, repeated
  // whole until there are at least 80 lines. With 14 lines to a block that makes 84.
  if (std::strstr(style.family, "Mono") != nullptr) {
    while (lines.size() < 80) lines.insert(lines.end(), std::begin(kCode), std::end(kCode));
    return lines;
  }
  while (lines.size() < 80) {
    std::istringstream words(kProse);
    std::string word;
    std::string line;
    while (words >> word) {
      const std::string longer = line.empty() ? word : line + " " + word;
      cairo_text_extents_t extents;
      cairo_text_extents(cr, longer.c_str(), &extents);
      // Greedy wrapping: the word that would overflow starts the next line. The test for an empty
      // line lets a single word wider than the page stand alone instead of pushing an empty line
      // before it.
      if (extents.x_advance > width && !line.empty()) {
        lines.push_back(line);
        line = word;
      } else {
        line = longer;
      }
    }
    // The rest of the paragraph becomes a shorter last line, and the next round starts the prose
    // again on a new one.
    lines.push_back(line);
  }
  return lines;
}

// Our window where the pointer cases keep it: the screen's lower right, clear of their sources.
constexpr ScreenRect kCornerWindow{590, 620, 1590, 1000};

// The source rectangle the lens shows for the pointer at `x`, `y`.
ScreenRect SourceAt(float zoom, int32_t x, int32_t y) {
  return ComputeSourceRect(LensState{zoom}, x, y, kLensWidth, kLensHeight,
                           ScreenRect{0, 0, kTextScreenWidth, kTextScreenHeight});
}

// The word of `line` nearest the middle of the screen with at least four letters.
const DrawnWord& MiddleWord(const DrawnLine& line) {
  // The line must have at least one word, which holds for the lines DrawScreen returns. The first
  // word is a mere starting point: if it is shorter than four letters, the first longer word
  // replaces it whatever its distance. If no word has four letters, the first is returned.
  const DrawnWord* best = &line.words.front();
  for (const DrawnWord& word : line.words) {
    const double distance = std::abs((word.left + word.right) / 2 - kTextScreenWidth / 2.0);
    if (word.text.size() >= 4 &&
        (best->text.size() < 4 ||
         distance < std::abs((best->left + best->right) / 2 - kTextScreenWidth / 2.0))) {
      best = &word;
    }
  }
  return *best;
}

// The source and our window for a case, worked out on the drawn page.
void Place(const WholeWordsCase& c, ScreenRect* source, ScreenRect* window) {
  // The approximate size of the source, rounded down: a lens 960 wide at zoom 1.5 shows 640 pixels
  // of the page. The cases below use the halves to turn a wanted left or top edge into a pointer
  // position.
  const int32_t width = static_cast<int32_t>(kLensWidth / c.zoom);
  const int32_t height = static_cast<int32_t>(kLensHeight / c.zoom);
  // This first drawing serves just to get the line boxes. They depend on the style alone, so the 1
  // x 1 source and the window passed here do not matter, and PlaceCase gets the same boxes when it
  // draws the page again.
  const std::vector<DrawnLine> lines =
      DrawScreen(c.style, {0, 0, 1, 1}, c.zoom, kCornerWindow).lines;
  *window = kCornerWindow;
  // The cases work on the ninth and tenth lines, so the page must have at least ten.
  const DrawnLine& line = lines[8];
  switch (c.placement) {
    case Placement::kPointer: {
      int32_t x = c.x;
      int32_t y = c.y;
      *source = SourceOffEdges(lines, c.zoom, &x, &y, kLensWidth, kLensHeight, kTextScreenWidth,
                               kTextScreenHeight);
      return;
    }
    case Placement::kLineShownAtTop: {
      // The top edge is laid through the line so that `fraction` of its ink height stays below it.
      // Ink from 100 to 120 with a fraction of 0.4 gives a top of 112: 8 of 20 pixels show, and
      // MeantText leaves the line out. With 0.6 the top is 108, 12 pixels show, and the line
      // counts.
      const auto top =
          static_cast<int32_t>(std::lround(line.bottom - c.fraction * (line.bottom - line.top)));
      *source = SourceAt(c.zoom, 200 + width / 2, top + height / 2);
      return;
    }
    case Placement::kWordCutAtLastLetter: {
      // The left edge falls about 3 pixels before the word's right end, so just the tail of the
      // word lies in the source. A word ending at 400.6 gives an edge of 397.
      const auto left = static_cast<int32_t>(MiddleWord(lines[9]).right) - 3;
      *source = SourceAt(c.zoom, left + width / 2, static_cast<int32_t>(line.top) + height / 2);
      return;
    }
    case Placement::kWordCutAtFirstLetter: {
      // The mirror case: the right edge falls about 3 pixels past the word's start. Subtracting
      // the full width and adding its half gives the middle of a source that ends there, with the
      // same rounding as in the other cases.
      const auto right = static_cast<int32_t>(MiddleWord(lines[9]).left) + 3;
      *source =
          SourceAt(c.zoom, right - width + width / 2, static_cast<int32_t>(line.top) + height / 2);
      return;
    }
    // In this and the following cases the window is derived from the source, so the source must be
    // assigned first. Here the window starts 4 pixels to the right and overlaps the source's whole
    // height.
    case Placement::kWindowBeside:
      *source = SourceAt(c.zoom, c.x, c.y);
      *window = {source->right + 4, source->top - 120, source->right + 1004, source->bottom + 200};
      return;
    // The window is 1000 pixels wide and ends `gap` pixels before the source: with a source
    // starting at 700 and a gap of 60, its right edge is at 640.
    case Placement::kWindowLeft:
      *source = SourceAt(c.zoom, c.x, c.y);
      *window = {source->left - c.gap - 1000, source->top - 120, source->left - c.gap,
                 source->bottom + 200};
      return;
    // As above, but the window ends at the middle of the source's height, so lines in the lower
    // half have nothing covering their left part.
    case Placement::kWindowLeftUpperHalf:
      *source = SourceAt(c.zoom, c.x, c.y);
      *window = {source->left - c.gap - 1000, source->top - 300, source->left - c.gap,
                 (source->top + source->bottom) / 2};
      return;
    case Placement::kWindowAbove:
      *source = SourceAt(c.zoom, c.x, c.y);
      *window = {source->left - 200, source->top - c.gap - 400, source->right + 200,
                 source->top - c.gap};
      return;
    // The window starts above and to the left of the source and covers its top-left corner, so the
    // photograph no longer shows the page there.
    case Placement::kUnderWindow:
      *source = SourceAt(c.zoom, c.x, c.y);
      *window = {source->left - 200, source->top - 60, source->left + 800, source->top + 380};
      return;
  }
}

// Which sides of the source show nothing beyond them in the photograph.
void CutSides(const WholeWordsCase& c, const ScreenRect& source, bool (&cut)[4]) {
  // Under our window the text can be had from the lens's picture alone, which ends at the source's
  // edges. A side lying on the screen's edge is still not cut, since the page does not go on
  // there. In the other placements the photograph shows the page beyond the source. The order is
  // left, top, right, bottom.
  const bool under = c.placement == Placement::kUnderWindow;
  cut[0] = under && source.left > 0;
  cut[1] = under && source.top > 0;
  cut[2] = under && source.right < kTextScreenWidth;
  cut[3] = under && source.bottom < kTextScreenHeight;
}

// Each row gives name, style, zoom, placement, x, y, fraction and gap, with unused trailing values
// left out. The line and word placements ignore x and y. The table is built on the first call and
// lives to the end of the program, so references into it stay valid.
const std::vector<WholeWordsCase>& CasesTable() {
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
      {"SansAt11Zoom6", Sans(11), 6, Placement::kPointer, 700, 300},
      {"SansTopLeftScreenEdge", Sans(15), 2, Placement::kPointer, 3, 3},
      {"SerifTopRightScreenEdge", Serif(15, true), 2, Placement::kPointer, kTextScreenWidth - 3, 3},
      {"SansLineShown40PercentAtTop", Sans(16), 2, Placement::kLineShownAtTop, 0, 0, 0.4},
      {"SansLineShown60PercentAtTop", Sans(16), 2, Placement::kLineShownAtTop, 0, 0, 0.6},
      {"SerifLineShown40PercentZoom3", Serif(18), 3, Placement::kLineShownAtTop, 0, 0, 0.4},
      {"SerifLineShown60PercentZoom1_5", Serif(14, true), 1.5F, Placement::kLineShownAtTop, 0, 0,
       0.6},
      {"SansWordCutAtLastLetter", Sans(15), 2, Placement::kWordCutAtLastLetter},
      {"SansWordCutAtFirstLetter", Sans(15), 2, Placement::kWordCutAtFirstLetter},
      {"SerifWordCutAtFirstLetterZoom3", Serif(17), 3, Placement::kWordCutAtFirstLetter},
      {"SansOurWindowBeside", Sans(15), 2, Placement::kWindowBeside, 340, 330},
      {"SansOurWindow60pxLeft", Sans(15), 2, Placement::kWindowLeft, 900, 330, 0, 60},
      {"SerifOurWindow20pxLeftUpperHalf", Serif(16), 2, Placement::kWindowLeftUpperHalf, 1000, 420,
       0, 20},
      {"CodeOurWindow30pxLeftZoom3", Code(14), 3, Placement::kWindowLeft, 800, 300, 0, 30},
      {"SansOurWindow6pxAbove", Sans(15, true), 2, Placement::kWindowAbove, 800, 500, 0, 6},
      {"SerifUnderOurWindow", Serif(15), 2, Placement::kUnderWindow, 800, 300},
  };
  return cases;
}

}  // namespace

DrawnScreen DrawScreen(const PageStyle& style, const ScreenRect& source, float zoom,
                       const ScreenRect& window) {
  // The page is drawn on a surface of its own, because the lens must magnify the page without our
  // window. Taken from the photograph, its picture could contain the window itself.
  DrawnScreen screen;
  cairo_surface_t* page =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kTextScreenWidth, kTextScreenHeight);
  cairo_t* cr = cairo_create(page);
  SetGray(cr, style.lightOnDark ? 0.12 : 1.0);
  cairo_paint(cr);
  cairo_select_font_face(cr, style.family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, style.size);
  SetGray(cr, style.lightOnDark ? 0.85 : 0.0);
  const double margin = 12;
  // A whole number of pixels between baselines keeps each line at the same subpixel height. Size
  // 15 gives round(21.75) = 22, so the baselines are 27, 49, 71 and so on.
  const double step = std::round(style.size * 1.45);
  double baseline = margin + style.size;
  for (const std::string& line : PageLines(cr, style, kTextScreenWidth - 2 * margin)) {
    // The limit lies one font size below the screen, so that a line whose baseline is already off
    // the screen can still show its upper part at the bottom edge.
    if (baseline > kTextScreenHeight + style.size) break;
    screen.lines.push_back(SetLine(cr, line, margin, baseline));
    // A line without words would carry the start values of SetLine as its box and break
    // MiddleWord, which takes the first word unasked.
    if (screen.lines.back().words.empty()) screen.lines.pop_back();
    baseline += step;
  }
  cairo_destroy(cr);
  cairo_surface_flush(page);

  // Our window over the page, and the lens in it showing the page at the source, magnified.
  cairo_surface_t* photo =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kTextScreenWidth, kTextScreenHeight);
  cr = cairo_create(photo);
  cairo_set_source_surface(cr, page, 0, 0);
  cairo_paint(cr);
  SetGray(cr, 0.94);
  cairo_rectangle(cr, window.left, window.top, window.right - window.left,
                  window.bottom - window.top);
  cairo_fill(cr);
  // The lens picture sits inside the window, 8 pixels from its left and 30 from its top, leaving
  // room for a frame and a title bar.
  const ScreenRect shown{window.left + 8, window.top + 30, window.left + 8 + kLensWidth,
                         window.top + 30 + kLensHeight};
  cairo_save(cr);
  cairo_rectangle(cr, shown.left, shown.top, kLensWidth, kLensHeight);
  cairo_clip(cr);
  // After the move and the scaling, offsets count in page pixels, so the page point (source.left,
  // source.top) lands on the lens's top-left corner. At zoom 2 a point 10 pixels further right on
  // the page lands 20 pixels further right in the lens. The clip is set before, in screen pixels.
  cairo_translate(cr, shown.left, shown.top);
  cairo_scale(cr, zoom, zoom);
  cairo_set_source_surface(cr, page, -source.left, -source.top);
  // The filter belongs to the pattern made by the line above, so setting it earlier would have no
  // effect on this painting.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_destroy(cr);
  // Cairo requires a flush before the pixels are read directly through the data pointer.
  cairo_surface_flush(photo);

  // Cairo's RGB24 is blue, green, red, unused in memory on little-endian machines, top row first.
  screen.frame.resize(static_cast<std::size_t>(kTextScreenWidth) * kTextScreenHeight * 4);
  const unsigned char* data = cairo_image_surface_get_data(photo);
  const int stride = cairo_image_surface_get_stride(photo);
  for (int32_t y = 0; y < kTextScreenHeight; ++y) {
    // Rows are copied one at a time because their order is reversed and because cairo's stride may
    // be larger than width * 4.
    unsigned char* row = screen.frame.data() +
                         static_cast<std::size_t>(kTextScreenHeight - 1 - y) * kTextScreenWidth * 4;
    std::memcpy(row, data + static_cast<std::size_t>(y) * stride,
                std::size_t{kTextScreenWidth} * 4);
    // Cairo leaves the fourth byte undefined; the capture's layout has 0 there.
    for (int32_t x = 0; x < kTextScreenWidth; ++x) row[x * 4 + 3] = 0;
  }
  // `data` points into this surface, so it may go only after the rows are copied.
  cairo_surface_destroy(photo);
  cairo_surface_destroy(page);
  screen.area = {shown, source, window};
  return screen;
}

std::string MeantText(const std::vector<DrawnLine>& lines, const ScreenRect& source,
                      const bool (&cut)[4], const ScreenRect& window) {
  // An empty rectangle, such as a default one, means there is no window to avoid.
  const bool hasWindow = window.right > window.left && window.bottom > window.top;
  // A box that shares a pixel with our window.
  const auto underWindow = [&](double left, double top, double right, double bottom) {
    // The comparisons are strict, so a box that merely touches the window's edge does not count as
    // covered.
    return hasWindow && left < window.right && window.left < right && top < window.bottom &&
           window.top < bottom;
  };
  std::string text;
  for (const DrawnLine& line : lines) {
    const double shown =
        std::min<double>(line.bottom, source.bottom) - std::max<double>(line.top, source.top);
    // A line counts when at least half of its ink height is in the source. A line wholly outside
    // gives a negative value and is skipped by the same test.
    if (2 * shown < line.bottom - line.top) continue;
    // On a cut side nothing beyond the edge can be read, so a line reaching past it is left out
    // even when more than half of it shows.
    if ((cut[1] && line.top < source.top) || (cut[3] && line.bottom > source.bottom)) continue;
    // The window's top or bottom edge runs through the line's ink, which would leave sliced
    // letters.
    const bool edgeCrosses = (line.top < window.top && window.top < line.bottom) ||
                             (line.top < window.bottom && window.bottom < line.bottom);
    bool cutByWindow = false;
    std::string row;
    for (const DrawnWord& word : line.words) {
      // One part inside the source is enough for a word to be meant whole, unless the next test
      // finds it crossing a cut side.
      if (word.right <= source.left || word.left >= source.right) continue;
      if ((cut[0] && word.left < source.left) || (cut[2] && word.right > source.right)) continue;
      // This must come before the next test, which skips covered words: a single word sliced by
      // the window's edge drops the whole line below, not just that word.
      if (edgeCrosses && word.left < window.right && window.left < word.right) cutByWindow = true;
      if (underWindow(word.left, word.top, word.right, word.bottom)) continue;
      // Words are joined by one space whatever the gap on the page, and covered words leave no
      // mark.
      row += (row.empty() ? "" : " ") + word.text;
    }
    if (cutByWindow) continue;
    if (!row.empty()) text += row + '\n';
  }
  return text;
}

ScreenRect SourceOffEdges(const std::vector<DrawnLine>& lines, float zoom, int32_t* x, int32_t* y,
                          int32_t lensWidth, int32_t lensHeight, int32_t screenWidth,
                          int32_t screenHeight) {
  // Reads the pointer anew on each call, so it follows the steps made below.
  const auto at = [&] {
    return ComputeSourceRect(LensState{zoom}, *x, *y, lensWidth, lensHeight,
                             ScreenRect{0, 0, screenWidth, screenHeight});
  };
  ScreenRect source = at();
  // Moves the pointer down until no line is near the half-shown limit, where a pixel of difference
  // could change the expected text. The caller's x and y are changed along with it. After 40 steps
  // the search gives up and goes on with the last source, borderline or not.
  for (int tries = 0; tries < 40 && LineBorderline(lines, source); ++tries) {
    ++*y;
    source = at();
  }
  // Words come second because WordBorderline looks just at the lines the source touches, and the
  // steps down change which ones those are.
  for (int tries = 0; tries < 40 && WordBorderline(lines, source); ++tries) {
    ++*x;
    source = at();
  }
  return source;
}

bool LineBorderline(const std::vector<DrawnLine>& lines, const ScreenRect& source) {
  for (const DrawnLine& line : lines) {
    const double shown =
        std::min<double>(line.bottom, source.bottom) - std::max<double>(line.top, source.top);
    // The band lies around the half that MeantText uses as its limit. For ink 20 pixels high, more
    // than 8 and fewer than 12 shown is borderline; exactly 8 or 12 is not.
    const double fraction = shown / (line.bottom - line.top);
    if (fraction > 0.4 && fraction < 0.6) return true;
  }
  return false;
}

bool WordBorderline(const std::vector<DrawnLine>& lines, const ScreenRect& source) {
  for (const DrawnLine& line : lines) {
    if (line.bottom <= source.top || line.top >= source.bottom) continue;
    for (const DrawnWord& word : line.words) {
      for (const double edge :
           {static_cast<double>(source.left), static_cast<double>(source.right)}) {
        // Both ends of a word are held against both sides of the source. With an edge at 400, a
        // word ending at 398.5 is borderline and one ending at 398 is not.
        if (std::abs(word.left - edge) < 2 || std::abs(word.right - edge) < 2) return true;
      }
    }
  }
  return false;
}

const std::vector<WholeWordsCase>& RunningTextCases() { return CasesTable(); }

PlacedCase PlaceCase(const WholeWordsCase& c) {
  ScreenRect source{};
  ScreenRect window{};
  Place(c, &source, &window);
  // The page is drawn a second time, now with the real source and window, since Place needed the
  // line boxes to find them.
  PlacedCase placed{DrawScreen(c.style, source, c.zoom, window), {}};
  bool cut[4];
  CutSides(c, source, cut);
  // Under our window the words are read from the lens's picture, so the window hides none of them
  // and an empty one is passed. With the real one, MeantText would drop the words beneath it.
  placed.meant = MeantText(placed.screen.lines, source, cut,
                           c.placement == Placement::kUnderWindow ? ScreenRect{} : window);
  return placed;
}

// The breaks are a backslash followed by the letter n, two characters and not a newline;
// RunningTextLines splits at that pair.
const char* const kRunningTextPage =
    "Reading a page through a lens is a matter of patience: the eye follows one line after\\n"
    "another, and a word that runs past the edge of the glass is still a whole word to the\\n"
    "reader. Nobody wants fragments of letters when they copy a sentence out of a document,\\n"
    "a terminal or a browser window. Machines with many monitors make this harder, because\\n"
    "the pointer travels far and the lens keeps following it across every screen it reaches.\\n"
    "Scrivlume photographs the screen, finds the lines under its lens and hands the words to\\n"
    "the reader in the order in which they appear on the page, each line ending where it ends.";

// Each row holds a line's top and bottom, then one part per word with left, right and text,
// separated by bars: "10 22|5 40 Reading|44 50 a". With x = 100 and y = 200 the first word spans
// 105 to 140 on a line from 210 to 222. A file that cannot be opened gives no lines.
std::vector<DrawnLine> ReadWordBoxes(const std::string& path, int x, int y) {
  std::vector<DrawnLine> lines;
  std::ifstream file(path);
  std::string row;
  while (std::getline(file, row)) {
    std::istringstream parts(row);
    std::string part;
    std::getline(parts, part, '|');
    DrawnLine line{};
    std::istringstream(part) >> line.top >> line.bottom;
    line.top += y;
    line.bottom += y;
    while (std::getline(parts, part, '|')) {
      DrawnWord word{};
      // Reading the text stops at white space, so a word in the file cannot contain a space, nor a
      // bar.
      std::istringstream(part) >> word.left >> word.right >> word.text;
      word.left += x;
      word.right += x;
      line.words.push_back(word);
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> RunningTextLines() {
  // Starting with one empty line gives back() something to append to from the first character.
  std::vector<std::string> lines(1);
  for (const char* p = kRunningTextPage; *p != '\0'; ++p) {
    // Looking one character ahead stays within the string: p[0] is not the terminator here, so
    // p[1] is at worst the terminator itself.
    if (p[0] == '\\' && p[1] == 'n') {
      lines.emplace_back();
      // Steps onto the n; the loop's own step then passes it, so neither character of the pair
      // reaches a line.
      ++p;
    } else {
      lines.back() += *p;
    }
  }
  return lines;
}
