// Contract: the GDI sequence the screen capture uses, on a known pattern, byte for byte.
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/contract_support.h"

namespace {

constexpr RECT kArea{300, 200, 364, 232};  // 64 x 32 pixels on the screen
constexpr int kWidth = kArea.right - kArea.left;
constexpr int kHeight = kArea.bottom - kArea.top;
constexpr unsigned char kGuard = 0xAB;

// Every row and column differs, so a flipped or shifted copy cannot pass.
uint32_t Pattern(int x, int y) {
  const uint32_t red = static_cast<uint32_t>(x * 5) & 0xFF;
  const uint32_t green = static_cast<uint32_t>(y * 7 + 3) & 0xFF;
  const uint32_t blue = static_cast<uint32_t>(x + 2 * y) & 0xFF;
  return red << 16 | green << 8 | blue;
}

// The description of a kWidth x kHeight bottom-up 32-bit DIB, as the screen capture asks for.
BITMAPINFO BottomUpInfo() {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

struct LinesCase {
  const char* name;
  UINT start;
  UINT lines;
};

class GdiTest : public ContractTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(GdiTest, BlitFromTheScreenAndReadBackBottomUp) {
  const UINT start = GetParam().start;
  const UINT lines = GetParam().lines;
  DriverShowPattern(kArea, Pattern);

  HWND desktop = GetDesktopWindow();
  ASSERT_NE(desktop, nullptr);
  HDC screenDc = GetDC(nullptr);
  HDC desktopDc = GetDC(desktop);
  ASSERT_NE(screenDc, nullptr);
  ASSERT_NE(desktopDc, nullptr);
  HDC memoryDc = CreateCompatibleDC(desktopDc);
  ASSERT_NE(memoryDc, nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(desktopDc, kWidth, kHeight);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ previous = SelectObject(memoryDc, bitmap);
  EXPECT_NE(previous, nullptr) << "a new memory DC holds a default bitmap";
  EXPECT_TRUE(BitBlt(memoryDc, 0, 0, kWidth, kHeight, screenDc, kArea.left, kArea.top,
                     SRCCOPY | CAPTUREBLT));
  EXPECT_EQ(SelectObject(memoryDc, previous), bitmap);

  BITMAPINFO info = BottomUpInfo();
  const std::size_t rowBytes = static_cast<std::size_t>(kWidth) * 4;
  std::vector<unsigned char> buffer(lines * rowBytes + 256, kGuard);
  EXPECT_EQ(GetDIBits(desktopDc, bitmap, start, lines, buffer.data(), &info, DIB_RGB_COLORS),
            static_cast<int>(lines));

  int wrong = 0;
  for (UINT i = 0; i < lines; ++i) {
    // Scan line numbers count from the bottom of a bottom-up DIB.
    const int y = kArea.top + (kHeight - 1 - static_cast<int>(start + i));
    for (int col = 0; col < kWidth; ++col) {
      const uint32_t want = Pattern(kArea.left + col, y);
      const unsigned char* px = &buffer[i * rowBytes + static_cast<std::size_t>(col) * 4];
      const bool same =
          px[0] == (want & 0xFF) && px[1] == ((want >> 8) & 0xFF) && px[2] == ((want >> 16) & 0xFF);
      if (!same && ++wrong <= 5)
        ADD_FAILURE() << "row " << i << " col " << col << ": got " << int(px[2]) << ","
                      << int(px[1]) << "," << int(px[0]) << " want " << (want >> 16) << ","
                      << ((want >> 8) & 0xFF) << "," << (want & 0xFF);
    }
  }
  EXPECT_EQ(wrong, 0);
  for (std::size_t i = lines * rowBytes; i < buffer.size(); ++i) {
    ASSERT_EQ(buffer[i], kGuard) << "GetDIBits wrote past lines x width x 4 bytes at " << i;
  }

  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(DeleteDC(memoryDc));
  EXPECT_EQ(ReleaseDC(nullptr, screenDc), 1);
  EXPECT_EQ(ReleaseDC(desktop, desktopDc), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GdiTest,
    ::testing::Values(LinesCase{"EveryLine", 0, kHeight}, LinesCase{"BottomLine", 0, 1},
                      LinesCase{"TenFromTheFifth", 5, 10}, LinesCase{"TopLine", kHeight - 1, 1}),
    [](const ::testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

class GdiBitmapTest : public ContractTest {};

// The part of the second bitmap that is drawn on.
constexpr int kCorner = 8;

// A bitmap nothing was drawn on reads black, also when it takes the place of one that held a
// photograph and was freed (the X11 layer hands the freed block on to the next bitmap).
TEST_F(GdiBitmapTest, NewBitmapIsBlackAfterAPhotographedOneWasFreed) {
  DriverShowPattern(kArea, Pattern);
  HDC screenDc = GetDC(nullptr);
  ASSERT_NE(screenDc, nullptr);
  HDC memoryDc = CreateCompatibleDC(screenDc);
  ASSERT_NE(memoryDc, nullptr);
  HBITMAP photographed = CreateCompatibleBitmap(screenDc, kWidth, kHeight);
  ASSERT_NE(photographed, nullptr);
  HGDIOBJ previous = SelectObject(memoryDc, photographed);
  EXPECT_TRUE(BitBlt(memoryDc, 0, 0, kWidth, kHeight, screenDc, kArea.left, kArea.top, SRCCOPY));
  SelectObject(memoryDc, previous);
  EXPECT_TRUE(DeleteObject(photographed));

  // Only its top-left corner is drawn on; the rest must stay black.
  HBITMAP fresh = CreateCompatibleBitmap(screenDc, kWidth, kHeight);
  ASSERT_NE(fresh, nullptr);
  previous = SelectObject(memoryDc, fresh);
  EXPECT_TRUE(BitBlt(memoryDc, 0, 0, kCorner, kCorner, screenDc, kArea.left, kArea.top, SRCCOPY));
  SelectObject(memoryDc, previous);
  BITMAPINFO info = BottomUpInfo();
  std::vector<unsigned char> buffer(static_cast<std::size_t>(kWidth) * kHeight * 4, kGuard);
  EXPECT_EQ(GetDIBits(screenDc, fresh, 0, kHeight, buffer.data(), &info, DIB_RGB_COLORS), kHeight);
  int lit = 0;
  for (int row = 0; row < kHeight; ++row) {
    // Bottom-up: the drawn corner is in the last kCorner rows of the buffer.
    const bool cornerRow = row >= kHeight - kCorner;
    for (int col = cornerRow ? kCorner : 0; col < kWidth; ++col) {
      const unsigned char* px = &buffer[(static_cast<std::size_t>(row) * kWidth + col) * 4];
      if (px[0] != 0 || px[1] != 0 || px[2] != 0) ++lit;
    }
  }
  EXPECT_EQ(lit, 0) << "pixels of the freed photograph show in the new bitmap";
  EXPECT_TRUE(DeleteObject(fresh));
  EXPECT_TRUE(DeleteDC(memoryDc));
  EXPECT_EQ(ReleaseDC(nullptr, screenDc), 1);
}

}  // namespace
