// Opening the snapshot file on Windows.
#include <cerrno>
#include <cstring>

#include "pipeline/snapshot_file.h"

// Plain fopen: a relative name such as "out.png" is always a disk file or a folder on Windows
// (pipes live under \\.\pipe\, devices under reserved names such as CON), and a folder fails the
// open.
std::FILE* OpenSnapshotFile(const char* path, std::string* reason) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr && reason != nullptr) *reason = std::strerror(errno);
  return file;
}
