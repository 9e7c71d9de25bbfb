// `scrivlume --capture`: the program's one command-line option. It asks the running Scrivlume of
// this user, on this session's display, to capture as the chord would, and waits for the answer.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/report.h"
#include "platform/gtk/capture_channel.h"

namespace {

// How long the command waits for the capture (recognition included) before giving up.
constexpr int kAnswerTimeoutMs = 120000;

// Prints the reason on one line and returns the failure status.
int Fail(const std::string& reason) {
  ReportError(reason);
  return 1;
}

// Connects to the socket at `path`; -1 when nobody listens there.
int Connect(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return -1;
  if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

// Reads the program's answer line; empty when the connection ended first or none came in time.
std::string ReadAnswer(int descriptor) {
  std::string answer;
  char buffer[64];
  while (answer.find('\n') == std::string::npos && answer.size() < sizeof buffer) {
    pollfd wait{descriptor, POLLIN, 0};
    if (poll(&wait, 1, kAnswerTimeoutMs) <= 0) return std::string();
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::string();
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  return answer;
}

}  // namespace

int RunCaptureCommand() {
  const std::vector<std::string> names = SessionCaptureSocketNames();
  if (names.empty()) return Fail("neither WAYLAND_DISPLAY nor DISPLAY names a display");
  std::string why;
  const std::string folder = CaptureChannelFolder(&why);
  if (folder.empty()) return Fail("no Scrivlume to ask: " + why);
  int descriptor = -1;
  for (const std::string& name : names) {
    std::string path = folder;
    path += '/';
    path += name;
    descriptor = Connect(path);
    if (descriptor >= 0) break;
  }
  if (descriptor < 0) return Fail("no Scrivlume of yours runs on this display");
  // NOTE: the folder is this user's alone, so only this user could have made the socket; the
  // peer's identity is checked all the same, as the program checks ours.
  if (!PeerIsThisUser(descriptor)) {
    close(descriptor);
    return Fail("the Scrivlume that answered runs as another user; nothing was asked of it");
  }
  const std::size_t length = std::strlen(kCaptureRequestLine);
  const bool sent = write(descriptor, kCaptureRequestLine, length) == static_cast<ssize_t>(length);
  const std::string answer = sent ? ReadAnswer(descriptor) : std::string();
  close(descriptor);
  if (answer == kCaptureDoneLine) return 0;
  if (answer == kCaptureFailedLine) {
    return Fail("the capture failed; the Scrivlume window's text box says why");
  }
  return Fail("the running Scrivlume gave no answer; it may have ended during the capture");
}
