// GetAsyncKeyState and GetCursorPos against input faked with XTest by another client, with the
// focus on another client's window or on none.
// NOTE: GoogleTest first: Xlib's None and Bool macros break its headers.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

#include "platform/gtk/gtk_screen.h"
#include "platform/seam.h"
#include "platform/x11/x11_system.h"
#include "tests/x11/x11_test_support.h"
#include "tools/xdrive.h"

namespace {

// One key or button that a case holds down.
struct Press {
  KeySym key;           // 0 for a button
  unsigned int button;  // 0 for a key
};

struct KeyCase {
  const char* name;
  std::vector<Press> presses;
  // Expected state of VK_LCONTROL, VK_RCONTROL, VK_CONTROL, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON.
  std::vector<bool> down;
};

constexpr int kWatched[] = {VK_LCONTROL, VK_RCONTROL, VK_CONTROL,
                            VK_LBUTTON,  VK_RBUTTON,  VK_MBUTTON};

const KeyCase kKeyCases[] = {
    {"left ctrl", {{XK_Control_L, 0}}, {true, false, true, false, false, false}},
    {"right ctrl is not left ctrl", {{XK_Control_R, 0}}, {false, true, true, false, false, false}},
    {"left button", {{0, 1}}, {false, false, false, true, false, false}},
    {"right button", {{0, 3}}, {false, false, false, false, true, false}},
    {"middle button", {{0, 2}}, {false, false, false, false, false, true}},
    {"left ctrl and left button",
     {{XK_Control_L, 0}, {0, 1}},
     {true, false, true, true, false, false}},
    {"right ctrl and left button",
     {{XK_Control_R, 0}, {0, 1}},
     {false, true, true, true, false, false}},
    {"a shift key only", {{XK_Shift_L, 0}}, {false, false, false, false, false, false}},
};

// Who holds the keyboard focus while the input is faked.
enum class Focus { kNobody, kOtherClientWindow };

class InputTest : public ::testing::TestWithParam<Focus> {
 protected:
  void SetUp() override {
    ASSERT_NE(X11Display(), nullptr);
    // Input comes from a separate connection, as it would from the real devices.
    faker_ = XOpenDisplay(nullptr);
    ASSERT_NE(faker_, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(faker_, &event, &error, &major, &minor));
    if (GetParam() == Focus::kOtherClientWindow) {
      focusWindow_ = MapSolidWindow(faker_, {300, 300, 50, 50, 0x808080});
      XSetInputFocus(faker_, focusWindow_, RevertToPointerRoot, CurrentTime);
    } else {
      XSetInputFocus(faker_, None, RevertToNone, CurrentTime);
    }
    XSync(faker_, False);
  }
  void TearDown() override {
    if (!faker_) return;
    if (focusWindow_) XDestroyWindow(faker_, focusWindow_);
    XCloseDisplay(faker_);
  }

  // Presses (or releases) a key or button and waits until the server has processed it.
  void Fake(const Press& press, bool down) {
    if (press.key != 0) {
      PressKey(faker_, press.key, down);
    } else {
      PressButton(faker_, press.button, down);
    }
  }

  // The watched keys' states as seen through GetAsyncKeyState.
  static std::vector<bool> Seen() {
    std::vector<bool> seen;
    for (int key : kWatched) {
      const SHORT state = GetAsyncKeyState(key);
      EXPECT_EQ(state & 0x7FFE, 0) << key << ": only the down and pressed bits: " << state;
      seen.push_back((state & 0x8000) != 0);
    }
    return seen;
  }

  Display* faker_ = nullptr;
  Window focusWindow_ = 0;
};

TEST_P(InputTest, KeyStateFollowsPressesAndReleases) {
  const std::vector<bool> allUp(std::size(kWatched), false);
  for (const KeyCase& test : kKeyCases) {
    SCOPED_TRACE(test.name);
    ASSERT_EQ(Seen(), allUp) << "something is still down before the case";
    for (const Press& press : test.presses) Fake(press, true);
    EXPECT_EQ(Seen(), test.down);
    for (const Press& press : test.presses) Fake(press, false);
    EXPECT_EQ(Seen(), allUp);
  }
}

// A key remapped to Control_L (Caps Lock as Ctrl) is a left Ctrl too; one remapped to
// Control_R is not.
TEST_P(InputTest, RemappedKeysFollowTheirSymbol) {
  const KeyCode capsLock = XKeysymToKeycode(faker_, XK_Caps_Lock);
  ASSERT_NE(capsLock, 0);
  const struct {
    KeySym symbol;
    bool leftCtrl;
    bool rightCtrl;
  } cases[] = {{XK_Control_L, true, false}, {XK_Control_R, false, true}};
  for (const auto& test : cases) {
    SCOPED_TRACE(XKeysymToString(test.symbol));
    KeySym symbol = test.symbol;
    XChangeKeyboardMapping(faker_, capsLock, 1, &symbol, 1);
    XTestFakeKeyEvent(faker_, capsLock, True, CurrentTime);
    XSync(faker_, False);
    EXPECT_EQ(GetAsyncKeyState(VK_LCONTROL) != 0, test.leftCtrl);
    EXPECT_EQ(GetAsyncKeyState(VK_RCONTROL) != 0, test.rightCtrl);
    EXPECT_NE(GetAsyncKeyState(VK_CONTROL), 0);
    XTestFakeKeyEvent(faker_, capsLock, False, CurrentTime);
    XSync(faker_, False);
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
  }
  KeySym original = XK_Caps_Lock;
  XChangeKeyboardMapping(faker_, capsLock, 1, &original, 1);
  XSync(faker_, False);
}

TEST_P(InputTest, CursorPositionFollowsThePointer) {
  const POINT points[] = {{0, 0}, {960, 540}, {1919, 1079}, {3, 1000}};
  for (const POINT& point : points) {
    MovePointer(faker_, point.x, point.y);
    POINT seen{-1, -1};
    ASSERT_TRUE(GetCursorPos(&seen));
    EXPECT_EQ(seen.x, point.x);
    EXPECT_EQ(seen.y, point.y);
  }
  EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST_P(InputTest, UnmappedKeysAreUp) {
  EXPECT_EQ(GetAsyncKeyState('A'), 0);
  EXPECT_EQ(GetAsyncKeyState(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Focus, InputTest,
                         ::testing::Values(Focus::kNobody, Focus::kOtherClientWindow),
                         [](const ::testing::TestParamInfo<Focus>& info) {
                           return std::string(info.param == Focus::kNobody ? "Nobody"
                                                                           : "OtherClient");
                         });

}  // namespace
