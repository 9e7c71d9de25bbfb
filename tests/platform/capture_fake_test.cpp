// CaptureScreen on the fake platform: the exact GDI call order, the DIB header, released
// resources, the bytes written (and not written), and displays larger than the frame buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screen_capture.h"
#include "common/screen_types.h"
#include "platform/fake/fake_platform.h"

namespace {

constexpr unsigned char kGuard = 0xAB;

// The default pattern with the fourth byte set, so every byte the capture writes is non-zero
// there and an untouched byte is told apart from a written one.
uint32_t OpaquePattern(int x, int y) { return 0xFF000000u | FakeDefaultPixel(x, y); }

class CaptureFakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeReset();
    FakeSetScreenPixels(OpaquePattern);
  }
};

TEST_F(CaptureFakeTest, CallsTheGdiInTheDescribedOrderAndReleasesEverything) {
  FakeSetScreenSize(40, 30);
  std::vector<unsigned char> buffer(std::size_t{40} * 30 * 4);
  FakeClearCalls();
  CaptureScreen(ScreenRect{0, 0, 40, 30}, buffer.data(), buffer.size());
  const std::vector<std::string> expected = {
      "GetDesktopWindow()->desktop",
      "GetDC(null)->dc1",
      "GetDC(desktop)->dc2",
      "CreateCompatibleDC(dc2)->dc3",
      "SetRect(0,0,40,30)",
      "CreateCompatibleBitmap(dc2,40,30)->bmp1",
      "SelectObject(dc3,bmp1)->stockbmp",
      "BitBlt(dc3,0,0,40,30,dc1,0,0,0x40CC0020)",
      "SelectObject(dc3,stockbmp)->bmp1",
      "GetDIBits(dc2,bmp1,0,30,bits,{40,40,30,1,32,0},0)",
      "DeleteObject(bmp1)",
      "DeleteDC(dc3)",
      "ReleaseDC(null,dc1)",
      "ReleaseDC(desktop,dc2)",
  };
  EXPECT_EQ(FakeCalls(), expected);
  EXPECT_EQ(FakeLiveDcs(), 0);
  EXPECT_EQ(FakeLiveBitmaps(), 0);
  EXPECT_TRUE(FakeErrors().empty()) << FakeErrors().front();
}

TEST_F(CaptureFakeTest, HandsGetDIBitsABottomUp32BitHeaderWithEveryOtherFieldZero) {
  FakeSetScreenSize(40, 30);
  std::vector<unsigned char> buffer(std::size_t{40} * 30 * 4);
  CaptureScreen(ScreenRect{0, 0, 40, 30}, buffer.data(), buffer.size());
  ASSERT_EQ(FakeDibHeaders().size(), 1u);
  const BITMAPINFOHEADER& h = FakeDibHeaders()[0];
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 40);
  EXPECT_EQ(h.biHeight, 30) << "positive: bottom-up";
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 32);
  EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
  EXPECT_EQ(h.biSizeImage, 0u);
  EXPECT_EQ(h.biXPelsPerMeter, 0);
  EXPECT_EQ(h.biYPelsPerMeter, 0);
  EXPECT_EQ(h.biClrUsed, 0u);
  EXPECT_EQ(h.biClrImportant, 0u);
}

// --- What lands in the buffer, for displays that fit and displays that do not. ---------------

struct SizeCase {
  const char* name;
  int width;
  int height;
  std::size_t capacity;
  int rows;  // the top rows that must be captured
};

