// The monitors a test rig set up, as scripts/with-two-monitors names them in SCRIVLUME_MONITORS:
// "WIDTHxHEIGHT+X+Y" for each, comma-separated, in screen coordinates (the primary at 0, 0).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <vector>

// One monitor of the rig: its top-left corner and size.
struct RigMonitor {
  int x;
  int y;
  int width;
  int height;
};

// The rig's monitors, empty when SCRIVLUME_MONITORS is not set; a malformed entry ends the list.
inline std::vector<RigMonitor> RigMonitors() {
  std::vector<RigMonitor> monitors;
  const char* layout = std::getenv("SCRIVLUME_MONITORS");
  while (layout != nullptr && *layout != '\0') {
    RigMonitor m{};
    int used = 0;
    if (std::sscanf(layout, "%dx%d%d%d%n", &m.width, &m.height, &m.x, &m.y, &used) != 4) break;
    monitors.push_back(m);
    layout += used;
    if (*layout == ',') ++layout;
  }
  return monitors;
}
