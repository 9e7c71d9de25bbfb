// Holds a Mutter cast for a shell script: prints "node N" once the cast runs, then reads lines
// from standard input ("move X Y", "press", "release", "stop") until "stop" or its end.
#include <cstdio>
#include <string>

#include "tests/wayland/mutter_remote.h"

int main() {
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
