// The program's folder on Windows, from the loader's path of the running exe.
#include <windows.h>

#include <string>

#include "platform/program_folder.h"

namespace {

// `wide` in the ANSI code page, which the C library's fopen (and so the recognition engine) takes;
// false when a character has no ANSI form.
bool ToAnsi(const std::wstring& wide, std::string* ansi) {
  BOOL lossy = FALSE;
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0,
                                         nullptr, &lossy);
  if (length <= 0 || lossy) return false;
  ansi->assign(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, ansi->data(), length, nullptr,
                      &lossy);
  ansi->resize(static_cast<std::size_t>(length) - 1);
  return !lossy;
}

}  // namespace

bool FindProgramFolder(char* folder, std::size_t size) {
  if (size == 0) return false;
  folder[0] = '\0';
  // NOTE: the wide call, because a folder name outside the ANSI code page comes back from the
  // ANSI one with question marks in it. Paths may exceed MAX_PATH; the buffer grows until the
  // whole path fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return false;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() >= 32768) return false;
    path.resize(path.size() * 2);
  }
  const std::size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return false;
  path.resize(separator);
  std::string ansi;
  // A name outside the code page: the folder's short (8.3) name is plain ASCII, where the volume
  // keeps short names.
  if (!ToAnsi(path, &ansi)) {
    std::wstring shortPath(32768, L'\0');
    const DWORD length =
        GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
    if (length == 0 || length >= shortPath.size()) return false;
    shortPath.resize(length);
    if (!ToAnsi(shortPath, &ansi)) return false;
  }
  if (ansi.size() >= size) return false;
  ansi.copy(folder, ansi.size());
  folder[ansi.size()] = '\0';
  return true;
}
