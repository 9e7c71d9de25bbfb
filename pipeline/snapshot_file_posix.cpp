// Opening and replacing the snapshot files on Linux.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pipeline/snapshot_file.h"

namespace {

// Why a name of `mode` is not written, or null for a regular file or a link (which is replaced).
const char* RefusedKindReason(mode_t mode) {
  if (S_ISREG(mode) || S_ISLNK(mode)) return nullptr;
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a named pipe (FIFO), not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  return "it is not a regular file";
}

// No file, for the reason `why`.
OpenedSnapshotFile Fail(const std::string& why) { return {nullptr, Outcome::Failed(why), {}}; }

// The name of the user with number `uid`, or the number when the system knows no name for it.
std::string UserName(uid_t uid) {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return "user " + std::to_string(uid);
}

// The spare names of `path` this user may write, in the order they are tried: the shared hidden
// name, then the same with the user's number, for when another user's spare or a folder stands
// on the first.
std::vector<std::string> SpareCandidates(const char* path) {
  const std::string shared = SpareSnapshotPath(path);
  const std::string own =
      shared.substr(0, shared.size() - 4) + "." + std::to_string(geteuid()) + ".tmp";
  return {shared, own};
}

// The file name at the end of `path`.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What keeps this user from the spare name `spare` ("is a folder"), or empty when it is free or
// a file of this user's that is not a folder (written over or replaced).
std::string SpareInTheWay(const std::string& spare) {
  struct stat info {};
  if (lstat(spare.c_str(), &info) != 0) return {};
  if (info.st_uid != geteuid()) return "belongs to " + UserName(info.st_uid);
  if (S_ISDIR(info.st_mode)) return "is a folder";
  return {};
}

// True when the open spare may be written over in place: a regular file of this user's, under
// this one name, that no other process holds open.
// NOTE: a reader that opened the snapshot just before the last swap still holds what is now the
// spare; writing over it would show that reader rows of two photographs. A write lease is granted
// only while no other descriptor of the file is open anywhere (fcntl(2), F_SETLEASE), so taking
// one and dropping it at once says whether anybody still reads the file. Without F_SETOWN the
// kernel sends no signal should an open come in between. Where leases are not offered (NFS, some
// FUSE folders) the spare is made anew each time: always whole, a little slower.
bool ReusableSpare(int descriptor) {
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
      info.st_uid != geteuid()) {
    return false;
  }
  if (fcntl(descriptor, F_SETLEASE, F_WRLCK) != 0) return false;
  fcntl(descriptor, F_SETLEASE, F_UNLCK);
  return true;
}

// The permissions of the new snapshot: those of the regular file at `path` now, else the user's
// alone (a screen photograph is nobody else's business).
mode_t PermissionsFor(const char* path) {
  struct stat current {};
  if (lstat(path, &current) == 0 && S_ISREG(current.st_mode)) return current.st_mode & 0777;
  return 0600;
}

// Opens the spare `spare` (a name SpareInTheWay lets this user use) for writing with
// `permissions`, reusing it when that is safe; -1 with the reason in errno when it can be neither
// reused nor made.
int OpenSpare(const std::string& spare, mode_t permissions) {
  int descriptor = open(spare.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor >= 0 && !ReusableSpare(descriptor)) {
    close(descriptor);
    descriptor = -1;
  }
  if (descriptor < 0) {
    // Whatever of this user's stands there (a file somebody reads, a link, a FIFO) keeps its
    // content: only the name goes.
    unlink(spare.c_str());
    descriptor = open(spare.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) return -1;
  }
  struct stat info {};
  if (fstat(descriptor, &info) != 0 ||
      ((info.st_mode & 0777) != permissions && fchmod(descriptor, permissions) != 0)) {
    const int error = errno;
    close(descriptor);
    errno = error;
    return -1;
  }
  return descriptor;
}

// Why the system refused to put a spare in place of `path` with `error`: the owner named when
// `path` is another user's file that the folder (sticky, as /tmp) lets only its owner replace.
std::string RefusedReplacement(const char* path, int error) {
  struct stat target {};
  if ((error == EPERM || error == EACCES) && lstat(path, &target) == 0 &&
      target.st_uid != geteuid()) {
    return "it belongs to " + UserName(target.st_uid) +
           ", and this folder lets only a file's owner replace it";
  }
  return std::strerror(error);
}

}  // namespace

// NOTE: a FIFO named like the snapshot used to hang the window for good; the name itself is never
// opened now, so nothing can block, and its type is checked only to refuse it with a reason.
// NOTE: the spare is written over in place, not emptied first. On ext4, emptying the 8 MB
// photograph and writing it anew makes the system give its blocks back and take new ones, a good
// deal slower than writing over it and cutting it at its new length; docs/PERFORMANCE.md
// ("out.png" swapped in whole) has the figures and the cost of the swap.
OpenedSnapshotFile OpenSnapshotFile(const char* path) {
  struct stat target {};
  if (lstat(path, &target) == 0) {
    if (const char* why = RefusedKindReason(target.st_mode)) return Fail(why);
  }
  std::string inTheWay;
  for (const std::string& spare : SpareCandidates(path)) {
    const std::string why = SpareInTheWay(spare);
    if (!why.empty()) {
      inTheWay += (inTheWay.empty() ? "" : ", and ") + BaseName(spare) + " " + why;
      continue;
    }
    const int descriptor = OpenSpare(spare, PermissionsFor(path));
    if (descriptor < 0) return Fail(std::strerror(errno));
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
      const int error = errno;
      close(descriptor);
      return Fail(std::strerror(error));
    }
    return {file, {}, spare};
  }
  return Fail("the names for its spare beside it are taken: " + inTheWay);
}

bool CutSnapshotFile(std::FILE* file, long length) { return ftruncate(fileno(file), length) == 0; }

// NOTE: renameat2's RENAME_EXCHANGE swaps the two names in one step (Linux 3.15 and later, on
// ext4, xfs, btrfs, tmpfs and most local file systems), so the previous snapshot's blocks stay
// with the spare for the next capture instead of being given back and taken anew. Where the
// exchange is not offered, or there is no previous file, a plain rename replaces the name.
Outcome PutSnapshotFileInPlace(const char* path, const std::string& spare) {
  if (renameat2(AT_FDCWD, spare.c_str(), AT_FDCWD, path, RENAME_EXCHANGE) == 0) {
    // What was swapped out is kept only as a plain file of this user's under this one name: a
    // link, a second name of another file or another user's file goes at once, its target and
    // content untouched.
    struct stat previous {};
    if (lstat(spare.c_str(), &previous) != 0 || !S_ISREG(previous.st_mode) ||
        previous.st_nlink != 1 || previous.st_uid != geteuid()) {
      unlink(spare.c_str());
    }
    return {};
  }
  if (rename(spare.c_str(), path) == 0) return {};
  const int error = errno;
  // A spare that cannot take the name is of no use to anyone: it goes, so that it stands in no
  // other user's way.
  unlink(spare.c_str());
  return Outcome::Failed(RefusedReplacement(path, error));
}

void RemoveSpareSnapshotFile(const char* path) {
  for (const std::string& spare : SpareCandidates(path)) {
    struct stat info {};
    if (lstat(spare.c_str(), &info) == 0 && SpareInTheWay(spare).empty()) {
      unlink(spare.c_str());
    }
  }
}
