// Contract: window creation, showing, placement, coordinates and closing.
#include <cstring>
#include <string>

#include "tests/platform/contract_support.h"

namespace {

// The last WM_SIZE a window was sent, as (kind, width, height); kind -1 when none.
// The client rectangle GetClientRect gave inside that WM_SIZE must agree with it.
struct SizeSeen {
  int kind;
  int width;
  int height;
  RECT client;
};
SizeSeen LastSize(HWND window) {
  const std::vector<Seen> sizes = SeenOf(window, WM_SIZE);
  if (sizes.empty()) return SizeSeen{-1, 0, 0, RECT{-1, -1, -1, -1}};
  const Seen& s = sizes.back();
  return SizeSeen{static_cast<int>(s.wParam), LOWORD(s.lParam), HIWORD(s.lParam),
                  s.clientDuringSize};
}

// Checks that GetClientRect inside the last WM_SIZE gave (0, 0, width, height).
void ExpectClientDuringSize(HWND window, int width, int height) {
  const RECT r = LastSize(window).client;
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, width) << "GetClientRect inside WM_SIZE";
  EXPECT_EQ(r.bottom, height) << "GetClientRect inside WM_SIZE";
}

// The client rectangle, or all -1 when the call fails.
RECT ClientRectOf(HWND window) {
  RECT rect{-1, -1, -1, -1};
  GetClientRect(window, &rect);
  return rect;
}

// The screen position of a client point.
POINT ToScreen(HWND window, int x, int y) {
  POINT point{x, y};
  EXPECT_TRUE(ClientToScreen(window, &point));
  return point;
}

// The non-client frame of a top-level window: where its client area starts inside the window
// rectangle that CreateWindowExA and SetWindowPos place. Windows draws a WS_OVERLAPPEDWINDOW
// frame inside that rectangle: one sizing border on every side, the caption above the client. Our
// own layers have no frame of their own (a window manager decorates outside the window), so
// theirs is empty. Measured from GetWindowRect and ClientToScreen alone, so that GetClientRect
// and WM_SIZE are checked against it.
struct Frame {
  int border = 0;  // each side but the top
  int top = 0;     // border and caption
};
Frame FrameOf(HWND window) {
  RECT outer{};
  EXPECT_TRUE(GetWindowRect(window, &outer));
  const POINT origin = ToScreen(window, 0, 0);
  const Frame frame{origin.x - outer.left, origin.y - outer.top};
  EXPECT_GE(frame.border, 0);
  EXPECT_GE(frame.top, frame.border);
  return frame;
}

// The client size of a window whose rectangle is width x height.
int ClientWidth(const Frame& f, int width) { return width - 2 * f.border; }
int ClientHeight(const Frame& f, int height) { return height - f.top - f.border; }

// Checks that the window rectangle is (x, y, x + width, y + height).
void ExpectWindowRect(HWND window, int x, int y, int width, int height) {
  RECT outer{};
  EXPECT_TRUE(GetWindowRect(window, &outer));
  EXPECT_EQ(outer.left, x);
  EXPECT_EQ(outer.top, y);
  EXPECT_EQ(outer.right, x + width);
  EXPECT_EQ(outer.bottom, y + height);
}

// --- WM_CREATE is delivered inside CreateWindowExA; -1 from it refuses the window. ------------

struct CreateCase {
  LRESULT createResult;
  bool created;
};

class CreateTest : public ContractTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateTest, WmCreateArrivesBeforeCreateWindowExReturns) {
  SetCreateResult(GetParam().createResult);
  const std::size_t before = SeenMessages().size();
  HWND window = MakeTopLevel(40, 30, 320, 200);
  // Nothing was pumped: whatever the procedure saw, it saw inside CreateWindowExA.
  ASSERT_GT(SeenMessages().size(), before);
  const Seen* create = nullptr;
  for (std::size_t i = before; i < SeenMessages().size(); ++i) {
    if (SeenMessages()[i].message == WM_CREATE) {
      create = &SeenMessages()[i];
      break;
    }
  }
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->createCx, 320);
  EXPECT_EQ(create->createCy, 200);
  EXPECT_EQ(create->createName.rfind("contract window", 0), 0u);
  if (GetParam().created) {
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(create->window, window);
    EXPECT_TRUE(IsWindow(window));
  } else {
    EXPECT_EQ(window, nullptr);
    EXPECT_FALSE(IsWindow(create->window));
  }
}

