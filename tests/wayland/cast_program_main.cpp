// The program as the tests on headless mutter run it: the same program, started on the PipeWire
// node of a cast that the test set up through Mutter's own D-Bus API, where a desktop session
// would have had it from the screen-cast portal. The node comes in SCRIVLUME_TEST_CAST_NODE; this
// start exists in the test build only, so the installed program reads no such variable.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/gtk/program_main.h"
#include "platform/wayland/wayland_pipewire.h"

int main(int argc, char** argv) {
  const char* node = std::getenv("SCRIVLUME_TEST_CAST_NODE");
  if (node != nullptr && *node != '\0' &&
      !WaylandStartCast(-1, static_cast<uint32_t>(std::strtoul(node, nullptr, 10)), POINT{0, 0})) {
    std::fputs("scrivlume: the test's cast did not start\n", stderr);
  }
  return ProgramMain(argc, argv);
}
