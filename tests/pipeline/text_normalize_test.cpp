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
  const char* name;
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
    testing::Values(LineBreakCase{"LineFeeds", "ab\ncd\n", "ab\r\ncd\r\n"},
                    LineBreakCase{"PairStaysOneBreak", "x\r\ny", "x\r\ny"},
                    LineBreakCase{"LoneCr", "x\ry", "x\r\ny"},
                    LineBreakCase{"LfThenCrAreTwoBreaks", "\n\r", "\r\n\r\n"},
                    LineBreakCase{"CrThenAPair", "\r\r\n", "\r\n\r\n"},
                    LineBreakCase{"BlankLineBetweenParagraphs", "\n\n", "\r\n\r\n"},
                    LineBreakCase{"NoBreaks", "no breaks", "no breaks"},
                    LineBreakCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<LineBreakCase>& info) { return std::string(info.param.name); });

}  // namespace
