// Contract: window classes, the "edit" control's text and the magnifier control.
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "lens/lens.h"
#include "tests/platform/contract_support.h"

namespace {

// The client rectangle, or all -1 when the call fails.
RECT ClientRectOf(HWND window) {
  RECT rect{-1, -1, -1, -1};
  // On success left and top are 0, so right and bottom are the client width and height.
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
  // A lambda without captures converts to the plain function pointer that the class needs.
  windowClass.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    return DefWindowProcA(w, m, wp, lp);
  };
  windowClass.hCursor = arrow;
  // A system colour index passed as a brush has to be raised by one, since index 0 would otherwise
  // be a null handle.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = "ContractRegisteredOnce";
  EXPECT_NE(RegisterClassExA(&windowClass), 0);
  EXPECT_EQ(RegisterClassExA(&windowClass), 0) << "the name is taken";
  HWND window = CreateWindowExA(0, "ContractRegisteredOnce", "registered once", WS_OVERLAPPEDWINDOW,
                                0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(window, nullptr);
  // The expectation above does not stop the test, so a null window can reach this line.
  if (window != nullptr) DestroyWindow(window);
  EXPECT_EQ(CreateWindowExA(0, "ContractNeverRegistered", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                            nullptr, nullptr, nullptr, nullptr),
            nullptr);
}

// --- Window text on an "edit" child: exact round trip, CR LF kept; class names ignore case. ---

struct TextCase {
  const char* name;
  const char* className;
  const char* text;
};

class EditTextTest : public ContractTest, public ::testing::WithParamInterface<TextCase> {};

// Sets a text, then reads it back through both the length call and the copy. The case with CR LF
// has 33 characters: 10 + 2 + 11 + 2 + 2 + 6, so a control that dropped or merged break characters
// would already fail on the length.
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
  // The filler makes a missing terminator visible. For the empty text the copy must return 0 and
  // still write a NUL at buffer[0]. A new case must stay under 256 characters to leave room for
  // that NUL.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(GetWindowTextA(edit, buffer, sizeof buffer), static_cast<int>(std::strlen(text)));
  EXPECT_STREQ(buffer, text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EditTextTest,
    ::testing::Values(TextCase{"OneLine", "edit", "Hello, world"},
                      TextCase{"CrLfLines", "edit", "first line\r\nsecond line\r\n\r\nfourth"},
                      TextCase{"Empty", "edit", ""},
                      TextCase{"UpperCaseClass", "EDIT", "upper-case class"},
                      TextCase{"CapitalizedClassWithATab", "Edit", "tab\there, 100% done"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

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
  EXPECT_EQ(GetWindowTextA(edit, buffer, 0), 0) << "no room, nothing copied";
}

// --- The magnifier class exists after MagInitialize and takes a source and a transform. ------

// --- The text box: the message font at a DPI, the focus, the selection, the key state. ---------

using TextBoxTest = ContractTest;

// A window reports a DPI of 96 or more; the message font comes at any DPI asked for, its height
// (negative: the character height) in proportion. A font made from it is what the edit control
// reports after WM_SETFONT, and it can be deleted.
TEST_F(TextBoxTest, MessageFontAtTheWindowsDpiGoesIntoTheEditControl) {
  HWND top = MakeTopLevel(100, 80, 400, 300);
  HWND edit = MakeChild(top, "edit", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 0, 150,
                        400, 150);
  ASSERT_NE(edit, nullptr);
  const UINT dpi = GetDpiForWindow(top);
  EXPECT_GE(dpi, 96U);
  NONCLIENTMETRICSW metrics{};
  LONG heights[2] = {};
  for (int i = 0; i < 2; ++i) {
    metrics = NONCLIENTMETRICSW{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                           dpi * (i + 1)));
    heights[i] = metrics.lfMessageFont.lfHeight;
  }
  EXPECT_LT(heights[0], 0);
  EXPECT_NEAR(heights[1], 2 * heights[0], 1) << "twice the DPI, twice the height";
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  ASSERT_NE(font, nullptr);
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(TRUE, 0));
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0)), font);
  SendMessageA(edit, WM_SETFONT, 0, MAKELPARAM(FALSE, 0));
  EXPECT_TRUE(DeleteObject(font));
}

