// With GTK scaling by 2 (GDK_SCALE=2, set before GTK starts), every size and position the seam
// reports or takes is still in physical pixels, and so are the real X windows behind it.
// clang-format off
// NOTE: GoogleTest before Xlib, whose None macro breaks GoogleTest's headers.
#include <gtest/gtest.h>
// clang-format on
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "platform/gtk/gtk_screen.h"
#include "platform/gtk/gtk_windows.h"
#include "platform/x11/x11_system.h"
#include "tests/x11_windows/windows_test_support.h"

namespace {

// Where an X window is on the screen and how big it is, asked from the server.
RECT ServerRect(GtkWidget* widget) {
  Display* display = X11Display();
  const ::Window xWindow = gdk_x11_window_get_xid(gtk_widget_get_window(widget));
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, xWindow, &attributes);
  int x = 0;
  int y = 0;
  ::Window child = 0;
  XTranslateCoordinates(display, xWindow, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return RECT{x, y, x + attributes.width, y + attributes.height};
}

struct Layout {
  const char* name;
  int x;
  int y;
  int width;
  int height;
};

class ScaleTest : public WindowsTest, public ::testing::WithParamInterface<Layout> {};

// The program's layout (lens above, text box below) lands on the physical pixels it asked for.
TEST_P(ScaleTest, WindowAndChildrenAreWhereThePhysicalNumbersSay) {
  ASSERT_EQ(X11ScaleFactor(), 2);
  const Layout l = GetParam();
  HWND frame = MakeFrame(l.x, l.y, l.width, l.height);
  ASSERT_NE(frame, nullptr);
  const int half = l.height / 2;
  HWND lens = CreateWindowExA(0, WC_MAGNIFIER, "lens", WS_CHILD | WS_VISIBLE, 0, 0, l.width, half,
                              frame, nullptr, nullptr, nullptr);
  HWND edit =
      CreateWindowExA(WS_EX_CLIENTEDGE, "edit", "text", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0,
                      half, l.width, l.height - half, frame, nullptr, nullptr, nullptr);
  ASSERT_NE(lens, nullptr);
  ASSERT_NE(edit, nullptr);
  ShowWindow(frame, SW_SHOWNORMAL);
  UpdateWindow(frame);

  // The X server has the windows there, in physical pixels. (What the seam itself reports under
  // GDK_SCALE=2 is the contract suite's, run as contract_x11_scaled.)
  const RECT top = ServerRect(frame->widget);
  EXPECT_EQ(top.left, l.x);
  EXPECT_EQ(top.top, l.y);
  EXPECT_EQ(top.right - top.left, l.width);
  EXPECT_EQ(top.bottom - top.top, l.height);
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_realized(lens->widget); }));
  const RECT view = ServerRect(lens->widget);
  EXPECT_EQ(view.left, l.x);
  EXPECT_EQ(view.top, l.y);
  EXPECT_EQ(view.right - view.left, l.width);
  EXPECT_EQ(view.bottom - view.top, half);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScaleTest,
                         ::testing::Values(Layout{"AtTheCorner", 0, 0, 960, 540},
                                           Layout{"Inside", 200, 100, 640, 480}),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                           return std::string(info.param.name);
                         });

// A resize reports physical sizes only, and the server follows.
TEST_F(WindowsTest, ResizeReportsPhysicalSizesOnly) {
  HWND frame = MakeFrame(0, 0, 960, 540);
  ASSERT_NE(frame, nullptr);
  ShowWindow(frame, SW_SHOWNORMAL);
  UpdateWindow(frame);
  ASSERT_TRUE(SetWindowPos(frame, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER));
  RECT client{};
  ASSERT_TRUE(GetClientRect(frame, &client));
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  ASSERT_TRUE(PumpUntil([&] {
    const RECT server = ServerRect(frame->widget);
    return server.right - server.left == 800 && server.bottom - server.top == 600;
  }));
  PumpFor(100);  // let any late configure notification arrive
  const std::vector<Seen> sizes = SeenOf(frame, WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  for (const Seen& size : sizes) {
    const int width = LOWORD(size.lParam);
    const int height = HIWORD(size.lParam);
    EXPECT_TRUE((width == 960 && height == 540) || (width == 800 && height == 600))
        << width << " x " << height;
  }
  EXPECT_EQ(LOWORD(sizes.back().lParam), 800);
  EXPECT_EQ(HIWORD(sizes.back().lParam), 600);
}

}  // namespace

// GTK reads GDK_SCALE once, when it starts; set it before anything opens the display.
int main(int argc, char** argv) {
  setenv("GDK_SCALE", "2", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
