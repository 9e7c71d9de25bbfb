// Line-break normalization and the bounded copy into the text buffer, without the engine.
#include "pipeline/text_normalize.h"

#include <gtest/gtest.h>

#include <memory>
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

// Normalized text, the text buffer's size, and what the buffer holds afterwards.
struct BoundedCopyCase {
  const char* normalized;
  std::size_t bufferSize;
  const char* kept;
};

// Prints a case as its table row.
void PrintTo(const BoundedCopyCase& c, std::ostream* out) {
  *out << '"' << Visible(c.normalized) << "\" in " << c.bufferSize << " bytes -> \""
       << Visible(c.kept) << '"';
}

class BoundedCopyTest : public testing::TestWithParam<BoundedCopyCase> {};

TEST_P(BoundedCopyTest, KeepsWhatFitsNulTerminatedWithoutHalfABreak) {
  const BoundedCopyCase& c = GetParam();
  // An exact-size heap block: AddressSanitizer reports any byte written past it.
  std::unique_ptr<char[]> buffer(new char[c.bufferSize]);
  std::fill_n(buffer.get(), c.bufferSize, '#');
  const std::size_t copied = CopyTextBounded(c.normalized, buffer.get(), c.bufferSize);
  EXPECT_EQ(copied, std::string(c.kept).size());
  EXPECT_EQ(std::string(buffer.get(), copied), c.kept);
  EXPECT_EQ(buffer[copied], '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoundedCopyTest,
    testing::Values(BoundedCopyCase{"ab\r\ncd\r\n", 9, "ab\r\ncd\r\n"},  // exactly fits
                    BoundedCopyCase{"ab\r\ncd\r\n", 100, "ab\r\ncd\r\n"},
                    BoundedCopyCase{"ab\r\ncd\r\n", 8, "ab\r\ncd"},  // cut would split CR LF
                    BoundedCopyCase{"ab\r\ncd\r\n", 7, "ab\r\ncd"},
                    BoundedCopyCase{"ab\r\ncd\r\n", 6, "ab\r\nc"},
                    BoundedCopyCase{"ab\r\ncd\r\n", 5, "ab\r\n"},  // cut right after a pair
                    BoundedCopyCase{"ab\r\ncd\r\n", 4, "ab"},      // cut would split CR LF
                    BoundedCopyCase{"\r\nx", 2, ""},               // only a half break fits
                    BoundedCopyCase{"abc", 2, "a"},                //
                    BoundedCopyCase{"abc", 1, ""},                 // room for the NUL only
                    BoundedCopyCase{"", 1, ""}));

TEST(BoundedCopyEdgeTest, ZeroSizedBufferIsLeftAlone) {
  char sentinel = '#';
  EXPECT_EQ(CopyTextBounded("abc", &sentinel, 0), 0u);
  EXPECT_EQ(sentinel, '#');
}

}  // namespace