// SetFocus moves the keyboard to the edit control and says who had it; EM_SETSEL selects a range
// or, with -1 as its end, the whole text; Ctrl pressed while the control has the focus shows in
// GetKeyState once the thread has taken the input.
TEST_F(TextBoxTest, FocusSelectionAndKeyState) {
  HWND top = MakeTopLevel(100, 80, 400, 300);
  HWND edit = MakeChild(top, "edit", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 0, 150,
                        400, 150);
  ASSERT_NE(edit, nullptr);
  ShowWindow(top, SW_SHOWNORMAL);
  UpdateWindow(top);
  SetForegroundWindow(top);
  PumpFor(100);
  const char text[] = "The quick brown fox";
  ASSERT_TRUE(SetWindowTextA(edit, text));
  SetFocus(edit);
  EXPECT_TRUE(PumpUntil([&] { return GetFocus() == edit; }, 2000));
  const auto selection = [edit] {
    DWORD start = 99;
    DWORD end = 99;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return std::pair<DWORD, DWORD>{start, end};
  };
  SendMessageA(edit, EM_SETSEL, 4, 9);
  EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{4, 9}));
  SendMessageA(edit, EM_SETSEL, 0, -1);
  EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{0, sizeof text - 1}));

  DriverMovePointer(200, 200);
  DriverPress(VK_LCONTROL, true);
  EXPECT_TRUE(PumpUntil([] { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }, 2000));
  DriverPress(VK_LCONTROL, false);
  EXPECT_TRUE(PumpUntil([] { return (GetKeyState(VK_CONTROL) & 0x8000) == 0; }, 2000));
}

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
  // A factor below 1.0 is not valid, however close; 1.0 itself is.
  for (const float below : {0.99999994F, 0.5F, 0.1F}) {
    transform.v[0][0] = transform.v[1][1] = below;
    EXPECT_FALSE(MagSetWindowTransform(lens, &transform)) << below;
  }
  transform.v[0][0] = transform.v[1][1] = 1.0F;
  EXPECT_TRUE(MagSetWindowTransform(lens, &transform));
  // The lens leaves out the windows listed in the exclude mode; the include mode is refused
  // (not supported since Windows 7).
  EXPECT_TRUE(MagSetWindowFilterList(lens, MW_FILTERMODE_EXCLUDE, 1, &top));
  EXPECT_FALSE(MagSetWindowFilterList(lens, MW_FILTERMODE_INCLUDE, 1, &top));
  EXPECT_FALSE(MagSetWindowFilterList(top, MW_FILTERMODE_EXCLUDE, 1, &top));
  DestroyWindow(top);
  EXPECT_TRUE(MagUninitialize());
}

// --- The lens repaints at once on UpdateWindow, with the pointer only while its style says so. --

// The screen inside `area`, top-down, as 0xRRGGBB values, through the capture's GDI calls.
std::vector<uint32_t> GrabScreen(RECT area) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
  HDC screenDc = GetDC(nullptr);
  HDC memoryDc = CreateCompatibleDC(screenDc);
  HBITMAP bitmap = CreateCompatibleBitmap(screenDc, width, height);
  HGDIOBJ previous = SelectObject(memoryDc, bitmap);
  BitBlt(memoryDc, 0, 0, width, height, screenDc, area.left, area.top, SRCCOPY | CAPTUREBLT);
  // GetDIBits requires that the bitmap is not selected into a device context, so the old one goes
  // back first. This also lets the bitmap be deleted below.
  SelectObject(memoryDc, previous);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height asks for top-down rows, so pixel (x, y) is at y * width + x with no
  // flipping.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  EXPECT_EQ(GetDIBits(screenDc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS), height);
  DeleteObject(bitmap);
  DeleteDC(memoryDc);
  ReleaseDC(nullptr, screenDc);
  // The fourth byte of a BI_RGB pixel carries no colour and may hold anything; clearing it lets
  // two grabs be compared by value.
  for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
  return pixels;
}

// Has what was just painted reach the screen, as the capture does: a wait that takes and
// dispatches no message, then the compositor's next present.
void PushToScreen() {
  // With no handles, an empty wake mask and a zero timeout, nothing can end the wait early, so it
  // reports a timeout at once.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(DwmFlush(), S_OK);
}

// Soft diagonal bands: every pixel of the lens differs from its neighbours a little.
uint32_t Bands(int x, int y) {
  // Red climbs by 3 for each step right or down and wraps at 256, while green is its complement.
  // The sum x + y = 0 gives 0x00FF80, 1 gives 0x03FC80, and 86 wraps to a red of 2.
  const uint32_t value = static_cast<uint32_t>((x + y) * 3) & 0xFF;
  return value << 16 | (255 - value) << 8 | 0x80;
}

struct LensPointerCase {
  const char* name;
  bool style;  // MS_SHOWMAGNIFIEDCURSOR on the lens
  bool shown;  // the grab must find the pointer
};

class LensPointerTest : public ContractTest,
                        public ::testing::WithParamInterface<LensPointerCase> {};

