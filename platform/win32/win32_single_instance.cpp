// The working-folder claim on Windows: a named mutex whose name is the folder's identity, its
// volume's serial number and its file ID.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/single_instance.h"

namespace {

// The working folder's full path; empty when it cannot be read.
// NOTE: the wide call: the ANSI one answers with question marks for letters outside the code
// page, and gives nothing for paths over MAX_PATH.
std::wstring CurrentFolder() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return {};
  std::wstring path(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, path.data());
  if (length == 0 || length >= needed) return {};
  path.resize(length);
  return path;
}

// Writes `path` in the ANSI code page, as the program's messages show it, to `folder`; an
// empty string when it does not fit.
void CopyForMessages(const std::wstring& path, char* folder, std::size_t size) {
  folder[0] = '\0';
  if (path.empty()) return;
  const int length = WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, folder,
                                         static_cast<int>(size), nullptr, nullptr);
  if (length <= 0) folder[0] = '\0';
}

// The mutex name for the working folder; empty when the folder cannot be opened or identified.
// NOTE: a folder is opened only with FILE_FLAG_BACKUP_SEMANTICS; asking for no access right lets
// it open in folders the user may enter but not list. ReFS (Dev Drives) has 128-bit file IDs,
// which only FileIdInfo gives whole; the older call's 64-bit index is the fallback for systems
// and file systems without it.
std::wstring FolderMutexName() {
  const HANDLE folder = CreateFileW(L".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return {};
  wchar_t name[128] = {};
  FILE_ID_INFO id{};
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandleEx(folder, FileIdInfo, &id, sizeof id)) {
    std::swprintf(name, 128, L"Local\\Scrivlume folder %016llX-", id.VolumeSerialNumber);
    for (const BYTE byte : id.FileId.Identifier) {
      std::swprintf(name + std::wcslen(name), 3, L"%02X", byte);
    }
  } else if (GetFileInformationByHandle(folder, &info)) {
    std::swprintf(name, 128, L"Local\\Scrivlume folder %08lX-%08lX%08lX", info.dwVolumeSerialNumber,
                  info.nFileIndexHigh, info.nFileIndexLow);
  }
  CloseHandle(folder);
  return name;
}

}  // namespace

// Creates the mutex and keeps its handle open; Windows closes it when the process ends, however
// it ends, so that a crashed program never keeps the next one out.
bool ClaimWorkingFolder(char* folder, std::size_t size) {
  if (size > 0) CopyForMessages(CurrentFolder(), folder, size);
  const std::wstring name = FolderMutexName();
  if (name.empty()) return true;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return true;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  return true;
}
