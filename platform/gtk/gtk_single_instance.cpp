// The working-folder claim on Linux: an exclusive lock on the folder itself, or, when the folder
// cannot be opened for reading, on a file named after the folder's device and inode in the
// user's runtime folder.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/single_instance.h"

namespace {

// The descriptor that holds the claim, open until the process ends; -1 before the first claim.
struct X11FolderClaim {
  int descriptor = -1;
};

// The one instance of the claim.
X11FolderClaim& FolderClaim() {
  static X11FolderClaim claim;
  return claim;
}

// True when `path` is a folder of this user's that nobody else may write to.
bool PrivateFolder(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder for this user's lock files: "scrivlume" in $XDG_RUNTIME_DIR (a private folder that
// lives as long as the login), else /tmp/scrivlume-UID; empty when neither can be made safely.
std::string LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string base = runtime != nullptr && runtime[0] == '/' && PrivateFolder(runtime)
                               ? std::string(runtime) + "/scrivlume"
                               : "/tmp/scrivlume-" + std::to_string(getuid());
  mkdir(base.c_str(), 0700);
  return PrivateFolder(base) ? base : std::string();
}

// Takes the lock on `descriptor` for the claim; false when another process holds it.
bool LockOrHeldElsewhere(int descriptor, bool* held) {
  if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
    FolderClaim().descriptor = descriptor;
    return true;
  }
  *held = errno == EWOULDBLOCK;
  close(descriptor);
  return false;
}

// Opens the lock file that stands for the working folder; -1 when it cannot.
// NOTE: a folder that can be searched but not read (mode 311) cannot be opened for a lock: open
// with O_RDONLY fails with EACCES, and a descriptor from O_PATH takes neither flock nor fcntl
// locks (EBADF, measured on Linux 6). Its device and inode name it as well as the folder itself
// would, whatever path led to it.
int OpenFolderLockFile() {
  struct stat folder {};
  if (stat(".", &folder) != 0) return -1;
  const std::string locks = LockFolder();
  if (locks.empty()) return -1;
  const std::string path = locks + "/folder-" + std::to_string(folder.st_dev) + "-" +
                           std::to_string(folder.st_ino) + ".lock";
  return open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}  // namespace

// Locks with flock, which the kernel drops when the process ends however it ends, so that a
// crashed program never keeps the next one out.
bool ClaimWorkingFolder(char* folder, std::size_t size) {
  if (size > 0 && getcwd(folder, size) == nullptr) folder[0] = '\0';
  X11FolderClaim& claim = FolderClaim();
  // A second claim in one process (a test running WinMain again) replaces the first.
  if (claim.descriptor >= 0) {
    close(claim.descriptor);
    claim.descriptor = -1;
  }
  int descriptor = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) descriptor = OpenFolderLockFile();
  if (descriptor < 0) return true;
  bool heldElsewhere = false;
  return LockOrHeldElsewhere(descriptor, &heldElsewhere) || !heldElsewhere;
}
