// Lens cut-outs of ordinary UI text in several styles (dark dialog, terminal, tinted table, link
// text, paragraph), each on a panel surrounded by desktop, drawn with cairo as the lens shows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One way of showing text: the panel's colour, the text's colour(s), the font and the lines.
struct TextStyle {
  const char* name;
  uint32_t panel;      // 0xRRGGBB
  uint32_t text;       // 0xRRGGBB
  uint32_t firstLine;  // 0xRRGGBB of the first line (a prompt in another colour)
  const char* family;  // "DejaVu Sans" or "DejaVu Sans Mono"
  double size;         // pixels, unmagnified
  std::vector<std::vector<const char*>> rows;  // each row's cells, set in columns
};

// What surrounds the panel inside the lens.
struct Desktop {
  const char* name;
  uint32_t colour;  // 0xRRGGBB
};

// The styles and desktops the accuracy table and its tests go through.
const std::vector<TextStyle>& TextStyles();
const std::vector<Desktop>& Desktops();

// The lens cut-out's size: a 480 x 135 screen area magnified twice.
inline constexpr int32_t kPageWidth = 960;
inline constexpr int32_t kPageHeight = 270;

// Draws `style` on `desktop` at screen size, magnifies it twice with bilinear filtering as the
// lens does, and returns it as the capture leaves a frame: bottom-up rows of blue, green, red, 0.
std::vector<unsigned char> DrawLensPage(const TextStyle& style, const Desktop& desktop);

// The text the page shows: rows as lines, cells separated by one space, each line ended by "\n".
std::string ExpectedText(const TextStyle& style);

// Line breaks as "\n", runs of spaces as one, no blank lines, no space at a line's ends.
std::string CollapseWhitespace(const std::string& text);

// Edit distance between the collapsed texts over the expected text's length (1 for empty
// expectation with any output, 0 when both are empty).
double CharacterErrorRate(const std::string& expected, const std::string& actual);
