// Contract: window classes, the "edit" control's text and the magnifier control.
#include <cstring>
#include <string>

#include "tests/platform/contract_support.h"

namespace {

// The client rectangle, or all -1 when the call fails.
RECT ClientRectOf(HWND window) {
  RECT rect{-1, -1, -1, -1};
  GetClientRect(window, &rect);
  return rect;
}

// --- A class registers once; the arrow cursor loads. ------------------------------------------

using ClassTest = ContractTest;

TEST_F(ClassTest, RegisterClassExSucceedsOnceAndTheArrowCursorLoads) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  EXPECT_NE(arrow, nullptr);
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    return DefWindowProcA(w, m, wp, lp);
  };
  windowClass.hCursor = arrow;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = "ContractRegisteredOnce";
  EXPECT_NE(RegisterClassExA(&windowClass), 0);
  EXPECT_EQ(RegisterClassExA(&windowClass), 0) << "the name is taken";
  HWND window = CreateWindowExA(0, "ContractRegisteredOnce", "registered once", WS_OVERLAPPEDWINDOW,
                                0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(window, nullptr);
  if (window != nullptr) DestroyWindow(window);
  EXPECT_EQ(CreateWindowExA(0, "ContractNeverRegistered", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                            nullptr, nullptr, nullptr, nullptr),
            nullptr);
}

// --- Window text on an "edit" child: exact round trip, CR LF kept; class names ignore case. ---

struct TextCase {
  const char* className;
  const char* text;
};

class EditTextTest : public ContractTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(EditTextTest, TextComesBackExactly) {
  HWND top = MakeTopLevel(100, 80, 400, 300);
  ASSERT_NE(top, nullptr);
  HWND edit = MakeChild(top, GetParam().className, "EditWindow",
                        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE, 0, 150, 400,
                        150, WS_EX_CLIENTEDGE);
  ASSERT_NE(edit, nullptr);
  ShowWindow(top, SW_SHOWNORMAL);
  UpdateWindow(top);

  const char* text = GetParam().text;
  EXPECT_TRUE(SetWindowTextA(edit, text));
  EXPECT_EQ(GetWindowTextLengthA(edit), static_cast<int>(std::strlen(text)));
  char buffer[256];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(GetWindowTextA(edit, buffer, sizeof buffer), static_cast<int>(std::strlen(text)));
  EXPECT_STREQ(buffer, text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EditTextTest,
    ::testing::Values(TextCase{"edit", "Hello, world"},
                      TextCase{"edit", "first line\r\nsecond line\r\n\r\nfourth"},
                      TextCase{"edit", ""}, TextCase{"EDIT", "upper-case class"},
                      TextCase{"Edit", "tab\there, 100% done"}));

TEST_F(EditTextTest, GetWindowTextStopsAtTheBufferWithATerminator) {
  HWND top = MakeTopLevel(100, 80, 400, 300);
  ASSERT_NE(top, nullptr);
  HWND edit =
      MakeChild(top, "edit", "EditWindow", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 400, 300);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetWindowTextLengthA(edit), 10) << "the creation text is the initial content";
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(GetWindowTextA(edit, buffer, 4), 3);
  EXPECT_STREQ(buffer, "Edi");
  EXPECT_EQ(buffer[4], 'x') << "nothing written past maxCount";
}

// --- The magnifier class exists after MagInitialize and takes a source and a transform. ------

using MagnifierTest = ContractTest;

TEST_F(MagnifierTest, MagInitializeThenAMagnifierChildIsCreated) {
  if (const char* missing = DriverMagnifierMissing()) GTEST_SKIP() << missing;
  ASSERT_TRUE(MagInitialize());
  HWND top = MakeTopLevel(0, 0, 640, 400, WS_EX_LAYERED | WS_EX_TOPMOST);
  ASSERT_NE(top, nullptr);
  HWND lens = MakeChild(top, WC_MAGNIFIER, "LoupewiseWindow",
                        WS_CHILD | WS_VISIBLE | MS_SHOWMAGNIFIEDCURSOR, 0, 0, 640, 200);
  ASSERT_NE(lens, nullptr);
  const RECT client = ClientRectOf(lens);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 200);
  EXPECT_TRUE(SetLayeredWindowAttributes(top, 0, 255, LWA_ALPHA));
  ShowWindow(top, SW_SHOWNORMAL);
  UpdateWindow(top);
  MAGTRANSFORM transform{};
  transform.v[0][0] = 2.0F;
  transform.v[1][1] = 2.0F;
  transform.v[2][2] = 1.0F;
  EXPECT_TRUE(MagSetWindowTransform(lens, &transform));
  EXPECT_TRUE(MagSetWindowSource(lens, RECT{100, 100, 420, 200}));
  EXPECT_TRUE(InvalidateRect(lens, nullptr, TRUE));
  PumpFor(100);
  DestroyWindow(top);
  EXPECT_TRUE(MagUninitialize());
}

}  // namespace
