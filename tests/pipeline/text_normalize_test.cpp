// Line-break normalization of the engine's text, without the engine.
#include "pipeline/text_normalize.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Spells CR and LF out, so that a failing case reads as its table row.
std::string Visible(const char* text) {
  std::string shown;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\r') {
      shown += "<CR>";
    } else if (*c == '\n') {
      shown += "<LF>";
    } else {
      shown += *c;
    }
  }
  return shown;
}

// Engine text and what it becomes.
struct LineBreakCase {
  const char* engineText;
  const char* normalized;
};

// Prints a case as its table row.
void PrintTo(const LineBreakCase& c, std::ostream* out) {
  *out << '"' << Visible(c.engineText) << "\" -> \"" << Visible(c.normalized) << '"';
}

class LineBreakTest : public testing::TestWithParam<LineBreakCase> {};

TEST_P(LineBreakTest, EveryBreakBecomesCrLf) {
  EXPECT_EQ(NormalizeLineBreaks(GetParam().engineText), GetParam().normalized);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineBreakTest,
    testing::Values(LineBreakCase{"ab\ncd\n", "ab\r\ncd\r\n"},  //
                    LineBreakCase{"x\r\ny", "x\r\ny"},          // a pair stays one break
                    LineBreakCase{"x\ry", "x\r\ny"},            // lone CR
                    LineBreakCase{"\n\r", "\r\n\r\n"},          // LF then CR: two breaks
                    LineBreakCase{"\r\r\n", "\r\n\r\n"},        // CR, then a pair
                    LineBreakCase{"\n\n", "\r\n\r\n"},          // blank line between paragraphs
                    LineBreakCase{"no breaks", "no breaks"},    //
                    LineBreakCase{"", ""}));

}  // namespace
