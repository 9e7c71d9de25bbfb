// Where the capture channel's sockets live, what they are called, and whose end is on the other
// side: the checks both the program and `scrivlume --capture` make.
#include "platform/gtk/capture_channel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// True when `path` is a real folder (not a link) of this user's that nobody else may enter.
bool PrivateFolder(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// The last part of a path.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string CaptureChannelFolder(std::string* why) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') {
    *why =
        "XDG_RUNTIME_DIR is not set, so there is no private folder to meet the running Scrivlume";
    return std::string();
  }
  if (!PrivateFolder(runtime)) {
    *why = std::string("the runtime folder ") + runtime +
           " is not private to this user (it must be yours, with mode 700)";
    return std::string();
  }
  return runtime;
}

std::string CaptureSocketName(const char* system, const char* display) {
  if (display == nullptr || display[0] == '\0') return std::string();
  if (std::strcmp(system, "Wayland") == 0) {
    const std::string name = BaseName(display);
    return name.empty() ? std::string() : "scrivlume-capture-wayland-" + name;
  }
  // ":1", ":1.0" and "unix:1" name one display; the screen number after the dot does not matter.
  std::string name = display;
  if (name.rfind("unix:", 0) == 0) name.erase(0, 4);
  const std::size_t colon = name.rfind(':');
  if (colon == std::string::npos) return std::string();
  const std::size_t dot = name.find('.', colon);
  if (dot != std::string::npos) name.erase(dot);
  if (name.find('/') != std::string::npos) return std::string();
  return "scrivlume-capture-x11-" + name;
}

std::vector<std::string> SessionCaptureSocketNames() {
  std::vector<std::string> names;
  for (const char* system : {"Wayland", "X11"}) {
    const std::string name = CaptureSocketName(
        system, std::getenv(std::strcmp(system, "Wayland") == 0 ? "WAYLAND_DISPLAY" : "DISPLAY"));
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

bool PeerIsThisUser(int descriptor) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  return getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         size == sizeof peer && peer.uid == getuid();
}
