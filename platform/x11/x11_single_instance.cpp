// The working-folder claim on Linux: an exclusive lock on the folder itself.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/single_instance.h"

namespace {

// The descriptor of the claimed folder, open until the process ends; -1 before the first claim.
struct X11FolderClaim {
  int descriptor = -1;
};

// The one instance of the claim.
X11FolderClaim& FolderClaim() {
  static X11FolderClaim claim;
  return claim;
}

}  // namespace

// Locks the working folder with flock, which the kernel drops when the process ends however it
// ends, so that a crashed program never keeps the next one out.
bool ClaimWorkingFolder(char* folder, std::size_t size) {
  if (size > 0 && getcwd(folder, size) == nullptr) folder[0] = '\0';
  X11FolderClaim& claim = FolderClaim();
  // A second claim in one process (a test running WinMain again) replaces the first.
  if (claim.descriptor >= 0) {
    close(claim.descriptor);
    claim.descriptor = -1;
  }
  const int descriptor = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return true;
  if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
    claim.descriptor = descriptor;
    return true;
  }
  const bool heldElsewhere = errno == EWOULDBLOCK;
  close(descriptor);
  return !heldElsewhere;
}
