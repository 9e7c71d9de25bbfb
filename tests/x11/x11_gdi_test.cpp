// The minimal GDI on X11: selection rules, BitBlt from the screen with clipping, and GetDIBits'
// line ranges and orientations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "platform/gtk/gtk_screen.h"
#include "platform/seam.h"
#include "platform/x11/x11_system.h"
#include "tests/x11/x11_test_support.h"

namespace {

// Checks GDI calls against a live X11 display whose root window is painted with a
// position-dependent gradient, so a copied pixel shows which screen point it came from. The usual
// path is screen to bitmap through BitBlt, bitmap to byte buffer through GetDIBits, then a
// pixel-by-pixel comparison with Gradient. Tests share the painted screen, while the DCs and the
// bitmap are made anew for each one. A test selects the bitmap to blit into it and puts the
// initial bitmap back before reading the pixels or finishing.
constexpr int kBitmapWidth = 8;
constexpr int kBitmapHeight = 6;
constexpr int kIntMin = std::numeric_limits<int>::min();

// Screen origin of what the test blits.
constexpr int kSourceX = 300;
constexpr int kSourceY = 200;

// Relies on the gradient staying as SetUpTestSuite painted it: tests only read the screen, and the
// one blit aimed at it is expected to fail.
class GdiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Display* display = X11Display();
    ASSERT_NE(display, nullptr);
    PaintRootGradient(display);
  }
  // The display is checked again because a failed ASSERT in SetUpTestSuite only leaves that
  // function.
  void SetUp() override {
    ASSERT_NE(X11Display(), nullptr);
    screen_ = GetDC(nullptr);
    memory_ = CreateCompatibleDC(screen_);
    bitmap_ = CreateCompatibleBitmap(screen_, kBitmapWidth, kBitmapHeight);
    ASSERT_NE(screen_, nullptr);
    ASSERT_NE(memory_, nullptr);
    ASSERT_NE(bitmap_, nullptr);
  }
  // DeleteObject refuses a bitmap that is still selected into a DC, so a test has to select the
  // initial bitmap back into memory_ before it ends.
  void TearDown() override {
    DeleteObject(bitmap_);
    DeleteDC(memory_);
    ReleaseDC(nullptr, screen_);
  }

  // Reads the whole bitmap as a 32-bit DIB of the given orientation into a buffer that starts
  // out as `fill`, so that bytes GetDIBits leaves alone show.
  std::vector<uint8_t> ReadBack(bool bottomUp, uint8_t fill = 0) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kBitmapWidth;
    // The sign of the height picks the row order: positive puts the bitmap's bottom row first in
    // memory, negative the top row.
    info.bmiHeader.biHeight = bottomUp ? kBitmapHeight : -kBitmapHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so the buffer is exactly 8 x 6 x 4 = 192 bytes.
    std::vector<uint8_t> bits(std::size_t{kBitmapWidth} * kBitmapHeight * 4, fill);
    EXPECT_EQ(GetDIBits(screen_, bitmap_, 0, kBitmapHeight, bits.data(), &info, DIB_RGB_COLORS),
              kBitmapHeight);
    return bits;
  }

  HDC screen_ = nullptr;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
};

// SelectObject returns the bitmap it replaces, so each return value proves what the DC held
// before. The steps take bitmap_ from memory_ to other and out again, which leaves it deletable
// for TearDown.
TEST_F(GdiTest, SelectionFollowsWindowsRules) {
  HDC other = CreateCompatibleDC(screen_);
  const HGDIOBJ initial = SelectObject(memory_, bitmap_);
  EXPECT_NE(initial, nullptr) << "a new memory DC holds a default bitmap";
  // A bitmap can be in one memory DC at a time. The refused call must leave other unchanged, which
  // the later select into other confirms by returning the default bitmap.
  EXPECT_EQ(SelectObject(other, bitmap_), nullptr) << "already selected elsewhere";
  EXPECT_FALSE(DeleteObject(bitmap_)) << "deleted while selected";
  EXPECT_EQ(SelectObject(memory_, initial), bitmap_);
  EXPECT_EQ(SelectObject(other, bitmap_), initial) << "every memory DC starts with the default";
  EXPECT_EQ(SelectObject(other, initial), bitmap_);
  EXPECT_TRUE(DeleteDC(other));
  EXPECT_EQ(ReleaseDC(nullptr, memory_), 0) << "a memory DC is not released, it is deleted";
  EXPECT_EQ(GetDesktopWindow(), GetDesktopWindow());
  EXPECT_NE(GetDesktopWindow(), nullptr);
  RECT rect{};
  EXPECT_TRUE(SetRect(&rect, 1, 2, 3, 4));
  // Each field fills its own decimal digit (1 + 20 + 300 + 4000), so two swapped fields would
  // change the sum.
  EXPECT_EQ(rect.left + rect.top * 10 + rect.right * 100 + rect.bottom * 1000, 4321);
}

