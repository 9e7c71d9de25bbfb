// Why Windows refused a write, in words a user can act on.
#include <windows.h>

#include "pipeline/write_refusal.h"

std::string WriteRefusalReason(const char* path, unsigned long error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "the file is in use by another program (a sync client such as OneDrive, a virus "
             "scan or an image viewer). Close that program or wait a moment, then capture again.";
    case ERROR_ACCESS_DENIED: {
      // NOTE: a read-only file and Controlled folder access both answer ERROR_ACCESS_DENIED; only
      // the file's attribute tells them apart.
      const DWORD attributes = GetFileAttributesA(path);
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return "the file is read-only. Clear \"Read-only\" in its Properties, or delete it.";
      }
      return "Windows refused the write. If Windows Security shows \"Unauthorized changes "
             "blocked\", Controlled folder access protects this folder: allow Scrivlume under "
             "Ransomware protection, or move Scrivlume to a folder of its own such as "
             "C:\\Scrivlume. Otherwise you may not write in this folder.";
    }
    case ERROR_WRITE_PROTECT:
      return "the disk is write-protected.";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "the disk is full. Free some space, then capture again.";
    default:
      break;
  }
  char message[256] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, message, sizeof message, nullptr);
  std::string text(message, length);
  // System messages end with a line break, which the one-line notice must not carry.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text.empty() ? "Windows error " + std::to_string(error) : text;
}
