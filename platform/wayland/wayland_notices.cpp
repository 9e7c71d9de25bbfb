// The Wayland display system's words.
#include "platform/wayland/wayland_notices.h"

namespace {

// Builds the user's notices without keeping any state: fixed texts come back as pointers to string
// literals, which live as long as the program and must not be freed, while the std::string
// functions hand the caller a string of its own. This sentence closes the four cast notices that
// leave the lens without a picture; it has no leading space, so the text before it must end in
// one.
constexpr char kAskAgain[] = "Scrivlume asks again at the next capture.";

}  // namespace

const char* NoScreenCopyNotice() {
  return "Scrivlume cannot see the screen on this Wayland desktop: it offers no screen copy "
         "to programs (GNOME and KDE Plasma do not), so the lens and the captures stay black. "
         "To use Scrivlume, log out and choose an Xorg/X11 session at the login screen (for "
         "example \"GNOME on Xorg\").";
}

const char* ScreenCopyNotice() {
  // The command named here also stands in the two shortcut notices below, so a renamed option must
  // be changed in all three.
  return "On this Wayland desktop Scrivlume photographs the screen, but it is not told where the "
         "pointer is, nor when left Ctrl + click is pressed: the lens stays at the top-left "
         "corner of the screen. To capture, run \"scrivlume --capture\" (bind it to a key in the "
         "desktop's settings). For the full lens, choose an Xorg/X11 session at the login screen.";
}

std::string CastRefusedNotice() {
  // The std::string comes first because two character arrays cannot be joined with +.
  return std::string(
             "Screen sharing was refused, so the lens has no picture and nothing can be "
             "read. ") +
         kAskAgain;
}

std::string CastMissingNotice(const std::string& detail) {
  // The detail goes in verbatim, so an empty one leaves "()" and a line break in it would split
  // the one-line notice.
  return "This desktop offers no screen sharing to programs (" + detail +
         "), so the lens has no picture. Install xdg-desktop-portal with your desktop's portal "
         "(xdg-desktop-portal-gnome or xdg-desktop-portal-kde). " +
         kAskAgain;
}

std::string CastEndedNotice() {
  return std::string(
             "Screen sharing ended (a monitor was unplugged or the permission was "
             "withdrawn), so the lens has no picture. ") +
         kAskAgain;
}

std::string CastErrorNotice(const std::string& detail) {
  return "Screen sharing could not start (" + detail + "), so the lens has no picture. " +
         kAskAgain;
}

const char* CastMissingForCaptureNotice() {
  // Starts in lower case because it continues a sentence after a colon.
  return "the desktop shares no screen with Scrivlume (screen sharing was refused, has ended or "
         "is still being asked for). Choose the monitor in the desktop's sharing dialog, then "
         "capture again.";
}

const char* ScreenCopyFailedNotice() {
  return "the desktop did not copy the screen (its screen copy failed). Try again.";
}

std::string CastAskingNotice() {
  return "Scrivlume asks the desktop to share the screen: choose the monitor in the desktop's "
         "dialog, then capture again.";
}

std::string ShortcutRefusedNotice() {
  return "The desktop did not bind Scrivlume's shortcut. To capture, bind a key to the command "
         "\"scrivlume --capture\" in the desktop's keyboard settings.";
}

std::string ShortcutLostNotice() {
  return "The desktop dropped Scrivlume's shortcut (its shortcut service failed or ended the "
         "binding). Scrivlume binds it again at the next capture; until then, capture with "
         "\"scrivlume --capture\".";
}

std::string ShortcutBoundLine(const std::string& trigger) {
  // Without this case an empty trigger would leave a double space and name no keys; with "Ctrl+F9"
  // the line below reads "The desktop's shortcut Ctrl+F9 reads the text under the lens."
  if (trigger.empty()) {
    return "The desktop's shortcut for Scrivlume reads the text under the lens (see the "
           "desktop's keyboard settings).";
  }
  return "The desktop's shortcut " + trigger + " reads the text under the lens.";
}