class CaptureBytesTest : public CaptureFakeTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(CaptureBytesTest, WritesExactlyTheCapturedRowsBottomUpAndNothingElse) {
  const SizeCase& c = GetParam();
  FakeSetScreenSize(c.width, c.height);
  // The capacity, then a guard region that must stay untouched.
  std::vector<unsigned char> buffer(c.capacity + 4096, 0);
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(c.capacity), buffer.end(), kGuard);

  ::testing::internal::CaptureStderr();
  const CapturedFrame frame =
      CaptureScreen(ScreenRect{0, 0, c.width, c.height}, buffer.data(), c.capacity);
  const std::string err = ::testing::internal::GetCapturedStderr();

  const std::size_t rowBytes = static_cast<std::size_t>(c.width) * 4;
  const std::size_t written = rowBytes * static_cast<std::size_t>(c.rows);
  // What it reports is what it wrote: the writer and the next capture's clearing rely on it.
  EXPECT_EQ(frame.rows, c.rows);
  EXPECT_EQ(frame.bytes, written);
  EXPECT_EQ(frame.width, c.rows > 0 ? c.width : 0);
  int wrong = 0;
  for (int i = 0; i < c.rows && wrong < 5; ++i) {
    // The first row in memory is the bottom row of what was captured.
    const int y = c.rows - 1 - i;
    for (int x = 0; x < c.width && wrong < 5; ++x) {
      const uint32_t want = OpaquePattern(x, y);
      const unsigned char* px =
          &buffer[static_cast<std::size_t>(i) * rowBytes + static_cast<std::size_t>(x) * 4];
      for (int b = 0; b < 4; ++b) {
        if (px[b] != ((want >> (8 * b)) & 0xFF)) {
          ADD_FAILURE() << "memory row " << i << " x " << x << " byte " << b;
          ++wrong;
        }
      }
    }
  }
  for (std::size_t i = written; i < c.capacity; ++i) {
    ASSERT_EQ(buffer[i], 0) << "byte " << i << " past width x rows x 4 was written";
  }
  for (std::size_t i = c.capacity; i < buffer.size(); ++i) {
    ASSERT_EQ(buffer[i], kGuard) << "byte " << i << " past the capacity was written";
  }

  // Rectangle, bitmap, BitBlt and GetDIBits all use the rows that fit.
  const std::vector<std::string> rect = FakeCallsOf("SetRect");
  ASSERT_EQ(rect.size(), 1u);
  EXPECT_EQ(rect[0], "SetRect(0,0," + std::to_string(c.width) + "," + std::to_string(c.rows) + ")");
  ASSERT_EQ(FakeDibHeaders().size(), 1u);
  EXPECT_EQ(FakeDibHeaders()[0].biHeight, c.rows);
  EXPECT_EQ(FakeCallsOf("BitBlt").at(0), "BitBlt(dc3,0,0," + std::to_string(c.width) + "," +
                                             std::to_string(c.rows) + ",dc1,0,0,0x40CC0020)");
  EXPECT_EQ(FakeLiveDcs(), 0);
  EXPECT_EQ(FakeLiveBitmaps(), 0);

  if (c.rows < c.height) {
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "exactly one line: " << err;
    EXPECT_NE(err.find(std::to_string(c.rows)), std::string::npos) << "says how many rows: " << err;
  } else {
    EXPECT_EQ(err, "") << "a display that fits says nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Displays, CaptureBytesTest,
    ::testing::Values(SizeCase{"FullHdInTheFrameBuffer", 1920, 1080, kFrameBufferSize, 1080},
                      SizeCase{"OddSizeExactFit", 37, 23, std::size_t{37} * 23 * 4, 23},
                      SizeCase{"RoomToSpare", 100, 50, std::size_t{100} * 50 * 4 + 4000, 50},
                      SizeCase{"TooTallKeepsTopRows", 100, 50, std::size_t{100} * 20 * 4, 20},
                      SizeCase{"PartialRowIsNotUsed", 100, 50, std::size_t{100} * 20 * 4 + 399, 20},
                      SizeCase{"NotEvenOneRow", 100, 50, 399, 0}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// --- A failed platform call is reported, names the call, and leaks nothing. -----------------

class CaptureFailureTest : public CaptureFakeTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(CaptureFailureTest, ReportsTheFailedCallLeavesTheBufferZeroAndReleasesEverything) {
  FakeSetScreenSize(40, 30);
  FakeFailNext(GetParam());
  std::vector<unsigned char> buffer(std::size_t{40} * 30 * 4, 0);
  ::testing::internal::CaptureStderr();
  const CapturedFrame frame = CaptureScreen(ScreenRect{0, 0, 40, 30}, buffer.data(), buffer.size());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            std::string("scrivlume: Could not capture the screen: ") + GetParam() + " failed\n");
  EXPECT_FALSE(frame.outcome.ok());
  EXPECT_EQ(frame.outcome.reason(), GetParam());
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    ASSERT_EQ(buffer[i], 0) << "byte " << i;
  }
  EXPECT_EQ(FakeLiveDcs(), 0);
  EXPECT_EQ(FakeLiveBitmaps(), 0);
}

// --- Another monitor: its own pixels, at its own (possibly negative) screen coordinates. ----

TEST_F(CaptureFakeTest, AMonitorLeftOfOrAboveThePrimaryIsReadAtItsOwnCoordinates) {
  FakeSetScreenSize(40, 30);
  const ScreenRect monitors[] = {{-24, 0, 0, 16}, {0, -16, 24, 0}, {40, 4, 64, 20}};
  for (const ScreenRect& m : monitors) {
    FakeSetOtherMonitors({RECT{m.left, m.top, m.right, m.bottom}});
    std::vector<unsigned char> buffer(std::size_t{24} * 16 * 4, 0);
    const CapturedFrame frame = CaptureScreen(m, buffer.data(), buffer.size());
    EXPECT_EQ(frame.left, m.left);
    EXPECT_EQ(frame.top, m.top);
    EXPECT_EQ(frame.width, 24);
    EXPECT_EQ(frame.rows, 16);
    int wrong = 0;
    for (int i = 0; i < 16 && wrong < 5; ++i) {
      for (int x = 0; x < 24 && wrong < 5; ++x) {
        // Memory row i is photograph row 15 - i, screen row m.top + 15 - i.
        const uint32_t want = OpaquePattern(m.left + x, m.top + 15 - i);
        uint32_t got = 0;
        for (int b = 0; b < 4; ++b) got |= uint32_t{buffer[(i * 24 + x) * 4 + b]} << (8 * b);
        if (got != want) {
          ADD_FAILURE() << "monitor at " << m.left << "," << m.top << ": photograph pixel " << x
                        << "," << 15 - i;
          ++wrong;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, CaptureFailureTest,
                         ::testing::Values("GetDC", "CreateCompatibleDC", "CreateCompatibleBitmap",
                                           "BitBlt", "GetDIBits"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