INSTANTIATE_TEST_SUITE_P(Results, CreateTest,
                         ::testing::Values(CreateCase{0, true}, CreateCase{-1, false}),
                         [](const ::testing::TestParamInfo<CreateCase>& info) {
                           return std::string(info.param.created ? "Zero" : "MinusOne");
                         });

// --- Showing sends the first WM_SIZE; the client rectangle starts at (0, 0). -----------------

using ShowTest = ContractTest;

TEST_F(ShowTest, FirstWmSizeHasArrivedWhenShowWindowAndUpdateWindowReturn) {
  HWND window = MakeTopLevel(100, 80, 640, 400);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  // No pumping: the program lays its children out on this message before its loop starts.
  ExpectWindowRect(window, 100, 80, 640, 400);
  const Frame f = FrameOf(window);
  const int w = ClientWidth(f, 640);
  const int h = ClientHeight(f, 400);
  const SizeSeen size = LastSize(window);
  EXPECT_EQ(size.kind, SIZE_RESTORED);
  EXPECT_EQ(size.width, w);
  EXPECT_EQ(size.height, h);
  ExpectClientDuringSize(window, w, h);
  const RECT client = ClientRectOf(window);
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.top, 0);
  EXPECT_EQ(client.right, w);
  EXPECT_EQ(client.bottom, h);
}

TEST_F(ShowTest, MinimizeSendsZeroSizeAndRestoreTheRealSize) {
  HWND window = MakeTopLevel(100, 80, 640, 400);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  PumpFor(100);
  const Frame f = FrameOf(window);
  const int w = ClientWidth(f, 640);
  const int h = ClientHeight(f, 400);

  ShowWindow(window, SW_MINIMIZE);
  EXPECT_TRUE(PumpUntil([&] { return LastSize(window).kind == SIZE_MINIMIZED; }));
  EXPECT_EQ(LastSize(window).width, 0);
  EXPECT_EQ(LastSize(window).height, 0);
  ExpectClientDuringSize(window, 0, 0);

  ShowWindow(window, SW_RESTORE);
  EXPECT_TRUE(PumpUntil([&] {
    const SizeSeen s = LastSize(window);
    return s.kind == SIZE_RESTORED && s.width == w && s.height == h;
  }));
  ExpectClientDuringSize(window, w, h);
  const RECT client = ClientRectOf(window);
  EXPECT_EQ(client.right, w);
  EXPECT_EQ(client.bottom, h);
  ExpectWindowRect(window, 100, 80, 640, 400);
}

// --- SetWindowPos moves and sizes as asked; HWND_TOPMOST with NOSIZE|NOMOVE leaves both. -----

struct PlaceCase {
  const char* name;
  HWND insertAfter;
  int x, y, cx, cy;
  UINT flags;
  POINT expectedOrigin;  // of the window rectangle
  int expectedWidth, expectedHeight;
  bool sizeChanges;
};

class PlaceTest : public ContractTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceTest, PositionAndSizeFollowTheFlags) {
  const PlaceCase& c = GetParam();
  HWND window = MakeTopLevel(100, 80, 640, 400);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  PumpFor(100);
  const std::size_t sizesBefore = SeenOf(window, WM_SIZE).size();
  const Frame f = FrameOf(window);

