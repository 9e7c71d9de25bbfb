// Opening and replacing the snapshot files on Windows.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pipeline/snapshot_file.h"

namespace {

// Why the name is not written, or null when it is a file or absent (a link is replaced).
// NOTE: a relative name such as "out.png" is always a disk file or a folder on Windows (pipes
// live under \\.\pipe\, devices under reserved names such as CON), so a folder is the one kind
// to refuse.
const char* RefusedKindReason(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return nullptr;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return "it is a folder";
  }
  return nullptr;
}

// Says in a few words why the system refused, from GetLastError.
std::string SystemReason() {
  char text[256] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, GetLastError(), 0, text, sizeof text, nullptr);
  std::string reason(text, length);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return reason.empty() ? "the system refused" : reason;
}

}  // namespace

// NOTE: the spare is a file of the program's own that nobody else opens by name, so it is written
// over in place when an earlier capture left one; the new file gets the folder's inherited
// permissions, as any new file there would.
std::FILE* OpenSnapshotFile(const char* path, std::string* reason) {
  if (const char* why = RefusedKindReason(path)) {
    if (reason != nullptr) *reason = why;
    return nullptr;
  }
  const std::string spare = SpareSnapshotPath(path);
  const int descriptor =
      _open(spare.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  std::FILE* file = descriptor >= 0 ? _fdopen(descriptor, "wb") : nullptr;
  if (file == nullptr) {
    if (reason != nullptr) *reason = std::strerror(errno);
    if (descriptor >= 0) _close(descriptor);
  }
  return file;
}

bool CutSnapshotFile(std::FILE* file, long length) { return _chsize_s(_fileno(file), length) == 0; }

// NOTE: MoveFileExA with MOVEFILE_REPLACE_EXISTING replaces the name in one step (a rename on
// NTFS): a reader that opens the name sees the old file or the new one. A reader that holds the
// old file open without FILE_SHARE_DELETE makes the call fail with a sharing violation; the
// previous snapshot then stays, and the reason says so.
bool PutSnapshotFileInPlace(const char* path, std::string* reason) {
  if (MoveFileExA(SpareSnapshotPath(path).c_str(), path, MOVEFILE_REPLACE_EXISTING) != 0) {
    return true;
  }
  if (reason != nullptr) *reason = SystemReason();
  return false;
}

void RemoveSpareSnapshotFile(const char* path) { DeleteFileA(SpareSnapshotPath(path).c_str()); }
