// The working-folder claim on Linux: an exclusive lock on a file named after the folder's device
// and inode, in a folder private to the user.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/report.h"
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

// True when `path` is a folder of this user's that nobody else may enter, list or write to.
bool PrivateFolder(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

// `path`, made private to the user if it does not exist yet; empty when it is anyone else's or
// others may reach into it.
std::string MadePrivate(const std::string& path) {
  mkdir(path.c_str(), 0700);
  return PrivateFolder(path) ? path : std::string();
}

// The value of the environment variable `name` when it is an absolute path, else empty.
std::string AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// The folder for this user's lock files, the first of these that is the user's alone:
// "scrivlume" in $XDG_RUNTIME_DIR (private, and gone at logout), /tmp/scrivlume-UID, and
// ~/.cache/scrivlume. Empty when none is (another user made the one in /tmp and there is no home).
// NOTE: another user who can make /tmp/scrivlume-UID first, or who may reach into a shared
// runtime folder, could hold or remove the lock there; such a folder is passed over.
std::string LockFolder() {
  const std::string runtime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR");
  if (!runtime.empty() && PrivateFolder(runtime)) {
    std::string folder = MadePrivate(runtime + "/scrivlume");
    if (!folder.empty()) return folder;
  }
  std::string shared = MadePrivate("/tmp/scrivlume-" + std::to_string(geteuid()));
  if (!shared.empty()) return shared;
  const std::string home = AbsoluteFromEnvironment("HOME");
  if (home.empty()) return std::string();
  mkdir((home + "/.cache").c_str(), 0700);
  return MadePrivate(home + "/.cache/scrivlume");
}

// Opens the lock file that stands for the working folder; -1 when it cannot.
// NOTE: the lock is never taken on the folder itself: flock works on any descriptor, and any user
// who may read the folder could then hold it and keep the owner's program out.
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
  const int descriptor = OpenFolderLockFile();
  if (descriptor < 0) {
    ReportError(
        "no folder of this user's alone for the lock that keeps a second Scrivlume out of this "
        "folder; starting without it.");
    return true;
  }
  if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
    claim.descriptor = descriptor;
    return true;
  }
  const bool heldElsewhere = errno == EWOULDBLOCK;
  close(descriptor);
  return !heldElsewhere;
}
