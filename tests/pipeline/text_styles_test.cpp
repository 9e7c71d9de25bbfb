// Styled UI text read through the recognizer on every desktop: the same text whatever surrounds it.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <ostream>
#include <string>
#include <vector>

#include "pipeline/holders.h"
#include "pipeline/recognizer.h"
#include "pipeline/snapshot_png.h"
#include "tests/pipeline/pipeline_test_support.h"
#include "tests/pipeline/styled_pages.h"

namespace {

// At most one character in fifty may be wrong (each page holds 70-100 characters, so one or two
// misread characters); every case read exactly when this was written.
constexpr double kTolerance = 0.02;

struct StyleOnDesktop {
  TextStyle style;
  Desktop desktop;
};

// Names a case in test output instead of dumping its bytes.
void PrintTo(const StyleOnDesktop& c, std::ostream* os) {
  *os << c.style.name << " on " << c.desktop.name;
}

// Every style on every desktop.
std::vector<StyleOnDesktop> AllCases() {
  std::vector<StyleOnDesktop> cases;
  for (const TextStyle& style : TextStyles()) {
    for (const Desktop& desktop : Desktops()) cases.push_back({style, desktop});
  }
  return cases;
}

// The frame as a Leptonica image, top row first, for comparing with "cropped.bmp".
PIX* FrameAsPix(const std::vector<unsigned char>& frame) {
  PIX* pix = pixCreate(kPageWidth, kPageHeight, 32);
  for (l_int32 y = 0; y < kPageHeight; ++y) {
    const unsigned char* row =
        frame.data() + static_cast<std::size_t>(kPageHeight - 1 - y) * kPageWidth * 4;
    for (l_int32 x = 0; x < kPageWidth; ++x) {
      const std::size_t at = static_cast<std::size_t>(x) * 4;
      pixSetRGBPixel(pix, x, y, row[at + 2], row[at + 1], row[at]);
    }
  }
  return pix;
}

class TextStylesTest : public WithRecognizer<testing::TestWithParam<StyleOnDesktop>> {};

TEST_P(TextStylesTest, ReadsTheTextAndStoresTheCutOutAsShown) {
  std::vector<unsigned char> frame = DrawLensPage(GetParam().style, GetParam().desktop);
  WriteSnapshotPng("out.png", kPageWidth, kPageHeight, frame.data(), frame.size());
  const Recognition read = RecognizeLensArea(recognizer, {{0, 0, kPageWidth, kPageHeight}, {}, {}});
  ASSERT_EQ(read.status, RecognizeStatus::kRecognized);
  const std::string& text = read.text;
  const std::string expected = ExpectedText(GetParam().style);
  EXPECT_FALSE(CollapseWhitespace(text).empty());
  EXPECT_LE(CharacterErrorRate(expected, text), kTolerance) << "expected:\n"
                                                            << expected << "read:\n"
                                                            << text;

  // The stored cut-out is the page as drawn, colours and all, not what the engine was handed.
  const PixHolder shown(FrameAsPix(frame));
  const PixHolder stored(pixRead("cropped.bmp"));
  ASSERT_NE(stored.get(), nullptr);
  l_int32 same = 0;
  pixEqual(shown.get(), stored.get(), &same);
  EXPECT_TRUE(same);
}

INSTANTIATE_TEST_SUITE_P(Pages, TextStylesTest, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<StyleOnDesktop>& info) {
                           return std::string(info.param.style.name) + "On" +
                                  info.param.desktop.name;
                         });

TEST(CharacterErrorRateTest, CountsEditsOverTheExpectedLength) {
  struct Case {
    const char* expected;
    const char* actual;
    double rate;
  };
  const Case cases[] = {
      {"abcd\n", "abcd\r\n", 0.0},         // line breaks of either kind
      {"a b\n", "  a   b \r\n\r\n", 0.0},  // runs of spaces and blank lines
      {"abcd\n", "abd\n", 1.0 / 5},        // one deletion
      {"abcd\n", "abxcd\n", 1.0 / 5},      // one insertion
      {"abcd\n", "", 1.0},                 // nothing read
      {"", "", 0.0},
      {"", "x", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actual);
    EXPECT_DOUBLE_EQ(CharacterErrorRate(c.expected, c.actual), c.rate);
  }
}

}  // namespace
