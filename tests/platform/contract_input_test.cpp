// Contract: display metrics, the pointer position and the asynchronous key state.
#include "tests/platform/contract_support.h"

namespace {

using MetricsTest = ContractTest;

TEST_F(MetricsTest, PrimaryDisplayIs1920By1080) {
  // Both the fake's default and the test Xvfb are 1920x1080.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
}

class CursorTest : public ContractTest, public ::testing::WithParamInterface<POINT> {};

TEST_P(CursorTest, GetCursorPosReportsWhereThePointerWasMoved) {
  DriverMovePointer(GetParam().x, GetParam().y);
  POINT point{-1, -1};
  ASSERT_TRUE(GetCursorPos(&point));
  EXPECT_EQ(point.x, GetParam().x);
  EXPECT_EQ(point.y, GetParam().y);
}

INSTANTIATE_TEST_SUITE_P(Points, CursorTest,
                         ::testing::Values(POINT{0, 0}, POINT{700, 300}, POINT{1919, 1079}));

struct KeyCase {
  const char* name;
  int pressed;  // what the user presses
  int asked;    // what the program asks about
  bool seenDown;
};

class KeyStateTest : public ContractTest, public ::testing::WithParamInterface<KeyCase> {};

// The top bit while down; bit 0 on the first query after the key went down (Windows' "pressed
// since the previous query"), not on the next; nothing after release.
TEST_P(KeyStateTest, TopBitWhileDownLowBitOnceAndZeroAfterRelease) {
  const KeyCase& c = GetParam();
  // Away from any window, so the click lands on the bare root window.
  DriverMovePointer(1900, 1060);
  GetAsyncKeyState(c.asked);  // forgets a press an earlier test left unasked
  DriverPress(c.pressed, true);
  const auto first = static_cast<uint16_t>(GetAsyncKeyState(c.asked));
  const auto again = static_cast<uint16_t>(GetAsyncKeyState(c.asked));
  DriverPress(c.pressed, false);
  const SHORT up = GetAsyncKeyState(c.asked);
  EXPECT_EQ(first, c.seenDown ? 0x8001 : 0) << "first query while down: " << std::hex << first;
  EXPECT_EQ(again, c.seenDown ? 0x8000 : 0) << "second query while down: " << std::hex << again;
  EXPECT_EQ(up, 0) << "after release";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyStateTest,
    ::testing::Values(KeyCase{"LeftCtrl", VK_LCONTROL, VK_LCONTROL, true},
                      KeyCase{"RightCtrlIsNotLeftCtrl", VK_RCONTROL, VK_LCONTROL, false},
                      KeyCase{"LeftButton", VK_LBUTTON, VK_LBUTTON, true},
                      KeyCase{"LeftCtrlIsNotTheButton", VK_LCONTROL, VK_LBUTTON, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