// One BitBlt into the memory bitmap: where it lands and how large it is.
struct BlitCase {
  const char* name;
  // Destination in bitmap pixels; it may be negative or reach past the bitmap, in which case only
  // the overlap is copied.
  int destX;
  int destY;
  int width;
  int height;
};

// Clipping must drop pixels without shifting the source. For the case at (-2, -1) sized 4 x 3,
// only columns 0-1 and rows 0-1 are covered, and bitmap pixel (0, 0) takes screen point (302,
// 201), not (300, 200).
TEST_F(GdiTest, BitBltCopiesTheScreenWithClipping) {
  const BlitCase cases[] = {
      {"whole bitmap", 0, 0, kBitmapWidth, kBitmapHeight},
      {"inner part", 2, 3, 3, 2},
      {"hanging off the bottom right", 5, 4, 10, 10},
      {"starting left of and above the bitmap", -2, -1, 4, 3},
  };
  HGDIOBJ initial = SelectObject(memory_, bitmap_);
  for (const BlitCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Start from a known black bitmap by blitting an off-screen area.
    ASSERT_TRUE(BitBlt(memory_, 0, 0, kBitmapWidth, kBitmapHeight, screen_, -100, -100, SRCCOPY));
    ASSERT_TRUE(BitBlt(memory_, test.destX, test.destY, test.width, test.height, screen_, kSourceX,
                       kSourceY, SRCCOPY | CAPTUREBLT));
    // The bitmap leaves the DC for the read and goes back in afterwards, ready for the next case's
    // blits.
    SelectObject(memory_, initial);
    const std::vector<uint8_t> bits = ReadBack(false);
    SelectObject(memory_, bitmap_);
    for (int y = 0; y < kBitmapHeight; ++y) {
      for (int x = 0; x < kBitmapWidth; ++x) {
        // Pixels outside the destination rectangle must still be black from the clearing blit, so
        // a copy that spills over is caught as well as one that falls short.
        const bool covered = x >= test.destX && x < test.destX + test.width && y >= test.destY &&
                             y < test.destY + test.height;
        const uint32_t want =
            covered ? Gradient(kSourceX + x - test.destX, kSourceY + y - test.destY) : 0;
        EXPECT_EQ(RgbAt(bits.data() + (static_cast<std::size_t>(y) * kBitmapWidth + x) * 4), want)
            << x << ", " << y;
      }
    }
  }
  SelectObject(memory_, initial);
}

TEST_F(GdiTest, BitBltWithANegativeSizeCopiesNothing) {
  // In the last two the far edge lies below the range of int; wrapped around into an int it would
  // come out as 4 and turn the empty area into a 4 pixel wide (or tall) one.
  const BlitCase cases[] = {
      {"negative width", 2, 0, -3, kBitmapHeight},
      {"negative height", 0, 2, kBitmapWidth, -3},
      {"far right edge below the int range", kIntMin + 4, 0, kIntMin, kBitmapHeight},
      {"far bottom edge below the int range", 0, kIntMin + 4, kBitmapWidth, kIntMin},
  };
  HGDIOBJ initial = SelectObject(memory_, bitmap_);
  // Fills the bitmap from a different screen area than the blits under test use, so that a stray
  // copy would show as a change.
  ASSERT_TRUE(
      BitBlt(memory_, 0, 0, kBitmapWidth, kBitmapHeight, screen_, kSourceX, kSourceY, SRCCOPY));
  SelectObject(memory_, initial);
  const std::vector<uint8_t> before = ReadBack(false);
  for (const BlitCase& test : cases) {
    SCOPED_TRACE(test.name);
    SelectObject(memory_, bitmap_);
    // An empty area counts as success: the call returns true and copies nothing.
    EXPECT_TRUE(
        BitBlt(memory_, test.destX, test.destY, test.width, test.height, screen_, 0, 0, SRCCOPY));
    SelectObject(memory_, initial);
    EXPECT_EQ(ReadBack(false), before) << "the bitmap changed";
  }
}

