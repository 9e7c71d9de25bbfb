// Helpers for the X11 windowing-layer tests.
#include "tests/x11_windows/windows_test_support.h"

#include "platform/gtk/gtk_screen.h"
#include "platform/gtk/gtk_windows.h"
#include "platform/x11/x11_system.h"

// The style lacks WS_VISIBLE, so the frame stays hidden until the test calls ShowWindow.
HWND MakeFrame(int x, int y, int width, int height, DWORD exStyle, const char* caption) {
  return CreateWindowExA(exStyle, kRecorderClass, caption, WS_OVERLAPPEDWINDOW, x, y, width, height,
                         nullptr, nullptr, nullptr, nullptr);
}

// Returns the pixels row by row from the top left as 0xRRGGBB, or an empty vector when the grab
// fails.
std::vector<uint32_t> ScreenBlock(int x, int y, int width, int height) {
  std::vector<uint32_t> out;
  X11Image image{};
  if (!X11GrabScreen(X11GrabSlot::kCapture, x, y, width, height, &image)) return out;
  out.reserve(static_cast<std::size_t>(width) * height);
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      // Rows are stepped by the image's stride, in bytes, which may exceed width * 4.
      const uint8_t* pixel = image.pixels + static_cast<std::size_t>(row) * image.stride +
                             static_cast<std::size_t>(column) * 4;
      // Bytes lie in memory as blue, green, red: 00 00 FF gives 0xFF0000.
      out.push_back((uint32_t{pixel[2]} << 16) | (uint32_t{pixel[1]} << 8) | pixel[0]);
    }
  }
  return out;
}

uint32_t ScreenRgb(int x, int y) {
  const std::vector<uint32_t> block = ScreenBlock(x, y, 1, 1);
  // A packed pixel has a zero top byte, so this failure value cannot equal a real colour.
  return block.empty() ? 0xFFFFFFFFu : block[0];
}

void WindowsTest::SetUp() {
  ASSERT_NE(X11Display(), nullptr) << "these tests need an X display";
  StartRecording();
  ASSERT_TRUE(MagInitialize());
}

void WindowsTest::TearDown() {
  // Restarts from the front each time, since destroying a top-level window takes its children with
  // it.
  X11Windows& state = X11WindowsState();
  while (!state.windows.empty()) DestroyWindow(X11TopLevelOf(state.windows.front().get()));
  ForgetPumpWindow();  // gone with the rest; its address may come back as another window's
  // Drop whatever the destruction left queued (a quit from a WM_DESTROY handler included).
  state.queue.clear();
  state.quitPending = false;
  MagUninitialize();
}