  EXPECT_TRUE(SetWindowPos(window, c.insertAfter, c.x, c.y, c.cx, c.cy, c.flags));
  const int w = ClientWidth(f, c.expectedWidth);
  const int h = ClientHeight(f, c.expectedHeight);
  const POINT clientOrigin{c.expectedOrigin.x + f.border, c.expectedOrigin.y + f.top};
  EXPECT_TRUE(PumpUntil([&] {
    const POINT origin = ToScreen(window, 0, 0);
    const RECT client = ClientRectOf(window);
    return origin.x == clientOrigin.x && origin.y == clientOrigin.y && client.right == w &&
           client.bottom == h;
  })) << "origin "
      << ToScreen(window, 0, 0).x << "," << ToScreen(window, 0, 0).y << " client "
      << ClientRectOf(window).right << "x" << ClientRectOf(window).bottom;
  PumpFor(100);
  ExpectWindowRect(window, c.expectedOrigin.x, c.expectedOrigin.y, c.expectedWidth,
                   c.expectedHeight);
  if (c.sizeChanges) {
    const SizeSeen size = LastSize(window);
    EXPECT_EQ(size.kind, SIZE_RESTORED);
    EXPECT_EQ(size.width, w);
    EXPECT_EQ(size.height, h);
    ExpectClientDuringSize(window, w, h);
  } else {
    EXPECT_EQ(SeenOf(window, WM_SIZE).size(), sizesBefore) << "no size change, no WM_SIZE";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, PlaceTest,
    ::testing::Values(
        PlaceCase{"Move",
                  nullptr,
                  220,
                  150,
                  0,
                  0,
                  SWP_NOSIZE | SWP_NOZORDER,
                  {220, 150},
                  640,
                  400,
                  false},
        PlaceCase{
            "Size", nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER, {100, 80}, 500, 300, true},
        PlaceCase{"MoveAndSize", nullptr, 10, 20, 800, 450, SWP_NOZORDER, {10, 20}, 800, 450, true},
        PlaceCase{"TopmostInPlace",
                  HWND_TOPMOST,
                  0,
                  0,
                  0,
                  0,
                  SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE,
                  {100, 80},
                  640,
                  400,
                  false}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// --- Children are placed in the parent's client coordinates, as the program lays out its halves.

class ChildPlaceTest : public ContractTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(ChildPlaceTest, ChildMovesAndSizesInsideItsParent) {
  HWND top = MakeTopLevel(100, 80, 640, 400);
  ASSERT_NE(top, nullptr);
  HWND child = MakeChild(top, kRecorderClass, "child", WS_CHILD | WS_VISIBLE, 0, 200, 320, 100);
  ASSERT_NE(child, nullptr);
  ShowWindow(top, SW_SHOWNORMAL);
  UpdateWindow(top);
  PumpFor(100);
  const POINT parentOrigin = ToScreen(top, 0, 0);

  EXPECT_TRUE(SetWindowPos(child, nullptr, 0, 200, 640, 200, GetParam()));
  EXPECT_TRUE(PumpUntil([&] {
    const SizeSeen s = LastSize(child);
    return s.width == 640 && s.height == 200;
  }));
  const RECT client = ClientRectOf(child);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 200);
  const POINT topLeft = ToScreen(child, 0, 0);
  const POINT bottomRight = ToScreen(child, client.right, client.bottom);
  EXPECT_EQ(topLeft.x, parentOrigin.x);
  EXPECT_EQ(topLeft.y, parentOrigin.y + 200);
  EXPECT_EQ(bottomRight.x, parentOrigin.x + 640);
  EXPECT_EQ(bottomRight.y, parentOrigin.y + 400);
}

INSTANTIATE_TEST_SUITE_P(Flags, ChildPlaceTest, ::testing::Values(0u, UINT{SWP_NOZORDER}),
                         [](const ::testing::TestParamInfo<UINT>& info) {
                           return std::string(info.param == 0 ? "ToTop" : "NoZOrder");
                         });

// --- ClientToScreen maps through the parent chain. --------------------------------------------

struct MapCase {
  const char* name;
  bool child;
  POINT client;
  POINT screen;  // where it lands when the window has no frame
};

class MapTest : public ContractTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(MapTest, ClientPointsLandOnTheScreenWhereTheWindowIs) {
  HWND top = MakeTopLevel(120, 70, 640, 400);
  ASSERT_NE(top, nullptr);
  HWND child = MakeChild(top, kRecorderClass, "child", WS_CHILD | WS_VISIBLE, 30, 200, 100, 50);
  ASSERT_NE(child, nullptr);
  ShowWindow(top, SW_SHOWNORMAL);
  UpdateWindow(top);
  PumpFor(100);
  const RECT childClient = ClientRectOf(child);
  EXPECT_EQ(childClient.left, 0);
  EXPECT_EQ(childClient.top, 0);
  EXPECT_EQ(childClient.right, 100);
  EXPECT_EQ(childClient.bottom, 50);
  // The frame agrees with the client size, so it cannot hide a misplaced client area.
  const Frame f = FrameOf(top);
  EXPECT_EQ(ClientRectOf(top).right, ClientWidth(f, 640));
  EXPECT_EQ(ClientRectOf(top).bottom, ClientHeight(f, 400));
  const MapCase& c = GetParam();
  const POINT mapped = ToScreen(c.child ? child : top, c.client.x, c.client.y);
  EXPECT_EQ(mapped.x, c.screen.x + f.border);
  EXPECT_EQ(mapped.y, c.screen.y + f.top);
}

INSTANTIATE_TEST_SUITE_P(Points, MapTest,
                         ::testing::Values(MapCase{"TopLeft", false, {0, 0}, {120, 70}},
                                           MapCase{"BottomRight", false, {639, 399}, {759, 469}},
                                           MapCase{"ChildTopLeft", true, {0, 0}, {150, 270}},
                                           MapCase{"ChildPastEnd", true, {100, 50}, {250, 320}}),
                         [](const ::testing::TestParamInfo<MapCase>& info) {
                           return std::string(info.param.name);
                         });

// --- Closing: WM_CLOSE, DefWindowProcA destroys, WM_DESTROY to the window and its children. ---

using CloseTest = ContractTest;

TEST_F(CloseTest, CloseButtonLeadsToWmDestroyThroughDefWindowProc) {
  HWND top = MakeTopLevel(100, 80, 400, 300);
  ASSERT_NE(top, nullptr);
  HWND child = MakeChild(top, kRecorderClass, "child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50);
  ASSERT_NE(child, nullptr);
  ShowWindow(top, SW_SHOWNORMAL);
  UpdateWindow(top);
  PumpFor(200);

  DriverClose(top, CaptionOf(top).c_str());
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(top); }));
  EXPECT_FALSE(IsWindow(child));
  int closeAt = -1, destroyAt = -1, childDestroyAt = -1;
  for (std::size_t i = 0; i < SeenMessages().size(); ++i) {
    const Seen& s = SeenMessages()[i];
    if (s.window == top && s.message == WM_CLOSE && closeAt < 0) closeAt = static_cast<int>(i);
    if (s.window == top && s.message == WM_DESTROY) destroyAt = static_cast<int>(i);
    if (s.window == child && s.message == WM_DESTROY) childDestroyAt = static_cast<int>(i);
  }
  EXPECT_GE(closeAt, 0) << "WM_CLOSE reached the window procedure";
  EXPECT_GT(destroyAt, closeAt) << "WM_DESTROY followed it";
  EXPECT_GE(childDestroyAt, 0) << "the child got WM_DESTROY too";
}

}  // namespace

