// The restore token's file. It is written to a spare in the same folder and renamed over the
// old one, so a reader sees the old token or the new one, never a part.
#include "platform/wayland/wayland_restore_token.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

constexpr char kTokenName[] = "screencast-restore-token";
// Far longer than any portal's token (a UUID): a bigger file is not ours.
constexpr off_t kLongestToken = 1024;

// True when `path` is a folder (not a link) of this user's.
bool OwnFolder(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

// Makes `path` and its missing parents (mode 700, as the base directory rules ask for folders
// they create); true when `path` is then a folder of this user's.
bool MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    (void)mkdir(path.substr(0, slash).c_str(), 0700);
  }
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return OwnFolder(path);
}

// True when `token` is one line of printable ASCII, as the portals make them.
bool PlausibleToken(const std::string& token) {
  if (token.empty()) return false;
  for (const char c : token) {
    if (c < 0x21 || c > 0x7e) return false;
  }
  return true;
}

}  // namespace

std::string StateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/scrivlume";
  // NOTE: a relative XDG_STATE_HOME is to be ignored, as the base directory rules say.
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/scrivlume";
  return std::string();
}

std::string ReadRestoreToken() {
  const std::string folder = StateFolder();
  if (folder.empty() || !OwnFolder(folder)) return std::string();
  const int descriptor =
      open((folder + "/" + kTokenName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (descriptor < 0) return std::string();
  struct stat info {};
  std::string token;
  if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid() &&
      info.st_size <= kLongestToken) {
    std::vector<char> bytes(static_cast<std::size_t>(kLongestToken) + 1);
    const ssize_t got = read(descriptor, bytes.data(), bytes.size());
    if (got > 0) token.assign(bytes.data(), static_cast<std::size_t>(got));
  }
  close(descriptor);
  if (!token.empty() && token.back() == '\n') token.pop_back();
  return PlausibleToken(token) ? token : std::string();
}

bool KeepRestoreToken(const std::string& token) {
  const std::string folder = StateFolder();
  if (!PlausibleToken(token) || folder.empty() || !MakeFolders(folder)) return false;
  // NOTE: the folder may have been made by hand with a wider mode; ours is private.
  (void)chmod(folder.c_str(), 0700);
  std::string spare = folder + "/." + kTokenName + ".XXXXXX";
  const int descriptor = mkostemp(spare.data(), O_CLOEXEC);  // mode 600
  if (descriptor < 0) return false;
  const std::string line = token + "\n";
  const bool written =
      write(descriptor, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
      fsync(descriptor) == 0;
  const bool closed = close(descriptor) == 0;
  if (!written || !closed || rename(spare.c_str(), (folder + "/" + kTokenName).c_str()) != 0) {
    unlink(spare.c_str());
    return false;
  }
  return true;
}

void ForgetRestoreToken() {
  const std::string folder = StateFolder();
  if (!folder.empty() && OwnFolder(folder)) unlink((folder + "/" + kTokenName).c_str());
}
