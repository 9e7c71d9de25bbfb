// The Linux program's start, shared by its main() and by test builds that prepare something
// first (a screen cast they set up themselves).
#pragma once

// The status for arguments the program does not take (after a one-line usage on stderr).
inline constexpr int kExitUsage = 2;

// Opens the display (Wayland or X11), then hands over to the program's WinMain; with
// `--capture`, asks the running program to capture instead; with `--help`, prints the usage.
// Returns the exit status.
int ProgramMain(int argc, char** argv);