namespace {

// --- Stacking and the foreground ---------------------------------------------------------------

using StackTest = ContractTest;

// True when `upper` lies above `lower`: walking GW_HWNDPREV up from `lower` reaches it.
bool LiesAbove(HWND upper, HWND lower) {
  for (HWND w = GetWindow(lower, GW_HWNDPREV); w != nullptr; w = GetWindow(w, GW_HWNDPREV)) {
    if (w == upper) return true;
  }
  return false;
}

// GW_HWNDPREV walks up the stacking order: a window shown later lies above an earlier one until
// HWND_TOP puts the earlier one back on top; a child has no top-level neighbours.
TEST_F(StackTest, PreviousWindowWalksUpTheStackingOrder) {
  HWND first = MakeTopLevel(100, 100, 300, 200);
  ShowWindow(first, SW_SHOWNORMAL);
  UpdateWindow(first);
  HWND second = MakeTopLevel(150, 150, 300, 200);
  ShowWindow(second, SW_SHOWNORMAL);
  UpdateWindow(second);
  PumpFor(100);
  EXPECT_TRUE(LiesAbove(second, first));
  EXPECT_FALSE(LiesAbove(first, second));
  ASSERT_TRUE(SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  PumpFor(100);
  EXPECT_TRUE(LiesAbove(first, second));
  EXPECT_FALSE(LiesAbove(second, first));
  HWND child = MakeChild(first, "edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20);
  EXPECT_EQ(GetWindow(child, GW_HWNDPREV), nullptr);
}

// The foreground thread's state: the size field must be right; with no menu open no menu mode is
// reported. A shown top-level window can be brought forward; a destroyed one cannot.
TEST_F(StackTest, ForegroundThreadInfoAndBringingAWindowForward) {
  HWND window = MakeTopLevel(100, 100, 300, 200);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  EXPECT_TRUE(SetForegroundWindow(window));
  PumpFor(100);
  GUITHREADINFO info{};
  info.cbSize = sizeof info - 1;
  EXPECT_FALSE(GetGUIThreadInfo(0, &info));
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetGUIThreadInfo(0, &info));
  EXPECT_EQ(info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE), 0U);
  HWND gone = MakeTopLevel(0, 0, 100, 100);
  DestroyWindow(gone);
  EXPECT_FALSE(SetForegroundWindow(gone));
}

}  // namespace
