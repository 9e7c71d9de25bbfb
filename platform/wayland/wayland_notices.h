// What the Wayland display system tells the user, in one place: the start-up notice and the
// notices of the screen cast and the shortcut, each one line for the text box and the standard
// error stream. Internal to the Linux layer.
#pragma once

#include <string>

// At start, on a compositor without screen copy (GNOME, KDE Plasma).
const char* NoScreenCopyNotice();
// At start, on a compositor with screen copy (wlroots: sway and others).
const char* ScreenCopyNotice();

// The user refused to share the screen in the desktop's dialog.
std::string CastRefusedNotice();
// No ScreenCast portal answers; `detail` is the bus's reason.
std::string CastMissingNotice(const std::string& detail);
// The cast that ran has ended.
std::string CastEndedNotice();
// The portal failed otherwise; `detail` says how.
std::string CastErrorNotice(const std::string& detail);
// A capture's grab found no cast to read (after "Could not capture the screen: ").
const char* CastMissingForCaptureNotice();
// A capture's screen copy failed (after "Could not capture the screen: ").
const char* ScreenCopyFailedNotice();
// A capture found no cast and a new one is asked for.
std::string CastAskingNotice();

// The desktop's GlobalShortcuts portal did not bind the capture's shortcut.
std::string ShortcutRefusedNotice();
// The desktop's GlobalShortcuts portal failed the shortcut, or dropped it after binding it.
std::string ShortcutLostNotice();
// The shortcut is bound; `trigger` is the desktop's description of its keys (may be empty).
std::string ShortcutBoundLine(const std::string& trigger);
