// Screens of running text larger than the lens, and the text a reader of the lens means.
#include "tests/pipeline/running_text.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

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
  cairo_move_to(cr, x, baseline);
  cairo_show_text(cr, line.c_str());
  return drawn;
}

// The lines of the page: prose wrapped to the screen, paragraph after paragraph, or source code.
std::vector<std::string> PageLines(cairo_t* cr, const PageStyle& style, double width) {
  std::vector<std::string> lines;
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
      if (extents.x_advance > width && !line.empty()) {
        lines.push_back(line);
        line = word;
      } else {
        line = longer;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

Screen DrawScreen(const PageStyle& style, const ScreenRect& source, float zoom,
                  const ScreenRect& window) {
  Screen screen;
  cairo_surface_t* page =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
  cairo_t* cr = cairo_create(page);
  SetGray(cr, style.lightOnDark ? 0.12 : 1.0);
  cairo_paint(cr);
  cairo_select_font_face(cr, style.family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, style.size);
  SetGray(cr, style.lightOnDark ? 0.85 : 0.0);
  const double margin = 12;
  const double step = std::round(style.size * 1.45);
  double baseline = margin + style.size;
  for (const std::string& line : PageLines(cr, style, kScreenWidth - 2 * margin)) {
    if (baseline > kScreenHeight + style.size) break;
    screen.lines.push_back(SetLine(cr, line, margin, baseline));
    if (screen.lines.back().words.empty()) screen.lines.pop_back();
    baseline += step;
  }
  cairo_destroy(cr);
  cairo_surface_flush(page);

  // Our window over the page, and the lens in it showing the page at the source, magnified.
  cairo_surface_t* photo =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
  cr = cairo_create(photo);
  cairo_set_source_surface(cr, page, 0, 0);
  cairo_paint(cr);
  SetGray(cr, 0.94);
  cairo_rectangle(cr, window.left, window.top, window.right - window.left,
                  window.bottom - window.top);
  cairo_fill(cr);
  const ScreenRect shown{window.left + 8, window.top + 30, window.left + 8 + kLensWidth,
                         window.top + 30 + kLensHeight};
  cairo_save(cr);
  cairo_rectangle(cr, shown.left, shown.top, kLensWidth, kLensHeight);
  cairo_clip(cr);
  cairo_translate(cr, shown.left, shown.top);
  cairo_scale(cr, zoom, zoom);
  cairo_set_source_surface(cr, page, -source.left, -source.top);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_destroy(cr);
  cairo_surface_flush(photo);

  // Cairo's RGB24 is blue, green, red, unused in memory on little-endian machines, top row first.
  screen.frame.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 4);
  const unsigned char* data = cairo_image_surface_get_data(photo);
  const int stride = cairo_image_surface_get_stride(photo);
  for (int32_t y = 0; y < kScreenHeight; ++y) {
    unsigned char* row =
        screen.frame.data() + static_cast<std::size_t>(kScreenHeight - 1 - y) * kScreenWidth * 4;
    std::memcpy(row, data + static_cast<std::size_t>(y) * stride, std::size_t{kScreenWidth} * 4);
    for (int32_t x = 0; x < kScreenWidth; ++x) row[x * 4 + 3] = 0;
  }
  cairo_surface_destroy(photo);
  cairo_surface_destroy(page);
  screen.area = {shown, source, window};
  return screen;
}

std::string MeantText(const std::vector<DrawnLine>& lines, const ScreenRect& source,
                      const bool (&cut)[4]) {
  std::string text;
  for (const DrawnLine& line : lines) {
    const double shown =
        std::min<double>(line.bottom, source.bottom) - std::max<double>(line.top, source.top);
    if (2 * shown < line.bottom - line.top) continue;
    if ((cut[1] && line.top < source.top) || (cut[3] && line.bottom > source.bottom)) continue;
    std::string row;
    for (const DrawnWord& word : line.words) {
      if (word.right <= source.left || word.left >= source.right) continue;
      if ((cut[0] && word.left < source.left) || (cut[2] && word.right > source.right)) continue;
      row += (row.empty() ? "" : " ") + word.text;
    }
    if (!row.empty()) text += row + '\n';
  }
  return text;
}
