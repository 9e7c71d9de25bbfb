// The working-folder claim on Linux: an exclusive lock on a file named after the folder's device
// and inode, in a folder private to the user.
#include <dirent.h>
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

// The descriptor that holds the claim, open until the process ends or gives the claim up; -1
// before the first claim; and the lock file's path.
struct X11FolderClaim {
  int descriptor = -1;
  std::string path;
};

// How many times a claim is tried again when the lock file it locked was removed meanwhile.
constexpr int kClaimTries = 8;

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

// The path of the lock file that stands for the working folder in the folder `locks`; empty when
// the working folder cannot be looked at.
// NOTE: the lock is never taken on the folder itself: flock works on any descriptor, and any user
// who may read the folder could then hold it and keep the owner's program out.
std::string FolderLockPath(const std::string& locks) {
  struct stat folder {};
  if (stat(".", &folder) != 0) return std::string();
  return locks + "/folder-" + std::to_string(folder.st_dev) + "-" + std::to_string(folder.st_ino) +
         ".lock";
}

// True when the open `descriptor` is still the file at `path`: one that a program giving its
// claim up removed after this one opened it is not.
bool StillAtPath(int descriptor, const std::string& path) {
  struct stat open {};
  struct stat named {};
  return fstat(descriptor, &open) == 0 && lstat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Removes `path` and closes `descriptor`, which holds its lock: whoever opened the file meanwhile
// and locks it next finds it no longer at its path, and tries again.
void RemoveHeldLockFile(int descriptor, const std::string& path) {
  unlink(path.c_str());
  close(descriptor);
}

// Removes the lock files in `locks` that no program holds: those of folders whose programs ended.
void RemoveFreeLockFiles(const std::string& locks) {
  DIR* folder = opendir(locks.c_str());
  if (folder == nullptr) return;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.rfind("folder-", 0) != 0 || name.size() < 5 ||
        name.compare(name.size() - 5, 5, ".lock") != 0) {
      continue;
    }
    std::string path = locks;
    path.append("/").append(name);
    const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) continue;
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 && StillAtPath(descriptor, path)) {
      RemoveHeldLockFile(descriptor, path);
    } else {
      close(descriptor);
    }
  }
  closedir(folder);
}

}  // namespace

// Locks with flock, which the kernel drops when the process ends however it ends, so that a
// crashed program never keeps the next one out; the lock files of programs that ended go first.
bool ClaimWorkingFolder(char* folder, std::size_t size) {
  if (size > 0 && getcwd(folder, size) == nullptr) folder[0] = '\0';
  // A second claim in one process (a test running WinMain again) replaces the first.
  ReleaseWorkingFolder();
  const std::string locks = LockFolder();
  const std::string path = locks.empty() ? std::string() : FolderLockPath(locks);
  if (path.empty()) {
    ReportError(
        "no folder of this user's alone for the lock that keeps a second Scrivlume out of this "
        "folder; starting without it.");
    return true;
  }
  RemoveFreeLockFiles(locks);
  for (int attempt = 0; attempt < kClaimTries; ++attempt) {
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) break;
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      const bool heldElsewhere = errno == EWOULDBLOCK;
      close(descriptor);
      return !heldElsewhere;
    }
    if (StillAtPath(descriptor, path)) {
      FolderClaim() = {descriptor, path};
      return true;
    }
    close(descriptor);
  }
  ReportError("the lock that keeps a second Scrivlume out of this folder could not be made in " +
              locks + "; starting without it.");
  return true;
}

void ReleaseWorkingFolder() {
  X11FolderClaim& claim = FolderClaim();
  if (claim.descriptor >= 0) RemoveHeldLockFile(claim.descriptor, claim.path);
  claim = {};
}
