// The engine's image: grayscale, same size, contrast stretched per tile whatever the polarity.
#include "pipeline/engine_image.h"

#include <gtest/gtest.h>

#include <string>

#include "pipeline/holders.h"

namespace {

// A colour page: left half a dark panel with a light bar, right half a light panel with a dark
// bar; each bar differs from its panel by about `contrast` levels of gray (the dark blue is gray
// 45, the pale yellow gray 230).
PIX* TwoPanels(l_int32 width, l_int32 height, l_int32 contrast) {
  PIX* page = pixCreate(width, height, 32);
  const l_int32 half = width / 2;
  pixSetAllArbitrary(page, 0x20304000);  // 0xRRGGBB00: dark blue
  BOX* right = boxCreate(half, 0, width - half, height);
  pixSetInRectArbitrary(page, right, 0xF0E8B000);  // pale yellow
  boxDestroy(&right);
  BOX* lightBar = boxCreate(half / 4, height / 2 - 3, half / 2, 6);
  BOX* darkBar = boxCreate(half + half / 4, height / 2 - 3, half / 2, 6);
  l_uint32 dark = 0;
  l_uint32 light = 0;
  composeRGBPixel(45 + contrast, 45 + contrast, 45 + contrast, &light);
  composeRGBPixel(230 - contrast, 230 - contrast, 230 - contrast, &dark);
  pixSetInRectArbitrary(page, lightBar, light);
  pixSetInRectArbitrary(page, darkBar, dark);
  boxDestroy(&lightBar);
  boxDestroy(&darkBar);
  return page;
}

// The gray value at (x, y) of an 8-bit image.
l_int32 Gray(PIX* pix, l_int32 x, l_int32 y) {
  l_uint32 value = 0;
  pixGetPixel(pix, x, y, &value);
  return static_cast<l_int32>(value);
}

TEST(EngineImageTest, NullCutOutGivesNull) { EXPECT_EQ(MakeEngineImage(nullptr), nullptr); }

// Sizes around the tile: much larger, a few tiles, odd sizes, and smaller than one tile.
struct SizeCase {
  const char* name;
  l_int32 width;
  l_int32 height;
};

class EngineImageSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(EngineImageSizeTest, GrayOfTheSameSizeAndCutOutUntouched) {
  const PixHolder page(TwoPanels(GetParam().width, GetParam().height, 100));
  const PixHolder copy(pixCopy(nullptr, page.get()));
  const PixHolder image(MakeEngineImage(page.get()));
  ASSERT_NE(image.get(), nullptr);
  EXPECT_EQ(pixGetDepth(image.get()), 8);
  EXPECT_EQ(pixGetWidth(image.get()), GetParam().width);
  EXPECT_EQ(pixGetHeight(image.get()), GetParam().height);
  l_int32 same = 0;
  pixEqual(page.get(), copy.get(), &same);
  EXPECT_TRUE(same) << "the cut-out itself must stay as the lens showed it";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, EngineImageSizeTest,
    testing::Values(SizeCase{"LensSized", 960, 270}, SizeCase{"OddFewTiles", 61, 47},
                    SizeCase{"OneTile", 20, 20}, SizeCase{"NarrowerThanATile", 19, 300},
                    SizeCase{"LowerThanATile", 300, 7}, SizeCase{"OnePixel", 1, 1}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(EngineImageTest, FlatOrFaintCutOutComesBackAsItsGrayWithoutMessages) {
  // A flat desktop, and bars fainter than the range that counts as text.
  // 70 levels is a dialog frame's line against its panel, not text.
  for (const l_int32 contrast : {0, 40, 70}) {
    SCOPED_TRACE(contrast);
    const PixHolder page(TwoPanels(960, 270, contrast));
    const PixHolder gray(pixConvertRGBToLuminance(page.get()));
    testing::internal::CaptureStderr();
    const PixHolder image(MakeEngineImage(page.get()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(image.get(), nullptr);
    l_int32 same = 0;
    pixEqual(image.get(), gray.get(), &same);
    EXPECT_TRUE(same);
  }
}

TEST(EngineImageTest, TextOfEitherPolarityIsStretchedToFullContrast) {
  // Bars of only 100 levels against their panels, one light on dark and one dark on light.
  const PixHolder page(TwoPanels(960, 270, 100));
  const PixHolder image(MakeEngineImage(page.get()));
  ASSERT_NE(image.get(), nullptr);
  const l_int32 half = 480;
  const l_int32 middle = 135;
  const l_int32 lightBar = Gray(image.get(), half / 2, middle);
  const l_int32 darkPanel = Gray(image.get(), half / 2, middle - 12);
  const l_int32 darkBar = Gray(image.get(), half + half / 2, middle);
  const l_int32 lightPanel = Gray(image.get(), half + half / 2, middle - 12);
  // Before: 100 levels each. After: most of the range, each polarity kept.
  EXPECT_GE(lightBar - darkPanel, 160) << lightBar << " on " << darkPanel;
  EXPECT_GE(lightPanel - darkBar, 160) << darkBar << " on " << lightPanel;
}

}  // namespace