// Covers three refusals: a raster operation other than a plain copy, the screen as destination,
// and a memory DC as source.
TEST_F(GdiTest, BitBltRefusesWhatItCannotDo) {
  HGDIOBJ initial = SelectObject(memory_, bitmap_);
  constexpr DWORD kSrcPaint = 0x00EE0086;
  EXPECT_FALSE(BitBlt(memory_, 0, 0, 4, 4, screen_, 0, 0, kSrcPaint));
  EXPECT_FALSE(BitBlt(screen_, 0, 0, 4, 4, memory_, 0, 0, SRCCOPY)) << "drawing onto the screen";
  EXPECT_FALSE(BitBlt(memory_, 0, 0, 4, 4, memory_, 0, 0, SRCCOPY)) << "memory to memory";
  SelectObject(memory_, initial);
}

// Scan lines count from the bottom of a bottom-up DIB. Start 2 with 3 lines therefore gives rows
// 3, 2 and 1 of the bitmap, in that order, and start 4 with 10 lines stops after rows 1 and 0,
// returning 2.
TEST_F(GdiTest, GetDIBitsLineRangesAndOrientation) {
  HGDIOBJ initial = SelectObject(memory_, bitmap_);
  ASSERT_TRUE(
      BitBlt(memory_, 0, 0, kBitmapWidth, kBitmapHeight, screen_, kSourceX, kSourceY, SRCCOPY));
  SelectObject(memory_, initial);
  struct LinesCase {
    const char* name;
    bool bottomUp;
    UINT start;
    UINT lines;
    int copied;
  };
  const LinesCase cases[] = {
      {"all, bottom-up", true, 0, kBitmapHeight, kBitmapHeight},
      {"all, top-down", false, 0, kBitmapHeight, kBitmapHeight},
      {"middle lines, bottom-up", true, 2, 3, 3},
      {"more than there are", true, 4, 10, 2},
      {"start past the end", true, kBitmapHeight, 1, 0},
      {"none", false, 0, 0, 0},
  };
  for (const LinesCase& test : cases) {
    SCOPED_TRACE(test.name);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kBitmapWidth;
    info.bmiHeader.biHeight = test.bottomUp ? kBitmapHeight : -kBitmapHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const std::size_t rowBytes = std::size_t{kBitmapWidth} * 4;
    // One spare row keeps the buffer non-empty even for zero lines and leaves guard bytes behind
    // the requested ones.
    std::vector<uint8_t> bits((test.lines + 1) * rowBytes, 0xee);
    EXPECT_EQ(
        GetDIBits(screen_, bitmap_, test.start, test.lines, bits.data(), &info, DIB_RGB_COLORS),
        test.copied);
    for (int line = 0; line < test.copied; ++line) {
      const int scanLine = static_cast<int>(test.start) + line;
      const int y = test.bottomUp ? kBitmapHeight - 1 - scanLine : scanLine;
      for (int x = 0; x < kBitmapWidth; ++x) {
        // The first copied line lands at the start of the buffer whatever the start line is; the
        // offset uses line, not scanLine.
        EXPECT_EQ(RgbAt(bits.data() + line * rowBytes + static_cast<std::size_t>(x) * 4),
                  Gradient(kSourceX + x, kSourceY + y))
            << "line " << line << " column " << x;
      }
    }
    // When fewer lines are copied than requested, the unused part of the buffer must stay
    // untouched too, not just the spare row.
    for (std::size_t i = test.copied * rowBytes; i < bits.size(); ++i) {
      ASSERT_EQ(bits[i], 0xee) << "byte " << i << " written past the copied lines";
    }
  }
}

