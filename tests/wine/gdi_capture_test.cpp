// The screen capture on the real GDI (under Wine on Xvfb): known windows on the screen come back
// at the right places, bottom-up, and nothing past the buffer's capacity is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/screen_capture.h"
#include "common/screen_types.h"
#include "platform/seam.h"

namespace {

constexpr unsigned char kSentinel = 0xA5;

// A solid-colored rectangle of the client area, in client coordinates.
struct Patch {
  RECT rect;
  COLORREF color;
};

// What one test window looks like: its screen position and size and its colored patches.
struct PatternWindow {
  int x, y, width, height;
  bool layered;
  std::vector<Patch> patches;
};

// Four quadrants, so a row or column mix-up shows.
PatternWindow QuadrantWindow(int x, int y) {
  return {x,
          y,
          64,
          48,
          false,
          {{{0, 0, 32, 24}, RGB(255, 0, 0)},
           {{32, 0, 64, 24}, RGB(0, 255, 0)},
           {{0, 24, 32, 48}, RGB(0, 0, 255)},
           {{32, 24, 64, 48}, RGB(255, 255, 255)}}};
}

// A fully opaque layered window, as the program's own main window is.
PatternWindow LayeredWindow(int x, int y) {
  return {x, y, 40, 30, true, {{{0, 0, 40, 30}, RGB(17, 130, 201)}}};
}

// Paints the patches that the window's user data points at.
LRESULT CALLBACK PatternProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    const auto* pattern =
        reinterpret_cast<const PatternWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    for (const Patch& patch : pattern->patches) {
      HBRUSH brush = CreateSolidBrush(patch.color);
      FillRect(dc, &patch.rect, brush);
      DeleteObject(brush);
    }
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Registers the test window class once.
const char* PatternClass() {
  static const char* name = [] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = PatternProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ScrivlumeCapturePattern";
    RegisterClassExA(&windowClass);
    return windowClass.lpszClassName;
  }();
  return name;
}

// A borderless top-most window showing a pattern; destroyed with the holder.
struct ShownPattern {
  HWND window = nullptr;
  explicit ShownPattern(const PatternWindow& pattern) {
    const DWORD exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | (pattern.layered ? WS_EX_LAYERED : 0);
    window = CreateWindowExA(exStyle, PatternClass(), "pattern", WS_POPUP, pattern.x, pattern.y,
                             pattern.width, pattern.height, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) return;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&pattern));
    if (pattern.layered) SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
  }
  ShownPattern(const ShownPattern&) = delete;
  ShownPattern& operator=(const ShownPattern&) = delete;
  ~ShownPattern() {
    if (window != nullptr) DestroyWindow(window);
  }
};

// Handles whatever messages are queued.
void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// The B, G, R bytes of screen pixel (x, y) in a bottom-up capture of `rows` rows.
COLORREF PixelAt(const std::vector<unsigned char>& frame, int width, int rows, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(rows - 1 - y) * width + x) * 4;
  return RGB(frame[at + 2], frame[at + 1], frame[at]);
}

// Every screen pixel of every patch that lies within the first `rows` screen rows and differs
// from its color, as "x,y" strings (empty when the capture shows the windows exactly).
std::vector<std::string> Mismatches(const std::vector<PatternWindow>& patterns,
                                    const std::vector<unsigned char>& frame, int width, int rows) {
  std::vector<std::string> wrong;
  for (const PatternWindow& pattern : patterns) {
    for (const Patch& patch : pattern.patches) {
      for (int y = patch.rect.top; y < patch.rect.bottom; ++y) {
        for (int x = patch.rect.left; x < patch.rect.right; ++x) {
          const int screenX = pattern.x + x, screenY = pattern.y + y;
          if (screenY >= rows) continue;
          if (PixelAt(frame, width, rows, screenX, screenY) != patch.color) {
            wrong.push_back(std::to_string(screenX) + "," + std::to_string(screenY));
          }
        }
      }
    }
  }
  return wrong;
}

// How much buffer the capture gets: the whole frame buffer, or less than the screen needs.
struct CaptureCase {
  const char* name;
  // The capacity in whole screen rows, plus a few spare bytes that must stay untouched.
  int capacityRows;  // 0 = the program's full 64 MiB frame buffer
  std::size_t spareBytes;
};

// Names the case in test output.
void PrintTo(const CaptureCase& c, std::ostream* out) { *out << c.name; }

class GdiCaptureTest : public testing::TestWithParam<CaptureCase> {};

TEST_P(GdiCaptureTest, WindowsComeBackBottomUpAndNothingPastTheCapacityIsWritten) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_GT(width, 200);
  ASSERT_GT(height, 200);
  const CaptureCase& c = GetParam();
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  const std::size_t capacity =
      c.capacityRows == 0 ? kFrameBufferSize : c.capacityRows * rowBytes + c.spareBytes;
  const int rows = c.capacityRows == 0 ? height : c.capacityRows;
  ASSERT_LE(static_cast<std::size_t>(height) * rowBytes, kFrameBufferSize);

  // One pattern high on the screen (inside any partial capture), one low, one layered.
  const std::vector<PatternWindow> patterns = {QuadrantWindow(30, 20), LayeredWindow(150, 40),
                                               QuadrantWindow(width - 100, height - 70)};
  std::vector<std::unique_ptr<ShownPattern>> shown;
  for (const PatternWindow& pattern : patterns) {
    shown.push_back(std::make_unique<ShownPattern>(pattern));
    ASSERT_NE(shown.back()->window, nullptr);
  }

  // Room past the capacity, so a write beyond it would land on sentinel bytes.
  std::vector<unsigned char> frame(capacity + 4096, kSentinel);
  // NOTE: the X server shows a new window a little after CreateWindow returns; capture until it
  // is there (bounded), as a user would look again.
  std::vector<std::string> wrong;
  for (int attempt = 0; attempt < 50; ++attempt) {
    PumpMessages();
    GdiFlush();
    std::fill(frame.begin(), frame.end(), kSentinel);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CaptureScreen(PrimaryDisplayRect(), frame.data(), capacity).rows, rows);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.empty(), rows == height) << errors;
    wrong = Mismatches(patterns, frame, width, rows);
    if (wrong.empty()) break;
    Sleep(100);
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixels differ, the first at " << wrong.front();

  // Exactly `rows` rows were written; everything after them is untouched.
  const std::size_t written = rows * rowBytes;
  std::size_t touchedPastEnd = 0;
  for (std::size_t i = written; i < frame.size(); ++i) touchedPastEnd += frame[i] != kSentinel;
  EXPECT_EQ(touchedPastEnd, 0u);
}

INSTANTIATE_TEST_SUITE_P(Capacities, GdiCaptureTest,
                         testing::Values(CaptureCase{"WholeFrameBuffer", 0, 0},
                                         CaptureCase{"TopRowsOnly", 120, 7}),
                         [](const testing::TestParamInfo<CaptureCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
