// The image library's large pixel blocks are kept for the next capture.
#include "pipeline/image_memory.h"

#include <allheaders.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// The pixel block of a new 32-bit image of the given size, filled so that its memory is used.
l_uint32* NewImageData(int width, int height, PIX** pix) {
  *pix = pixCreate(width, height, 32);
  l_uint32* data = pixGetData(*pix);
  std::memset(data, 0xab, static_cast<size_t>(width) * height * 4);
  return data;
}

TEST(ImageMemory, LargeBlocksComeBackForTheNextImageOfTheSameSize) {
  UseReusedImageMemory();
  PIX* first = nullptr;
  l_uint32* firstData = NewImageData(1920, 1080, &first);
  pixDestroy(&first);
  PIX* second = nullptr;
  EXPECT_EQ(NewImageData(1920, 1080, &second), firstData);
  // A new image starts cleared even when its block is a reused one.
  PIX* cleared = nullptr;
  pixDestroy(&second);
  cleared = pixCreate(1920, 1080, 32);
  EXPECT_EQ(pixGetData(cleared), firstData);
  EXPECT_EQ(pixGetData(cleared)[0], 0U);
  EXPECT_EQ(pixGetData(cleared)[1920 * 1080 - 1], 0U);

  // A block far larger than asked for is not handed out for a small image; two live images
  // never share a block.
  PIX* small = nullptr;
  l_uint32* smallData = NewImageData(960, 270, &small);
  EXPECT_NE(smallData, firstData);
  PIX* other = nullptr;
  EXPECT_NE(NewImageData(1920, 1080, &other), firstData);
  pixDestroy(&small);
  pixDestroy(&other);
  pixDestroy(&cleared);
}

TEST(ImageMemory, ImagesStayUsableThroughCopiesAndClips) {
  UseReusedImageMemory();
  for (int round = 0; round < 3; ++round) {
    PIX* photo = pixCreate(1920, 1080, 32);
    pixSetAllArbitrary(photo, 0x11223300);
    BOX* box = boxCreate(100, 100, 960, 270);
    PIX* cut = pixClipRectangle(photo, box, nullptr);
    boxDestroy(&box);
    PIX* copy = pixCopy(nullptr, cut);
    l_uint32 value = 0;
    pixGetPixel(copy, 959, 269, &value);
    EXPECT_EQ(value, 0x11223300U);
    pixDestroy(&copy);
    pixDestroy(&cut);
    pixDestroy(&photo);
  }
}

}  // namespace
