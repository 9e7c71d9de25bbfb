// The Linux program's start: opens the display (Wayland or X11), then hands over to WinMain.
#include "platform/gtk/program_main.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/report.h"
#include "platform/gtk/capture_channel.h"
#include "platform/gtk/display_system.h"
#include "platform/gtk/gtk_windows.h"

namespace {

// Reads one byte of every page of the image, so that the pages are mapped before they are needed.
void TouchPages(const X11Image& image) {
  constexpr std::size_t kPage = 4096;
  const std::size_t bytes = static_cast<std::size_t>(image.stride) * image.height;
  volatile uint8_t sink = 0;
  for (std::size_t offset = 0; offset < bytes; offset += kPage) sink = image.pixels[offset];
  (void)sink;
}

}  // namespace

// WinMain gets the arguments joined into one command line, as Windows passes it.
int ProgramMain(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--capture") == 0) return RunCaptureCommand();
  if (!DisplaySystemOpen()) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    ReportError(wayland != nullptr && *wayland != '\0'
                    ? "cannot open the Wayland display nor an X display"
                    : "cannot open the X display (is DISPLAY set?)");
    return 1;
  }
  // NOTE: the shared-memory segment for full-screen grabs is made once, here: making it costs
  // tens of milliseconds and 8 MiB (docs/PERFORMANCE.md, "Screen capture"), which would otherwise
  // land in the first capture.
  // Reading the segment once maps its pages into this process too (about 2,000 page faults).
  // The capture's bitmap block is made and mapped here too, for the same reason.
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  X11Image rehearsal{};
  if (GrabScreen(X11GrabSlot::kCapture, 0, 0, width, height, &rehearsal)) TouchPages(rehearsal);
  X11PrepareBitmapMemory(width, height);
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return WinMain(X11Instance(), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
