// A stand-in program for the main() test: reports what WinMain was given and returns 7.
#include <cstdio>
#include <cstring>

#include "platform/seam.h"

// Prints its arguments so that the test can check what main() passed.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand) {
  std::printf("instance=%d previous=%d show=%d command=[%s]\n", instance != nullptr ? 1 : 0,
              previousInstance != nullptr ? 1 : 0, showCommand, commandLine);
  return 7;
}
