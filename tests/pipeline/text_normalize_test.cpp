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

// Normalized text, the text buffer's size, and what the buffer holds afterwards.
struct BoundedCopyCase {
  const char* name;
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
    testing::Values(BoundedCopyCase{"ExactlyFits", "ab\r\ncd\r\n", 9, "ab\r\ncd\r\n"},
                    BoundedCopyCase{"RoomToSpare", "ab\r\ncd\r\n", 100, "ab\r\ncd\r\n"},
                    BoundedCopyCase{"CutWouldSplitTheLastPair", "ab\r\ncd\r\n", 8, "ab\r\ncd"},
                    BoundedCopyCase{"CutBeforeTheLastPair", "ab\r\ncd\r\n", 7, "ab\r\ncd"},
                    BoundedCopyCase{"CutInAWord", "ab\r\ncd\r\n", 6, "ab\r\nc"},
                    BoundedCopyCase{"CutRightAfterAPair", "ab\r\ncd\r\n", 5, "ab\r\n"},
                    BoundedCopyCase{"CutWouldSplitTheFirstPair", "ab\r\ncd\r\n", 4, "ab"},
                    BoundedCopyCase{"OnlyHalfABreakFits", "\r\nx", 2, ""},
                    BoundedCopyCase{"OneCharacterFits", "abc", 2, "a"},
                    BoundedCopyCase{"RoomForTheNulOnly", "abc", 1, ""},
                    BoundedCopyCase{"EmptyText", "", 1, ""}),
    [](const testing::TestParamInfo<BoundedCopyCase>& info) {
      return std::string(info.param.name);
    });

TEST(BoundedCopyEdgeTest, ZeroSizedBufferIsLeftAlone) {
  char sentinel = '#';
  EXPECT_EQ(CopyTextBounded("abc", &sentinel, 0), 0u);
  EXPECT_EQ(sentinel, '#');
}

}  // namespace
