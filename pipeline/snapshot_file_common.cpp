// The spare file's name, the same on every system.
#include <string>

#include "pipeline/snapshot_file.h"

std::string SpareSnapshotPath(const char* path) {
  const std::string whole(path);
  const std::size_t slash = whole.find_last_of("/\\");
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return whole.substr(0, nameStart) + "." + whole.substr(nameStart) + ".tmp";
}
