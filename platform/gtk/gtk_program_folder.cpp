// The program's folder on Linux, from the kernel's link to the running executable.
#include <unistd.h>

#include <cstring>

#include "platform/program_folder.h"

bool FindProgramFolder(char* folder, std::size_t size) {
  if (size == 0) return false;
  folder[0] = '\0';
  const ssize_t length = readlink("/proc/self/exe", folder, size - 1);
  if (length <= 0 || static_cast<std::size_t>(length) >= size - 1) {
    folder[0] = '\0';
    return false;
  }
  folder[length] = '\0';
  char* slash = std::strrchr(folder, '/');
  if (slash == nullptr) {
    folder[0] = '\0';
    return false;
  }
  // The root folder keeps its one slash.
  slash[slash == folder ? 1 : 0] = '\0';
  return true;
}
