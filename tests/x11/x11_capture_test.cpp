// CaptureScreen on the X11 layer: the whole primary display, bottom-up, exactly
// width x height x 4 bytes; a buffer too small keeps the top rows; GTK windows are in the shot.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/screen_capture.h"
#include "platform/gtk/gtk_screen.h"
#include "platform/x11/x11_system.h"
#include "tests/x11/x11_test_support.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kScreenBytes = std::size_t{kWidth} * kHeight * 4;
constexpr uint32_t kRootColour = 0x203040;

// Corner marks that tell top from bottom and left from right, and a small block in the middle.
constexpr PaintedRect kMarks[] = {
    {0, 0, 16, 8, 0xff0000},
    {0, kHeight - 8, 16, 8, 0x00ff00},
    {kWidth - 16, kHeight - 8, 16, 8, 0x0000ff},
    {kWidth - 1, 0, 1, 1, 0xffffff},
    {801, 333, 3, 2, 0x123456},
};

// The colour the screen should show at (x, y), marks over the root colour.
uint32_t Expected(int x, int y) {
  uint32_t colour = kRootColour;
  for (const PaintedRect& mark : kMarks) {
    if (x >= mark.x && x < mark.x + mark.width && y >= mark.y && y < mark.y + mark.height) {
      colour = mark.rgb;
    }
  }
  return colour;
}

// Checks `rows` bottom-up rows of `buffer` against the top `rows` rows of the expected screen.
::testing::AssertionResult HoldsTopRowsBottomUp(const uint8_t* buffer, int rows) {
  for (int line = 0; line < rows; ++line) {
    const int y = rows - 1 - line;  // the first line in memory is the lowest captured row
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t got =
          RgbAt(buffer + (std::size_t{static_cast<std::size_t>(line)} * kWidth + x) * 4);
      if (got != Expected(x, y)) {
        return ::testing::AssertionFailure()
               << "screen (" << x << ", " << y << ") at line " << line << ": got 0x" << std::hex
               << got << ", want 0x" << Expected(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

class CaptureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Display* display = X11Display();
    ASSERT_NE(display, nullptr);
    PaintRootSolid(display, kRootColour);
    for (const PaintedRect& mark : kMarks) MapSolidWindow(display, mark);
  }
  void SetUp() override { ASSERT_NE(X11Display(), nullptr); }
};

TEST_F(CaptureTest, WritesTheWholeScreenBottomUpAndNothingMore) {
  std::vector<uint8_t> buffer(kScreenBytes + (1 << 20), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CaptureScreen(PrimaryDisplayRect(), buffer.data(), buffer.size()).bytes, kScreenBytes);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(HoldsTopRowsBottomUp(buffer.data(), kHeight));
  // The first pixel in memory is the bottom-left corner, the last written one the top-right.
  EXPECT_EQ(RgbAt(buffer.data()), 0x00ff00u);
  EXPECT_EQ(RgbAt(buffer.data() + kScreenBytes - 4), 0xffffffu);
  std::size_t firstNonZeroAfter = kScreenBytes;
  while (firstNonZeroAfter < buffer.size() && buffer[firstNonZeroAfter] == 0) ++firstNonZeroAfter;
  EXPECT_EQ(firstNonZeroAfter, buffer.size()) << "byte written past the screen image";
}

TEST_F(CaptureTest, ASecondCaptureSeesTheScreenAsItIsNow) {
  Display* display = X11Display();
  std::vector<uint8_t> buffer(kScreenBytes, 0);
  CaptureScreen(PrimaryDisplayRect(), buffer.data(), buffer.size());
  const Window window = MapSolidWindow(display, {1000, 500, 10, 10, 0xabcdef});
  CaptureScreen(PrimaryDisplayRect(), buffer.data(), buffer.size());
  XDestroyWindow(display, window);
  XSync(display, False);
  const std::size_t line = kHeight - 1 - 505;
  EXPECT_EQ(RgbAt(buffer.data() + (line * kWidth + 1005) * 4), 0xabcdefu);
  EXPECT_EQ(RgbAt(buffer.data() + (line * kWidth + 1010) * 4), kRootColour);
}

struct SmallBufferCase {
  const char* name;
  std::size_t capacity;
  int rows;
};

TEST_F(CaptureTest, ABufferTooSmallGetsTheTopRowsOnly) {
  const SmallBufferCase cases[] = {
      {"a hundred rows and a bit", std::size_t{kWidth} * 4 * 100 + 17, 100},
      {"exactly one row", std::size_t{kWidth} * 4, 1},
      {"one byte short of the screen", kScreenBytes - 1, kHeight - 1},
      {"less than a row", 100, 0},
  };
  for (const SmallBufferCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Bytes beyond the captured rows, inside and outside the capacity, must keep their guard value.
    std::vector<uint8_t> buffer(test.capacity + 4096, 0xab);
    testing::internal::CaptureStderr();
    CaptureScreen(PrimaryDisplayRect(), buffer.data(), test.capacity);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("1920x1080"), std::string::npos) << message;
    char rows[32];
    std::snprintf(rows, sizeof rows, " %d rows", test.rows);
    EXPECT_NE(message.find(rows), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_TRUE(HoldsTopRowsBottomUp(buffer.data(), test.rows));
    const std::size_t written = std::size_t{kWidth} * 4 * test.rows;
    for (std::size_t i = written; i < buffer.size(); ++i) {
      ASSERT_EQ(buffer[i], 0xab) << "byte " << i << " written past the captured rows";
    }
  }
}

// Fills the drawing area with one colour and notes that a frame was drawn.
gboolean PaintSolid(GtkWidget* /*widget*/, cairo_t* cairo, gpointer drawn) {
  cairo_set_source_rgb(cairo, 0xc0 / 255.0, 0x80 / 255.0, 0x10 / 255.0);
  cairo_paint(cairo);
  *static_cast<bool*>(drawn) = true;
  return TRUE;
}

// Ends the wait for a first frame.
gboolean GiveUp(gpointer gaveUp) {
  *static_cast<bool*>(gaveUp) = true;
  return G_SOURCE_REMOVE;
}

TEST_F(CaptureTest, ShowsAMappedGtkWindow) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 100);
  gtk_window_move(GTK_WINDOW(window), 700, 400);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  GtkWidget* area = gtk_drawing_area_new();
  bool drawn = false;
  g_signal_connect(area, "draw", G_CALLBACK(PaintSolid), &drawn);
  gtk_container_add(GTK_CONTAINER(window), area);
  gtk_widget_show_all(window);
  // Bounded so a window that never draws fails the test rather than hanging it.
  bool gaveUp = false;
  const guint timeout = g_timeout_add_seconds(10, GiveUp, &gaveUp);
  while (!drawn && !gaveUp) gtk_main_iteration_do(TRUE);
  if (!gaveUp) g_source_remove(timeout);
  ASSERT_TRUE(drawn);
  gdk_display_sync(gdk_display_get_default());
  int left = 0;
  int top = 0;
  gdk_window_get_origin(gtk_widget_get_window(area), &left, &top);
  const int scale = X11ScaleFactor();

  std::vector<uint8_t> buffer(kScreenBytes, 0);
  CaptureScreen(PrimaryDisplayRect(), buffer.data(), buffer.size());
  gtk_widget_destroy(window);
  const int x = (left + 100) * scale;
  const int y = (top + 50) * scale;
  EXPECT_EQ(RgbAt(buffer.data() + ((std::size_t{kHeight} - 1 - y) * kWidth + x) * 4), 0xc08010u)
      << "at (" << x << ", " << y << ")";
}

}  // namespace
