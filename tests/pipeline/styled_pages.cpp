// Lens cut-outs of styled UI text on panels surrounded by desktop.
#include "tests/pipeline/styled_pages.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

// The panel inside the unmagnified 480 x 135 area: desktop shows on every side.
constexpr double kPanelLeft = 40;
constexpr double kPanelTop = 12;
constexpr double kPanelRight = 440;
constexpr double kPanelBottom = 123;
// Text starts 16 pixels inside the panel's left edge, and columns begin at x = 56, 168 and 280.
// Cells are not measured, so one wider than 112 pixels runs into the next column.
constexpr double kTextLeft = 56;
constexpr double kColumnStep = 112;

// Sets cairo's source to a 0xRRGGBB colour.
void SetColour(cairo_t* cr, uint32_t rgb) {
  // Cairo takes each channel as a fraction from 0 to 1: 0x2B4A80 splits into 43, 74 and 128,
  // giving about 0.17, 0.29 and 0.50.
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
}

// Draws the desktop, the panel and the text at screen size.
void DrawUnmagnified(cairo_t* cr, const TextStyle& style, const Desktop& desktop) {
  // Each layer covers the one before, so the desktop must come first, then the panel, then the
  // text.
  SetColour(cr, desktop.colour);
  cairo_paint(cr);
  SetColour(cr, style.panel);
  cairo_rectangle(cr, kPanelLeft, kPanelTop, kPanelRight - kPanelLeft, kPanelBottom - kPanelTop);
  cairo_fill(cr);
  cairo_select_font_face(cr, style.family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, style.size);
  const double step = style.size * 1.55;
  // Centres the block of lines on the panel's middle, y = 67.5; the 0.35 em moves the baseline
  // down because glyphs stand mostly above it. Three rows at size 14 step by 21.7 and get
  // baselines 50.7, 72.4 and 94.1.
  const double firstBaseline = (kPanelTop + kPanelBottom) / 2 -
                               step * static_cast<double>(style.rows.size() - 1) / 2 +
                               style.size * 0.35;
  for (std::size_t row = 0; row < style.rows.size(); ++row) {
    SetColour(cr, row == 0 ? style.firstLine : style.text);
    const double baseline = firstBaseline + step * static_cast<double>(row);
    for (std::size_t cell = 0; cell < style.rows[row].size(); ++cell) {
      cairo_move_to(cr, kTextLeft + kColumnStep * static_cast<double>(cell), baseline);
      cairo_show_text(cr, style.rows[row][cell]);
    }
  }
}

}  // namespace

// Five everyday styles of UI text.
const std::vector<TextStyle>& TextStyles() {
  // Entries are filled by position: panel, text and first-line colours share one type, so swapping
  // them still compiles.
  static const std::vector<TextStyle> styles = {
      {"DarkDialog",
       0x2B4A80,
       0xFFFFFF,
       0xFFFFFF,
       "DejaVu Sans",
       14,
       {{"Save changes to the report before"},
        {"closing? Your edits will be lost"},
        {"if you do not save them now."}}},
      {"Terminal",
       0x0C0C0C,
       0xCCCCCC,
       0x4AD04A,
       "DejaVu Sans Mono",
       13,
       {{"user@host:~/src$ make test"},
        {"Built target scrivlume"},
        {"100% tests passed, 0 tests failed"}}},
      {"TintedTable",
       0xFFF3B0,
       0x4A4A4A,
       0x4A4A4A,
       "DejaVu Sans",
       12,
       {{"North", "1,204.50", "+18.5%"},
        {"South", "987.25", "-3.2%"},
        {"East", "2,310.00", "+7.9%"},
        {"West", "645.75", "+0.4%"}}},
      {"LinkText",
       0xE1E1E1,
       0x0B57D0,
       0x0B57D0,
       "DejaVu Sans",
       14,
       {{"Learn more about privacy settings"},
        {"Manage your account and devices"},
        {"View recent sign-in activity"}}},
      {"Paragraph",
       0xFFFFFF,
       0x000000,
       0x000000,
       "DejaVu Sans",
       14,
       {{"The quick brown fox jumps over the"},
        {"lazy dog while the reader takes"},
        {"42 words from the screen."}}},
  };
  return styles;
}

