// The Linux entry point: checks for an X display, then hands over to the program's WinMain.
#include <cstdio>
#include <string>

#include "platform/x11/x11_screen.h"
#include "platform/x11/x11_windows.h"

// Runs WinMain with the arguments joined into one command line, as Windows passes it.
int main(int argc, char** argv) {
  if (X11Display() == nullptr) {
    std::fputs("scrivlume: cannot open the X display (is DISPLAY set?)\n", stderr);
    return 1;
  }
  // NOTE: the shared-memory segment for full-screen grabs is made once, here: making it costs
  // tens of milliseconds and 8 MiB, which would otherwise land in the first capture.
  X11Image warmUp{};
  X11GrabScreen(X11GrabSlot::kCapture, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN), &warmUp);
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return WinMain(X11Instance(), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
