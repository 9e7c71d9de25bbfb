// The working-folder claim on Windows: a named mutex whose name is the folder's full path.
#include <windows.h>

#include <cstring>

#include "platform/single_instance.h"

// Creates the mutex and keeps its handle open; Windows closes it when the process ends, however
// it ends, so that a crashed program never keeps the next one out.
bool ClaimWorkingFolder(char* folder, std::size_t size) {
  if (size == 0) return true;
  const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(size), folder);
  if (length == 0 || length >= size) {
    folder[0] = '\0';
    return true;
  }
  // NOTE: a backslash is allowed in an object name only after the namespace prefix, and file
  // names compare without regard to case, so the path is folded before it becomes the name.
  constexpr char kPrefix[] = "Local\\Scrivlume ";
  char name[MAX_PATH] = {};
  if (sizeof kPrefix + length > sizeof name) return true;
  std::memcpy(name, kPrefix, sizeof kPrefix - 1);
  for (DWORD i = 0; i < length; ++i) {
    char c = folder[i];
    if (c == '\\') c = '/';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    name[sizeof kPrefix - 1 + i] = c;
  }
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
  if (mutex == nullptr) return true;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  return true;
}
