// Opening the snapshot file on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pipeline/snapshot_file.h"

namespace {

// Why a file of `mode` is refused, or null for a regular file.
const char* NotRegularReason(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a named pipe (FIFO), not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  return "it is not a regular file";
}

// Records the reason of a failed system call.
std::FILE* Fail(std::string* reason, const char* why) {
  if (reason != nullptr) *reason = why;
  return nullptr;
}

}  // namespace

// NOTE: opening a FIFO for writing blocks until a reader comes (measured: the window hung for
// good), so the file is opened without blocking and its type checked on the open descriptor
// before anything is written; the stat before the open only gives a better reason.
// NOTE: the file is not truncated here. On ext4, emptying the 8 MB photograph and writing it anew
// took 11.5 ms a capture against 6.8 ms for writing over it and cutting it at its new length.
std::FILE* OpenSnapshotFile(const char* path, std::string* reason) {
  struct stat before {};
  if (stat(path, &before) == 0) {
    if (const char* why = NotRegularReason(before.st_mode)) return Fail(reason, why);
  }
  const int descriptor = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (descriptor < 0) return Fail(reason, std::strerror(errno));
  struct stat opened {};
  const char* why =
      fstat(descriptor, &opened) != 0 ? std::strerror(errno) : NotRegularReason(opened.st_mode);
  if (why == nullptr && fcntl(descriptor, F_SETFL, 0) != 0) why = std::strerror(errno);
  std::FILE* file = why == nullptr ? fdopen(descriptor, "wb") : nullptr;
  if (why == nullptr && file == nullptr) why = std::strerror(errno);
  if (file == nullptr) {
    close(descriptor);
    return Fail(reason, why);
  }
  return file;
}

bool CutSnapshotFile(std::FILE* file, long length) { return ftruncate(fileno(file), length) == 0; }
