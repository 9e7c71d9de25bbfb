// Opening the snapshot file on Windows.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "pipeline/snapshot_file.h"
#include "pipeline/write_refusal.h"

// A relative name such as "out.png" is always a disk file or a folder on Windows (pipes live
// under \\.\pipe\, devices under reserved names such as CON), and a folder fails the open.
std::FILE* OpenSnapshotFile(const char* path, std::string* reason) {
  const int descriptor = _open(path, _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  std::FILE* file = descriptor >= 0 ? _fdopen(descriptor, "wb") : nullptr;
  if (file == nullptr) {
    // The C library's errno says only "Permission denied" for a file in use, a read-only one and a
    // write Windows blocked; the system's own error tells them apart.
    if (reason != nullptr) {
      *reason = descriptor < 0 ? WriteRefusalReason(path, _doserrno) : std::strerror(errno);
    }
    if (descriptor >= 0) _close(descriptor);
  }
  return file;
}

bool CutSnapshotFile(std::FILE* file, long length) { return _chsize_s(_fileno(file), length) == 0; }
