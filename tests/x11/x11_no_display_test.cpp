// Without an X display every call fails quietly and the capture leaves the buffer alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/screen_capture.h"
#include "platform/gtk/gtk_screen.h"
#include "platform/seam.h"
#include "platform/x11/x11_system.h"

namespace {

// Checks, with DISPLAY unset, that the screen calls and the capture report failure through zero,
// false or null results, after first asserting that there really is no connection.
TEST(NoDisplay, CallsFailQuietly) {
  ASSERT_EQ(X11Display(), nullptr) << "run this test with DISPLAY unset";
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 0);
  POINT point{7, 7};
  EXPECT_FALSE(GetCursorPos(&point));
  EXPECT_EQ(GetAsyncKeyState(VK_LCONTROL), 0);
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
  EXPECT_EQ(GetDC(nullptr), nullptr);
  X11Image image{};
  EXPECT_FALSE(X11GrabScreen(X11GrabSlot::kLens, 0, 0, 10, 10, &image));
}

TEST(NoDisplay, CaptureFailsAndLeavesTheBufferZero) {
  std::vector<uint8_t> buffer(4096, 0);
  const CapturedFrame frame = CaptureScreen(PrimaryDisplayRect(), buffer.data(), buffer.size());
  EXPECT_EQ(frame.bytes, 0U);
  EXPECT_FALSE(frame.outcome.ok());
  // The buffer starts as zeros, so any nonzero byte here would have been written by the failed
  // capture.
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
