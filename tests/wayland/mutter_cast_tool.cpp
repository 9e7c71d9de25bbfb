// Holds a Mutter cast for a shell script: prints "node N" once the cast runs, then reads lines
// from standard input ("move X Y", "press", "release", "stop") until "stop" or its end.
// With `--frames SECONDS` it instead watches a cast of its own for that long and prints how many
// frames a second Mutter sent (the monitor's repaints: pointer moves alone send none).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/wayland/wayland_pipewire.h"
#include "tests/wayland/mutter_remote.h"

namespace {

// Prints the frame rate of a cast watched for `seconds`; the exit status.
int CountFrames(int seconds) {
  MutterCast cast;
  std::string error;
  if (!StartMutterCast(&cast, &error, false) || !WaylandStartCast(-1, cast.node, POINT{0, 0})) {
    std::fprintf(stderr, "mutter_cast_tool: %s\n", error.c_str());
    return 1;
  }
  WaylandWaitForCastFrame(0, 5000);
  const uint64_t before = WaylandCastFrameCount();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const uint64_t frames = WaylandCastFrameCount() - before;
  std::printf("%.1f frames/s\n", static_cast<double>(frames) / seconds);
  WaylandStopCast();
  StopMutterCast(&cast);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) return CountFrames(std::atoi(argv[2]));
  MutterCast cast;
  std::string error;
  if (!StartMutterCast(&cast, &error)) {
    std::fprintf(stderr, "mutter_cast_tool: %s\n", error.c_str());
    return 1;
  }
  std::printf("node %u\n", cast.node);
  std::fflush(stdout);
  char line[256];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    double x = 0;
    double y = 0;
    const std::string command = line;
    bool done = true;
    if (std::sscanf(line, "move %lf %lf", &x, &y) == 2) {
      done = MoveMutterPointer(cast, x, y);
    } else if (command.starts_with("press")) {
      done = PressMutterButton(cast, true);
    } else if (command.starts_with("release")) {
      done = PressMutterButton(cast, false);
    } else if (command.starts_with("stop")) {
      break;
    }
    std::printf("%s\n", done ? "ok" : "refused");
    std::fflush(stdout);
  }
  StopMutterCast(&cast);
  return 0;
}
