// The screen-access notice follows what the session says it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/session_notice.h"

namespace {

// Runs ScreenAccessNotice under eight combinations of two environment variables and checks whether
// it returns text or null. The table expects a notice when WAYLAND_DISPLAY is non-empty or the
// session type is "wayland", so a Wayland display outweighs a type of "x11".
struct SessionCase {
  const char* name;
  const char* waylandDisplay;  // null: unset
  const char* sessionType;     // null: unset
  bool notice;
};

// Sets or unsets one variable.
void SetVariable(const char* variable, const char* value) {
  // Null has to mean unset here, because setenv needs a real string; an empty string is still set,
  // which the table treats as a separate case.
  if (value == nullptr) {
    unsetenv(variable);
  } else {
    setenv(variable, value, 1);
  }
}

TEST(SessionNotice, WaylandSessionsGetTheNoticeAndX11SessionsNone) {
  const SessionCase cases[] = {
      {"nothing set (a plain X server)", nullptr, nullptr, false},
      {"X11 session", nullptr, "x11", false},
      {"X11 session, empty WAYLAND_DISPLAY", "", "x11", false},
      {"console session type", nullptr, "tty", false},
      {"Wayland display", "wayland-0", nullptr, true},
      {"Wayland session type", nullptr, "wayland", true},
      {"Wayland session type, empty WAYLAND_DISPLAY", "", "wayland", true},
      {"Wayland display though the session says x11", "wayland-1", "x11", true},
  };
  for (const SessionCase& c : cases) {
    // Both variables are written in each round, so nothing carries over from the row before or
    // from the calling shell.
    SetVariable("WAYLAND_DISPLAY", c.waylandDisplay);
    SetVariable("XDG_SESSION_TYPE", c.sessionType);
    const char* notice = ScreenAccessNotice();
    EXPECT_EQ(notice != nullptr, c.notice) << c.name;
    if (notice != nullptr) {
      const std::string text = notice;
      EXPECT_NE(text.find("only see the screen in an X11 session"), std::string::npos) << text;
      EXPECT_NE(text.find("choose an Xorg/X11 session at the login screen"), std::string::npos)
          << text;
    }
  }
}

}  // namespace
