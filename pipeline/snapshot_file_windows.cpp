// Opening and replacing the snapshot files on Windows.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "pipeline/snapshot_file.h"
#include "pipeline/write_refusal.h"

namespace {

// Why the name is not written, or null when it is a file or absent (a link is replaced).
// NOTE: a relative name such as "out.png" is always a disk file or a folder on Windows (pipes
// live under \\.\pipe\, devices under reserved names such as CON), so a folder is the one kind
// to refuse.
const char* RefusedKindReason(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return nullptr;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return "it is a folder";
  }
  return nullptr;
}

// Says in a few words why the system refused, from GetLastError.
std::string SystemReason() {
  char text[256] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, GetLastError(), 0, text, sizeof text, nullptr);
  std::string reason(text, length);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return reason.empty() ? "the system refused" : reason;
}

}  // namespace

// NOTE: the spare is a file of the program's own that nobody else opens by name, so it is written
// over in place when an earlier capture left one; the new file gets the folder's inherited
// permissions, as any new file there would.
OpenedSnapshotFile OpenSnapshotFile(const char* path) {
  if (const char* why = RefusedKindReason(path)) return {nullptr, Outcome::Failed(why), {}};
  const std::string spare = SpareSnapshotPath(path);
  const int descriptor =
      _open(spare.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  std::FILE* file = descriptor >= 0 ? _fdopen(descriptor, "wb") : nullptr;
  if (file != nullptr) return {file, {}, spare};
  // The C library's errno says only "Permission denied" for a file in use, a read-only one and a
  // write Windows blocked; the system's own error tells them apart.
  Outcome refused = Outcome::Failed(descriptor < 0 ? WriteRefusalReason(path, _doserrno)
                                                   : std::string(std::strerror(errno)));
  if (descriptor >= 0) _close(descriptor);
  return {nullptr, std::move(refused), spare};
}

bool CutSnapshotFile(std::FILE* file, long length) { return _chsize_s(_fileno(file), length) == 0; }

namespace {

// Gives the open `file` the name `name` (relative to the current folder, or absolute) with
// SetFileInformationByHandle's `infoClass`: FileRenameInfo with `flags` as ReplaceIfExists, or
// FileRenameInfoEx with `flags` as its flags (both fields start the structure).
bool RenameOpenFile(HANDLE file, const std::wstring& name, FILE_INFO_BY_HANDLE_CLASS infoClass,
                    DWORD flags) {
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  std::memcpy(buffer.data(), &flags, sizeof flags);
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
  return SetFileInformationByHandle(file, infoClass, info, static_cast<DWORD>(buffer.size())) != 0;
}

// `text` in the system code page as a wide string.
std::wstring Widened(const char* text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length - 1));
  return wide;
}

// True when another program holds `path` open and shares it with no one: the file is in use.
bool HeldByAnotherProgram(const char* path) {
  const HANDLE probe =
      CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(probe);
  return false;
}

}  // namespace

// NOTE: the spare takes the name in one step, a rename with "replace if exists" on its own handle
// (SetFileInformationByHandle): a reader that opens the name sees the old file or the new one.
// Windows 10 1607 and later take POSIX semantics (FILE_RENAME_FLAG_POSIX_SEMANTICS): the name is
// replaced even while other programs hold the old file open, and they keep reading it. Earlier
// systems, and Wine, refuse to replace a file another program holds open (access denied, or a
// sharing violation without FILE_SHARE_DELETE: the C library's fopen, most viewers, a virus
// scan); such readers mostly hold it for milliseconds, so the plain rename is tried again for up
// to kTries x kWaitMs. After that the previous snapshot stays, and the reason says why.
// MoveFileEx is not used: Wine's opens the existing name without sharing first, and a reader that
// opened it at that moment failed (4 of 60 reads in a reader loop).
Outcome PutSnapshotFileInPlace(const char* path, const std::string& spareName) {
  constexpr int kTries = 50;
  constexpr DWORD kWaitMs = 10;
  constexpr DWORD kReplaceIfExists = 0x1;  // FILE_RENAME_FLAG_REPLACE_IF_EXISTS
  constexpr DWORD kPosixSemantics = 0x2;   // FILE_RENAME_FLAG_POSIX_SEMANTICS
  // FileRenameInfoEx, which the headers declare only for Windows 10 builds.
  constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  const HANDLE spare = CreateFileA(spareName.c_str(), DELETE | SYNCHRONIZE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (spare == INVALID_HANDLE_VALUE) return Outcome::Failed(SystemReason());
  const std::wstring name = Widened(path);
  bool renamed = RenameOpenFile(spare, name, kFileRenameInfoEx, kReplaceIfExists | kPosixSemantics);
  for (int attempt = 1; !renamed; ++attempt) {
    renamed = RenameOpenFile(spare, name, FileRenameInfo, TRUE);
    if (renamed) break;
    const DWORD error = GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
                      error == ERROR_LOCK_VIOLATION;
    if (!held || attempt == kTries) break;
    Sleep(kWaitMs);
  }
  Outcome outcome;
  if (!renamed) {
    // NOTE: a replacing rename over a file another program holds open answers "access denied"
    // (Wine) as often as "sharing violation": the file is asked directly whether it is in use.
    const DWORD error = GetLastError();
    outcome = Outcome::Failed(
        WriteRefusalReason(path, HeldByAnotherProgram(path) ? ERROR_SHARING_VIOLATION : error));
  }
  CloseHandle(spare);
  return outcome;
}

void RemoveSpareSnapshotFile(const char* path) { DeleteFileA(SpareSnapshotPath(path).c_str()); }