// Compares two grabs of the same lens: one with the pointer far from the source, one with it at
// the source's centre after the style was set. Pattern, source and transform stay the same in
// between, so any differing pixel comes from the pointer or the style, and the test needs no
// knowledge of how the control scales its picture.
TEST_P(LensPointerTest, StyleReadsBackAndTheRepaintBeforeUpdateWindowReturnsIsWhatTheGrabSees) {
  constexpr RECT kLens{0, 0, 640, 200};
  constexpr RECT kSource{700, 500, 1020, 600};  // shown magnified by 2
  constexpr POINT kInSource{860, 550};          // magnified to the lens's centre (320, 100)
  constexpr POINT kAway{1300, 900};
  ASSERT_TRUE(MagInitialize());
  HWND top = MakeTopLevel(0, 0, 640, 400, WS_EX_TOPMOST);
  ASSERT_NE(top, nullptr);
  const DWORD base = WS_CHILD | WS_VISIBLE;
  HWND lens = MakeChild(top, WC_MAGNIFIER, "lens", base | MS_SHOWMAGNIFIEDCURSOR, 0, 0, 640, 200);
  ASSERT_NE(lens, nullptr);
  ShowWindow(top, SW_SHOWNORMAL);
  UpdateWindow(top);
  MAGTRANSFORM transform{};
  transform.v[0][0] = transform.v[1][1] = 2.0F;
  transform.v[2][2] = 1.0F;
  ASSERT_TRUE(MagSetWindowTransform(lens, &transform));
  ASSERT_TRUE(MagSetWindowSource(lens, kSource));
  // The 20-pixel margin keeps other desktop content away from the source's edges. The pattern
  // starts at x = 680, clear of the 640-pixel-wide test window, and kAway lies outside it.
  DriverShowPattern(
      RECT{kSource.left - 20, kSource.top - 20, kSource.right + 20, kSource.bottom + 20}, Bands);

  // The frame without any pointer in it: the pointer is far from the source.
  DriverMovePointer(kAway.x, kAway.y);
  // UpdateWindow paints only when part of the window is invalid, so the lens is invalidated first.
  ASSERT_TRUE(InvalidateRect(lens, nullptr, TRUE));
  ASSERT_TRUE(UpdateWindow(lens));
  PushToScreen();
  const std::vector<uint32_t> bare = GrabScreen(kLens);

  // Setting GWL_STYLE replaces the whole style word, so the child and visible bits have to be
  // given again.
  const DWORD style = base | (GetParam().style ? MS_SHOWMAGNIFIEDCURSOR : 0);
  // The lens was created with the cursor style, so the old value must contain it in both cases,
  // whatever is being set now.
  EXPECT_EQ(static_cast<DWORD>(SetWindowLongA(lens, GWL_STYLE, static_cast<LONG>(style))) &
                MS_SHOWMAGNIFIEDCURSOR,
            static_cast<DWORD>(MS_SHOWMAGNIFIEDCURSOR))
      << "SetWindowLongA returns the old style";
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(lens, GWL_STYLE)) & MS_SHOWMAGNIFIEDCURSOR,
            style & MS_SHOWMAGNIFIEDCURSOR);
  DriverMovePointer(kInSource.x, kInSource.y);
  ASSERT_TRUE(InvalidateRect(lens, nullptr, TRUE));
  ASSERT_TRUE(UpdateWindow(lens));
  // No message is dispatched between the repaint and the grab, as in the capture.
  PushToScreen();
  const std::vector<uint32_t> grabbed = GrabScreen(kLens);

  int changed = 0;
  int changedAwayFromThePointer = 0;
  for (int y = 0; y < kLens.bottom; ++y) {
    for (int x = 0; x < kLens.right; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kLens.right + x;
      if (grabbed[i] == bare[i]) continue;
      ++changed;
      // The pointer's spot is magnified to (320, 100). The allowed box reaches 60 pixels left and
      // up but 80 right and down, because an arrow extends down and to the right from its tip.
      if (x < 260 || x >= 400 || y < 40 || y >= 180) ++changedAwayFromThePointer;
    }
  }
  if (GetParam().shown) {
    EXPECT_GT(changed, 50) << "the magnified pointer is missing from the grab";
  } else {
    // Not one pixel may differ here, since without a pointer both grabs show the same magnified
    // bands.
    EXPECT_EQ(changed, 0) << "the grab still shows a pointer";
  }
  EXPECT_EQ(changedAwayFromThePointer, 0) << "the lens changed far from the pointer";
  DriverHidePattern();
  DestroyWindow(top);
  EXPECT_TRUE(MagUninitialize());
}

