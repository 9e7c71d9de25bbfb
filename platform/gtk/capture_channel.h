// The channel through which `scrivlume --capture` asks the running Scrivlume of this user, on
// this session's display, to capture: a Unix stream socket in the user's private runtime folder.
// The asker writes one line, "capture"; the program answers "done" or "failed" once the capture
// has run, and closes.
#pragma once

#include <string>
#include <vector>

// The request line and the two answers.
inline constexpr char kCaptureRequestLine[] = "capture\n";
inline constexpr char kCaptureDoneLine[] = "done\n";
inline constexpr char kCaptureFailedLine[] = "failed\n";

// The folder that holds the sockets: $XDG_RUNTIME_DIR, a real folder owned by this user with no
// access for anyone else (mode 700). Empty, with the reason in `why`, when there is no such
// folder.
std::string CaptureChannelFolder(std::string* why);

// The socket's name for a display: "scrivlume-capture-wayland-<name>" or
// "scrivlume-capture-x11-<host:number>".
// `system` is "Wayland" or "X11", `display` the value of WAYLAND_DISPLAY or DISPLAY; empty when
// the display has no usable name.
std::string CaptureSocketName(const char* system, const char* display);

// The socket names this session's displays give, the Wayland one first: a program on the
// Wayland display or on the X one (XWayland) may be the one that runs.
std::vector<std::string> SessionCaptureSocketNames();

// True when the peer on the connected Unix socket `descriptor` runs as this user.
bool PeerIsThisUser(int descriptor);

// Listens at `path` (in the private runtime folder) for capture requests and returns the
// listening socket, non-blocking. Whatever else has the name is taken over (a socket left by a
// program that ended, a link, a file, another user's socket), except a live socket of this user's
// own, which another Scrivlume of this user answers: -1 then, as when the name cannot be taken,
// with the reason in `why`.
int ListenForCaptureRequests(const std::string& path, std::string* why);

// `scrivlume --capture`: asks the running program and waits for its answer; returns the status
// to end with (0: the capture ran), after printing a one-line reason otherwise.
int RunCaptureCommand();
