// The working-folder claim on Windows: a named mutex in the global namespace whose name is the
// folder's identity, its volume's serial number and its file ID, and a small named memory block in
// the session's namespace that tells later starts the claim holder's window.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/single_instance.h"

namespace {

// The identity part of the claim's names; empty until a claim identified the folder.
struct Win32FolderClaim {
  std::wstring identity;
  HANDLE windowBlock = nullptr;  // the published window, open until the process ends
  HANDLE mutex = nullptr;        // the claim, open until the process ends or gives it up
};

Win32FolderClaim claim;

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

// The working folder's identity, as part of an object name; empty when the folder cannot be opened
// or identified.
// NOTE: a folder is opened only with FILE_FLAG_BACKUP_SEMANTICS; asking for no access right lets
// it open in folders the user may enter but not list. ReFS (Dev Drives) has 128-bit file IDs,
// which only FileIdInfo gives whole; the older call's 64-bit index is the fallback for systems
// and file systems without it.
std::wstring FolderIdentity() {
  const HANDLE folder = CreateFileW(L".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return {};
  wchar_t name[128] = {};
  FILE_ID_INFO id{};
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandleEx(folder, FileIdInfo, &id, sizeof id)) {
    std::swprintf(name, 128, L"Scrivlume folder %016llX-", id.VolumeSerialNumber);
    for (const BYTE byte : id.FileId.Identifier) {
      std::swprintf(name + std::wcslen(name), 3, L"%02X", byte);
    }
  } else if (GetFileInformationByHandle(folder, &info)) {
    std::swprintf(name, 128, L"Scrivlume folder %08lX-%08lX%08lX", info.dwVolumeSerialNumber,
                  info.nFileIndexHigh, info.nFileIndexLow);
  }
  CloseHandle(folder);
  return name;
}

// The name of the memory block that holds the claim holder's window.
// NOTE: in the session's namespace: making a file mapping in the global one needs
// SeCreateGlobalPrivilege, which ordinary users lack; another session's window could not be
// brought forward here anyway.
std::wstring WindowBlockName() { return L"Local\\" + claim.identity + L" window"; }

}  // namespace

// Creates the mutex and keeps its handle open; Windows closes it when the process ends, however
// it ends, so that a crashed program never keeps the next one out.
// NOTE: "Global\" makes the claim hold across logon sessions (fast user switching, Remote
// Desktop): two users in one shared folder would otherwise each read back the other's out.png.
// A mutex another user made in the global namespace may refuse this user access (its default
// security lets only its maker and the system open it): ERROR_ACCESS_DENIED, and the folder is
// taken.
bool ClaimWorkingFolder(char* folder, std::size_t size) {
  if (size > 0) CopyForMessages(CurrentFolder(), folder, size);
  claim.identity = FolderIdentity();
  if (claim.identity.empty()) return true;
  const std::wstring name = L"Global\\" + claim.identity;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return GetLastError() != ERROR_ACCESS_DENIED;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  claim.mutex = mutex;
  return true;
}

// Nothing of a mutex is left anywhere once its last handle is closed.
void ReleaseWorkingFolder() {
  if (claim.mutex != nullptr) CloseHandle(claim.mutex);
  claim.mutex = nullptr;
}

// Writes the window's handle into a named memory block kept open until the process ends.
void PublishClaimWindow(HWND window) {
  if (claim.identity.empty() || claim.windowBlock != nullptr) return;
  HANDLE block = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    sizeof(uint64_t), WindowBlockName().c_str());
  if (block == nullptr) return;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(block);
    return;
  }
  void* view = MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, sizeof(uint64_t));
  if (view == nullptr) {
    CloseHandle(block);
    return;
  }
  // NOTE: window handles are 32-bit values shared by 32- and 64-bit processes.
  const uint64_t value = reinterpret_cast<uintptr_t>(window);
  std::memcpy(view, &value, sizeof value);
  UnmapViewOfFile(view);
  claim.windowBlock = block;
}

// Reads the window the claim holder published, if it is still a window.
HWND ClaimHolderWindow() {
  if (claim.identity.empty()) return nullptr;
  HANDLE block = OpenFileMappingW(FILE_MAP_READ, FALSE, WindowBlockName().c_str());
  if (block == nullptr) return nullptr;
  uint64_t value = 0;
  if (const void* view = MapViewOfFile(block, FILE_MAP_READ, 0, 0, sizeof value)) {
    std::memcpy(&value, view, sizeof value);
    UnmapViewOfFile(view);
  }
  CloseHandle(block);
  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
  return window != nullptr && IsWindow(window) ? window : nullptr;
}
