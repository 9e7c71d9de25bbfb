// Renders a desktop-like screen: flat panels, a document window full of small text, a lens area
// of magnified text, and a photograph-like corner that compresses badly.
#include "bench/pipeline/screen_image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

namespace {

// Builds a deterministic line of prose `length` characters or so long, from `seed`.
std::string ProseLine(uint32_t seed, std::size_t length) {
  static const char* const kWords[] = {
      "screen",  "reading", "lens",    "text",    "window",    "the",  "of",      "a",
      "pointer", "zoom",    "capture", "words",   "letters",   "line", "magnify", "and",
      "clearly", "small",   "print",   "program", "recognize", "to",   "with",    "page"};
  std::string line;
  uint32_t state = seed * 2654435761u + 12345u;
  while (line.size() < length) {
    state = state * 1103515245u + 12345u;
    if (!line.empty()) line += ' ';
    line += kWords[(state >> 16) % (sizeof kWords / sizeof kWords[0])];
  }
  line[0] = static_cast<char>(line[0] - 'a' + 'A');
  return line;
}

// Draws `rows` lines of prose in a box, `size` pixels high.
void DrawProse(cairo_t* cr, double x, double y, double size, int rows, std::size_t length,
               uint32_t seed) {
  cairo_set_font_size(cr, size);
  for (int i = 0; i < rows; ++i) {
    cairo_move_to(cr, x, y + size * 1.4 * (i + 1));
    cairo_show_text(cr, ProseLine(seed + i, length).c_str());
  }
}

// Fills a rectangle with smooth colour fields plus noise, like a photograph.
void DrawPhoto(unsigned char* data, int stride, int x0, int y0, int width, int height) {
  uint32_t noise = 987654321u;
  for (int y = y0; y < y0 + height; ++y) {
    unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = x0; x < x0 + width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const double u = (x - x0) / static_cast<double>(width);
      const double v = (y - y0) / static_cast<double>(height);
      const int grain = static_cast<int>(noise >> 28) - 8;
      const double sky = 0.5 + 0.5 * std::sin(u * 7.0 + v * 3.0);
      const double hill = 0.5 + 0.5 * std::cos(u * 11.0 - v * 5.0);
      row[x * 4 + 0] = static_cast<unsigned char>(std::clamp(60 + 150 * sky + grain, 0.0, 255.0));
      row[x * 4 + 1] = static_cast<unsigned char>(std::clamp(80 + 120 * hill + grain, 0.0, 255.0));
      row[x * 4 + 2] =
          static_cast<unsigned char>(std::clamp(40 + 100 * v * hill + grain, 0.0, 255.0));
      row[x * 4 + 3] = 255;
    }
  }
}

}  // namespace

void RenderScreen(unsigned char* frame) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
  cairo_t* cr = cairo_create(surface);
  // Desktop, task bar, a side panel.
  cairo_set_source_rgb(cr, 0.18, 0.32, 0.45);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
  cairo_rectangle(cr, 0, kScreenHeight - 40, kScreenWidth, 40);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.93, 0.93, 0.95);
  cairo_rectangle(cr, 0, 0, 300, kScreenHeight - 40);
  cairo_fill(cr);
  // The document window: title bar and white page.
  cairo_set_source_rgb(cr, 0.25, 0.25, 0.3);
  cairo_rectangle(cr, 320, 20, 1300, 36);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 320, 56, 1300, 960);
  cairo_fill(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_source_rgb(cr, 1, 1, 1);
  DrawProse(cr, 332, 20, 15, 1, 40, 7);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  DrawProse(cr, 12, 10, 13, 40, 30, 100);
  DrawProse(cr, 340, 60, 14, 17, 150, 200);
  DrawProse(cr, 340, 720, 14, 14, 150, 300);
  // The lens control: the text under the pointer, magnified twice.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, kLensArea.left, kLensArea.top, kLensArea.right - kLensArea.left,
                  kLensArea.bottom - kLensArea.top);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
  DrawProse(cr, kLensArea.left + 12, kLensArea.top - 4, 28, 6, 52, 400);
  cairo_destroy(cr);
  cairo_surface_flush(surface);

  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  DrawPhoto(data, stride, kScreenWidth - 560, kScreenHeight - 380, 520, 330);
  // cairo's RGB24 is blue, green, red, unused in memory on little-endian machines: the same
  // order as the frame buffer, only top-down.
  const std::size_t rowBytes = static_cast<std::size_t>(kScreenWidth) * 4;
  for (int32_t y = 0; y < kScreenHeight; ++y) {
    unsigned char* out = frame + static_cast<std::size_t>(kScreenHeight - 1 - y) * rowBytes;
    std::memcpy(out, data + static_cast<std::size_t>(y) * stride, rowBytes);
    for (std::size_t alpha = 3; alpha < rowBytes; alpha += 4) out[alpha] = 0;
  }
  cairo_surface_destroy(surface);
}
