// Screens of running text larger than the lens, drawn with cairo, with the lens and our window on
// them, and the text a reader of the lens means, worked out from each word's drawn extents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/screen_types.h"
#include "pipeline/recognizer.h"

// How the page's text is set.
struct PageStyle {
  const char* family;  // "DejaVu Sans", "DejaVu Serif" or "DejaVu Sans Mono" (source code)
  double size;         // pixels
  bool lightOnDark;
};

// A word as drawn: its text and ink box in screen pixels.
struct DrawnWord {
  std::string text;
  double left, top, right, bottom;
};

// A line as drawn: its words, and its ink box's top and bottom.
struct DrawnLine {
  std::vector<DrawnWord> words;
  double top, bottom;
};

// The screen the tests photograph.
inline constexpr int32_t kTextScreenWidth = 1600;
inline constexpr int32_t kTextScreenHeight = 1000;
// The lens control's size, as the program's window has it on a 1920 x 1080 screen.
inline constexpr int32_t kLensWidth = 960;
inline constexpr int32_t kLensHeight = 270;

// A photograph of the screen: the page, and our window with the lens in it; bottom-up rows of
// blue, green, red, 0, as the capture leaves them.
struct DrawnScreen {
  std::vector<unsigned char> frame;
  std::vector<DrawnLine> lines;
  LensArea area;
};

// Draws the page in `style` over the whole screen (paragraphs of prose, or indented source code in
// the monospace family), then our window at `window` with the lens in it showing `source`
// magnified `zoom` times (bilinear, as the lens shows it) at the window's top left. Where `window`
// covers the source, the lens still shows the page under it, as the magnifier does.
DrawnScreen DrawScreen(const PageStyle& style, const ScreenRect& source, float zoom,
                       const ScreenRect& window);

// The text a reader of `source` means: each line with at least half its ink height inside it,
// with the words whose ink reaches into it; lines as "\n"-ended rows of single-spaced words.
// Sides in `cut` (left, top, right, bottom) show nothing beyond them: a word or line that crosses
// such a side is left out. A word that goes on under our `window`, and a line that our window's
// top or bottom edge crosses where its words are, are left out too; everything else the screen
// shows beside the source comes back whole.
std::string MeantText(const std::vector<DrawnLine>& lines, const ScreenRect& source,
                      const bool (&cut)[4], const ScreenRect& window = {});

// Where the pointer stands, and where our window is.
enum class Placement {
  kPointer,               // at `x`, `y`; our window in the screen's lower right
  kLineShownAtTop,        // the source's top edge leaves `fraction` of a line's height inside
  kWordCutAtLastLetter,   // the source's left edge runs through a word's last letter
  kWordCutAtFirstLetter,  // the source's right edge runs through a word's first letter
  kWindowBeside,          // our window starts just right of the source and covers the page there
  kWindowLeft,            // our window ends `gap` pixels left of the source, above to below it
  kWindowLeftUpperHalf,   // the same, but its bottom edge runs through the source's middle
  kWindowAbove,           // our window ends `gap` pixels above the source, wider than it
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
  int32_t gap = 0;
};

inline constexpr PageStyle Sans(double size, bool dark = false) {
  return {"DejaVu Sans", size, dark};
}
inline constexpr PageStyle Serif(double size, bool dark = false) {
  return {"DejaVu Serif", size, dark};
}
inline constexpr PageStyle Code(double size, bool dark = false) {
  return {"DejaVu Sans Mono", size, dark};
}

// A case drawn and placed: the photograph with the lens and our window, and the text it means.
struct PlacedCase {
  DrawnScreen screen;
  std::string meant;
};

// The cases: three families, sizes from 11 to 20 pixels, zooms 1.5, 2, 3 and 6, dark on light and
// light on dark, pointers across the page and at the screen's edges, and the cuts made on purpose.
const std::vector<WholeWordsCase>& RunningTextCases();

// Places `c` on its page and draws the photograph.
PlacedCase PlaceCase(const WholeWordsCase& c);

// The source rectangle of a `lensWidth` x `lensHeight` lens at `zoom` on a `screenWidth` x
// `screenHeight` screen for the pointer at (*x, *y), the pointer first moved down a pixel at a
// time while a line would show between 40 % and 60 %, then right while a word's ink would end
// within 2 pixels of an edge (at most 40 pixels each).
ScreenRect SourceOffEdges(const std::vector<DrawnLine>& lines, float zoom, int32_t* x, int32_t* y,
                          int32_t lensWidth, int32_t lensHeight, int32_t screenWidth,
                          int32_t screenHeight);

// True when some line shows between 40 % and 60 % of its height in `source`: the engine's line
// boxes and drawn ink boxes may differ by a pixel, so such positions are left to the cases made
// for them.
bool LineBorderline(const std::vector<DrawnLine>& lines, const ScreenRect& source);

// True when a word of a line inside `source` ends within 2 pixels of its left or right edge, for
// the same reason.
bool WordBorderline(const std::vector<DrawnLine>& lines, const ScreenRect& source);

// Seven lines of prose for the sample page (lines separated by backslash n), each wider than the
// lens's 480 screen pixels at 2x when set at 16 px.
extern const char* const kRunningTextPage;

// The lines of kRunningTextPage, one string each.
std::vector<std::string> RunningTextLines();

// The lines the sample page wrote with --boxes to `path`, moved by the page window's position.
std::vector<DrawnLine> ReadWordBoxes(const std::string& path, int x, int y);
