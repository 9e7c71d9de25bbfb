// The screen-access notice on Linux: what the display system the program runs on lets it see;
// for a program that reaches the screen only through X, none in an X11 session. Later changes
// (screen sharing refused or ended, on Wayland) wait here for the tick.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gtk/display_system.h"
#include "platform/session_notice.h"

namespace {

constexpr char kWaylandNotice[] =
    "Scrivlume can only see the screen in an X11 session. This is a Wayland session: the lens "
    "and the captures stay black. To use Scrivlume, log out and choose an Xorg/X11 session at "
    "the login screen (for example \"GNOME on Xorg\").";

// The change notices: the one posted and not yet taken, and the one last taken.
struct AccessChanges {
  std::string posted;
  std::string taken;
};

// The one instance of the change notices.
AccessChanges& Changes() {
  static AccessChanges changes;
  return changes;
}

}  // namespace

// NOTE: decided by what the session says it is, not by looking for black pixels: under Wayland
// the X server is XWayland, whose root window is refused or empty however the screen looks.
const char* SessionTypeNotice() {
  const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
  const char* sessionType = std::getenv("XDG_SESSION_TYPE");
  const bool wayland = (waylandDisplay != nullptr && *waylandDisplay != '\0') ||
                       (sessionType != nullptr && std::strcmp(sessionType, "wayland") == 0);
  return wayland ? kWaylandNotice : nullptr;
}

const char* ScreenAccessNotice() { return ActiveDisplaySystem().screenNotice(); }

const char* ScreenReadFailureNotice() { return ActiveDisplaySystem().readFailureNotice(); }

const char* TakeScreenAccessChange() {
  AccessChanges& changes = Changes();
  if (changes.posted.empty()) return nullptr;
  changes.taken = std::move(changes.posted);
  changes.posted.clear();
  return changes.taken.c_str();
}

void PostScreenAccessChange(const std::string& notice) { Changes().posted = notice; }