// A mid-gray, a dark-mode and a white desktop.
const std::vector<Desktop>& Desktops() {
  static const std::vector<Desktop> desktops = {
      {"MidGray", 0x808080}, {"Dark", 0x202020}, {"White", 0xFFFFFF}};
  return desktops;
}

std::vector<unsigned char> DrawLensPage(const TextStyle& style, const Desktop& desktop) {
  // The text is rasterised at 480 x 135 and then enlarged as a bitmap. Drawing it straight at
  // double scale would give sharp glyphs instead of the softened ones of a magnified screen.
  cairo_surface_t* screen =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPageWidth / 2, kPageHeight / 2);
  cairo_t* cr = cairo_create(screen);
  DrawUnmagnified(cr, style, desktop);
  cairo_destroy(cr);
  cairo_surface_flush(screen);

  cairo_surface_t* lens = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPageWidth, kPageHeight);
  cr = cairo_create(lens);
  // The scale must precede setting the source, whose placement is fixed by the transformation in
  // force at that moment. The filter must follow it, since it belongs to the pattern that call
  // creates.
  cairo_scale(cr, 2, 2);
  cairo_set_source_surface(cr, screen, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Cairo requires a flush before the surface's memory is read directly.
  cairo_surface_flush(lens);

  // Cairo's RGB24 is blue, green, red, unused in memory on little-endian machines, top row first.
  std::vector<unsigned char> frame(static_cast<std::size_t>(kPageWidth) * kPageHeight * 4);
  const unsigned char* data = cairo_image_surface_get_data(lens);
  const int stride = cairo_image_surface_get_stride(lens);
  for (int32_t y = 0; y < kPageHeight; ++y) {
    // Flips the rows: y = 0, the top, lands in frame row 269, and y = 269 in row 0.
    unsigned char* row =
        frame.data() + static_cast<std::size_t>(kPageHeight - 1 - y) * kPageWidth * 4;
    // Cairo may pad its rows, so the source advances by the stride while the frame stays tightly
    // packed at 3840 bytes a row.
    std::memcpy(row, data + static_cast<std::size_t>(y) * stride, std::size_t{kPageWidth} * 4);
    for (int32_t x = 0; x < kPageWidth; ++x) row[x * 4 + 3] = 0;
  }
  // The pixel pointer refers to memory owned by this surface, so it can go only after the copy.
  cairo_surface_destroy(lens);
  cairo_surface_destroy(screen);
  return frame;
}

std::string ExpectedText(const TextStyle& style) {
  std::string text;
  for (const auto& row : style.rows) {
    for (std::size_t cell = 0; cell < row.size(); ++cell) {
      if (cell > 0) text += ' ';
      text += row[cell];
    }
    text += '\n';
  }
  return text;
}

// Splits into lines at CR or LF and rebuilds them with single spaces.
std::string CollapseWhitespace(const std::string& text) {
  std::string result;
  std::string line;
  // Blank lines add nothing, so CR LF counts as one break: "a  b\r\nc" becomes "a b\nc\n".
  auto endLine = [&] {
    std::istringstream words(line);
    std::string word;
    std::string joined;
    while (words >> word) joined += (joined.empty() ? "" : " ") + word;
    if (!joined.empty()) result += joined + '\n';
    line.clear();
  };
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      endLine();
    } else {
      line += c;
    }
  }
  // Picks up a last line that has no line break after it.
  endLine();
  return result;
}

// Levenshtein distance over two rows of the table at a time.
double CharacterErrorRate(const std::string& expected, const std::string& actual) {
  const std::string a = CollapseWhitespace(expected);
  const std::string b = CollapseWhitespace(actual);
  if (a.empty()) return b.empty() ? 0.0 : 1.0;
  std::vector<std::size_t> previous(b.size() + 1);
  std::vector<std::size_t> current(b.size() + 1);
  // Turning an empty expectation into the first j characters takes j insertions.
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The three candidates are a character missing from the actual text, an extra one, and a
      // match or substitution.
      current[j] = std::min(
          {previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    }
    // The finished row is now in `previous`, which is why the result is read from there.
    std::swap(previous, current);
  }
  // Line ends count as characters: "cat" against "cart" is 1 edit over 4, or 0.25. Much surplus
  // output can push the rate above 1.
  return static_cast<double>(previous[b.size()]) / static_cast<double>(a.size());
}
