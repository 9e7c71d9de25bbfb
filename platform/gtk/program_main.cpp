// The Linux program's start: opens the display (Wayland or X11), then hands over to WinMain.
#include "platform/gtk/program_main.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/report.h"
#include "platform/gtk/capture_channel.h"
#include "platform/gtk/display_system.h"
#include "platform/gtk/gtk_windows.h"

namespace {

// The one-line usage: the program takes no argument, or one of these options.
constexpr char kUsage[] = "usage: scrivlume [--capture | --help]";

// What is wrong with the arguments, or empty when they are one of the forms kUsage names.
std::string ArgumentsProblem(int argc, char** argv) {
  if (argc <= 1) return std::string();
  const std::string first = argv[1];
  const bool known = first == "--capture" || first == "--help";
  if (!known) {
    return (first.size() > 1 && first[0] == '-' ? "unknown option " : "unexpected argument ") +
           first;
  }
  if (argc > 2) return std::string("unexpected argument ") + argv[2];
  return std::string();
}

// Reads one byte of every page of the image, so that the pages are mapped before they are needed.
void TouchPages(const X11Image& image) {
  constexpr std::size_t kPage = 4096;
  const std::size_t bytes = static_cast<std::size_t>(image.stride) * image.height;
  volatile uint8_t sink = 0;
  for (std::size_t offset = 0; offset < bytes; offset += kPage) sink = image.pixels[offset];
  (void)sink;
}

}  // namespace

// Arguments that are none of the forms the usage names are refused before any display is opened,
// so a mistyped option never starts a window.
int ProgramMain(int argc, char** argv) {
  const std::string problem = ArgumentsProblem(argc, argv);
  if (!problem.empty()) {
    ReportError(problem + "; " + kUsage);
    return kExitUsage;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("%s\n", kUsage);
    return 0;
  }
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
  char commandLine[] = "";
  return WinMain(X11Instance(), nullptr, commandLine, SW_SHOWNORMAL);
}