// Test names may hold only letters, digits and underscores, so the suffix is derived from the flag
// and not from the name, which contains spaces.
INSTANTIATE_TEST_SUITE_P(Styles, LensPointerTest,
                         ::testing::Values(LensPointerCase{"with the style", true, true},
                                           LensPointerCase{"without the style", false, false}),
                         [](const auto& info) { return info.param.style ? "Style" : "NoStyle"; });

// --- The lens is filled to its right and bottom edges at every zoom. --------------------------

struct LensEdgeCase {
  const char* name;
  float zoom;
  int width, height;  // the lens control's client size
};

// GoogleTest names a failing case by its name alone.
void PrintTo(const LensEdgeCase& c, std::ostream* out) { *out << c.name; }

class LensEdgeTest : public ContractTest, public ::testing::WithParamInterface<LensEdgeCase> {};

// The lens shows the source the program asks for at the zoom it sets (the lens's size / zoom,
// centred on the pointer): its rightmost column and bottom row show the screen, never black, on a
// lens of any size, odd or even, where the size is no whole multiple of the zoom.
TEST_P(LensEdgeTest, RightmostColumnAndBottomRowShowTheScreen) {
  if (const char* missing = DriverMagnifierMissing()) GTEST_SKIP() << missing;
  const LensEdgeCase& c = GetParam();
  constexpr POINT kAt{1300, 700};  // the source's centre, well away from the lens
  ASSERT_TRUE(MagInitialize());
  HWND top = MakeTopLevel(0, 0, c.width + 40, c.height + 40, WS_EX_TOPMOST);
  ASSERT_NE(top, nullptr);
  HWND lens = MakeChild(top, WC_MAGNIFIER, "lens", WS_CHILD | WS_VISIBLE, 0, 0, c.width, c.height);
  ASSERT_NE(lens, nullptr);
  ShowWindow(top, SW_SHOWNORMAL);
  UpdateWindow(top);
  // The program sizes the source from the lens's client area, as the platform gives it (with
  // GTK scaling by 2 an odd size becomes the even one below it).
  const RECT client = ClientRectOf(lens);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 0);
  const ScreenRect source = ComputeSourceRect(
      LensState{c.zoom}, kAt.x, kAt.y, width, height,
      ScreenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  const LensTransform zoom = BuildTransform(LensState{c.zoom});
  MAGTRANSFORM transform{};
  std::memcpy(transform.v, zoom.v, sizeof transform.v);
  ASSERT_TRUE(MagSetWindowTransform(lens, &transform));
  ASSERT_TRUE(MagSetWindowSource(lens, RECT{source.left, source.top, source.right, source.bottom}));
  // The pattern (never black) reaches past the source on every side, as a page does.
  DriverShowPattern(RECT{source.left - 40, source.top - 40, source.right + 40, source.bottom + 40},
                    Bands);
  DriverMovePointer(100, 1000);
  ASSERT_TRUE(InvalidateRect(lens, nullptr, TRUE));
  ASSERT_TRUE(UpdateWindow(lens));
  PushToScreen();
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(lens, &origin));
  const std::vector<uint32_t> shown =
      GrabScreen(RECT{origin.x, origin.y, origin.x + width, origin.y + height});
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(width) * height);
  int blackInLastColumn = 0;
  int blackInBottomRow = 0;
  for (int y = 0; y < height; ++y) {
    if (shown[static_cast<std::size_t>(y) * width + (width - 1)] == 0) ++blackInLastColumn;
  }
  for (int x = 0; x < width; ++x) {
    if (shown[static_cast<std::size_t>(height - 1) * width + x] == 0) ++blackInBottomRow;
  }
  EXPECT_EQ(blackInLastColumn, 0) << c.name << ": black at the lens's right edge";
  EXPECT_EQ(blackInBottomRow, 0) << c.name << ": black at the lens's bottom edge";
  DriverHidePattern();
  DestroyWindow(top);
  EXPECT_TRUE(MagUninitialize());
}

INSTANTIATE_TEST_SUITE_P(Zooms, LensEdgeTest,
                         ::testing::Values(LensEdgeCase{"Zoom1", 1.0F, 958, 271},
                                           LensEdgeCase{"Zoom2Odd", 2.0F, 959, 271},
                                           LensEdgeCase{"Zoom2_1", 2.1F, 958, 270},
                                           LensEdgeCase{"Zoom12", 12.0F, 958, 271},
                                           LensEdgeCase{"Zoom32", 32.0F, 958, 271},
                                           LensEdgeCase{"Zoom32Small", 32.0F, 95, 63},
                                           LensEdgeCase{"Zoom7Odd", 7.0F, 333, 111}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