// Each case departs from the accepted format in a single field, so a refusal can be pinned on that
// field. Refusal means a return value of 0.
TEST_F(GdiTest, GetDIBitsRefusesOtherFormats) {
  struct FormatCase {
    const char* name;
    LONG width;
    LONG height;
    WORD bitCount;
    DWORD compression;
    UINT usage;
  };
  constexpr DWORD kBiBitfields = 3;
  const FormatCase cases[] = {
      {"24 bits", kBitmapWidth, kBitmapHeight, 24, BI_RGB, DIB_RGB_COLORS},
      {"bit fields", kBitmapWidth, kBitmapHeight, 32, kBiBitfields, DIB_RGB_COLORS},
      {"other width", kBitmapWidth + 1, kBitmapHeight, 32, BI_RGB, DIB_RGB_COLORS},
      {"other height", kBitmapWidth, kBitmapHeight - 1, 32, BI_RGB, DIB_RGB_COLORS},
      {"palette indexes", kBitmapWidth, kBitmapHeight, 32, BI_RGB, 1},
  };
  std::vector<uint8_t> bits(std::size_t{kBitmapWidth} * 2 * kBitmapHeight * 4, 0);
  for (const FormatCase& test : cases) {
    SCOPED_TRACE(test.name);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = test.width;
    info.bmiHeader.biHeight = test.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = test.bitCount;
    info.bmiHeader.biCompression = test.compression;
    EXPECT_EQ(GetDIBits(screen_, bitmap_, 0, 1, bits.data(), &info, test.usage), 0);
  }
}

// A whole-bitmap blit may leave its pixels in the grabber's buffer; later grabs of the screen
// (another bitmap, a partial blit into the same one) must not change what the bitmap holds.
TEST_F(GdiTest, ABlittedBitmapKeepsItsPixelsThroughLaterGrabs) {
  HDC otherMemory = CreateCompatibleDC(screen_);
  HBITMAP other = CreateCompatibleBitmap(screen_, kBitmapWidth, kBitmapHeight);
  HGDIOBJ initial = SelectObject(memory_, bitmap_);
  HGDIOBJ otherInitial = SelectObject(otherMemory, other);
  ASSERT_TRUE(
      BitBlt(memory_, 0, 0, kBitmapWidth, kBitmapHeight, screen_, kSourceX, kSourceY, SRCCOPY));
  ASSERT_TRUE(BitBlt(otherMemory, 0, 0, kBitmapWidth, kBitmapHeight, screen_, 0, 0, SRCCOPY));
  X11Image image{};
  ASSERT_TRUE(X11GrabScreen(X11GrabSlot::kCapture, 1000, 1000, 50, 50, &image));
  SelectObject(memory_, initial);
  std::vector<uint8_t> bits = ReadBack(false);
  for (int y = 0; y < kBitmapHeight; ++y) {
    for (int x = 0; x < kBitmapWidth; ++x) {
      ASSERT_EQ(RgbAt(bits.data() + (static_cast<std::size_t>(y) * kBitmapWidth + x) * 4),
                Gradient(kSourceX + x, kSourceY + y))
          << x << ", " << y;
    }
  }
  // Now a partial blit on top of the whole one: the rest of the first blit must stay.
  SelectObject(memory_, bitmap_);
  // Replaces only the top-left pixel, which must then show screen point (0, 0) while its
  // neighbours keep the first blit.
  ASSERT_TRUE(BitBlt(memory_, 0, 0, 1, 1, screen_, 0, 0, SRCCOPY));
  SelectObject(memory_, initial);
  bits = ReadBack(true);
  // Read bottom-up, the bitmap's top row is the last in memory, so its first pixel is number 5 x 8
  // = 40, at byte 160.
  EXPECT_EQ(RgbAt(bits.data() + (std::size_t{kBitmapHeight - 1} * kBitmapWidth) * 4),
            Gradient(0, 0));
  EXPECT_EQ(RgbAt(bits.data() + (std::size_t{kBitmapHeight - 1} * kBitmapWidth + 1) * 4),
            Gradient(kSourceX + 1, kSourceY));
  // The first pixel in memory is the bottom-left one, from screen point (300, 205).
  EXPECT_EQ(RgbAt(bits.data()), Gradient(kSourceX, kSourceY + kBitmapHeight - 1));
  SelectObject(otherMemory, otherInitial);
  EXPECT_TRUE(DeleteObject(other));
  EXPECT_TRUE(DeleteDC(otherMemory));
}

TEST_F(GdiTest, ABitmapNeverBlittedReadsBlack) {
  // The non-zero fill makes the check meaningful: zeros in the result must have been written by
  // GetDIBits, not left over from the buffer.
  const std::vector<uint8_t> bits = ReadBack(/*bottomUp=*/true, /*fill=*/0xee);
  EXPECT_TRUE(std::all_of(bits.begin(), bits.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
