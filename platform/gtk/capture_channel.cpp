// Where the capture channel's sockets live, what they are called, and whose end is on the other
// side: the checks both the program and `scrivlume --capture` make.
#include "platform/gtk/capture_channel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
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

// True when a program of this user's listens at the socket `address` names: the name is a socket
// (not a link to one), made by this user, and the end that answers runs as this user.
bool ThisUsersLiveSocket(const sockaddr_un& address) {
  struct stat info {};
  if (lstat(address.sun_path, &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid()) {
    return false;
  }
  // NOTE: non-blocking, so that a program that listens but never accepts (its queue full) cannot
  // hold the start up; such a socket of ours counts as live.
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (probe < 0) return false;
  const int connected = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const bool live = connected == 0 ? PeerIsThisUser(probe) : errno == EAGAIN;
  close(probe);
  return live;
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

int ListenForCaptureRequests(const std::string& path, std::string* why) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    *why = "the socket's path " + path + " is too long";
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const auto* name = reinterpret_cast<const sockaddr*>(&address);
  const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (descriptor < 0) {
    *why = std::string("no socket: ") + std::strerror(errno);
    return -1;
  }
  if (bind(descriptor, name, sizeof address) != 0) {
    const int bindError = errno;
    if (bindError != EADDRINUSE) {
      *why = "cannot make " + path + ": " + std::strerror(bindError);
      close(descriptor);
      return -1;
    }
    // NOTE: when another Scrivlume of this user runs on this display (from another working
    // folder), it keeps answering, and this one is reached by its own chord only.
    if (ThisUsersLiveSocket(address)) {
      *why = "another Scrivlume of yours on this display answers at " + path;
      close(descriptor);
      return -1;
    }
    // Anything else is no Scrivlume of this user's: the folder is this user's alone, so its name
    // is ours to take (only the link or the file goes, never what a link leads to).
    if (unlink(path.c_str()) != 0 || bind(descriptor, name, sizeof address) != 0) {
      *why = "cannot take the name " + path + ": " + std::strerror(errno);
      close(descriptor);
      return -1;
    }
  }
  if (listen(descriptor, 8) != 0) {
    *why = std::string("cannot listen: ") + std::strerror(errno);
    close(descriptor);
    unlink(path.c_str());
    return -1;
  }
  return descriptor;
}
