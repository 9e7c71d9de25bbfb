// The program's end of the capture channel: a socket named after the display it runs on, in the
// user's private runtime folder, read from the GLib main loop. Each request waits for the next
// tick's capture and is answered when that capture has run.
#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/report.h"
#include "platform/capture_request.h"
#include "platform/gtk/capture_channel.h"
#include "platform/gtk/display_system.h"

namespace {

// A connection that has not yet sent its whole request line.
struct CaptureAsker {
  int descriptor = -1;
  std::string received;
};

// Everything the channel keeps.
struct CaptureChannel {
  bool tried = false;  // the socket was made, or could not be, once
  std::string path;    // our socket, removed when the program ends
  int listener = -1;
  std::vector<std::unique_ptr<CaptureAsker>> reading;  // connections still sending their request
  std::vector<int> asking;                             // requests waiting for the next capture
  std::vector<int> answering;                          // requests whose capture runs now
  bool posted = false;  // a capture asked for from within the program (the desktop's shortcut)
};

// The one instance of the channel.
CaptureChannel& Channel() {
  static CaptureChannel channel;
  return channel;
}

// Removes our socket when the program ends, so that a later `scrivlume --capture` finds none.
void RemoveSocket() {
  if (!Channel().path.empty()) unlink(Channel().path.c_str());
}

// Writes the answer and closes the connection.
void Answer(int descriptor, const char* line) {
  // NOTE: MSG_NOSIGNAL: an asker that gave up must not end the program with SIGPIPE.
  (void)send(descriptor, line, std::strlen(line), MSG_NOSIGNAL);
  close(descriptor);
}

// Reads what a connection has sent; a complete request line joins the waiting requests.
gboolean OnAskerReadable(gint descriptor, GIOCondition /*condition*/, gpointer data) {
  auto* asker = static_cast<CaptureAsker*>(data);
  char buffer[32];
  const ssize_t got = read(descriptor, buffer, sizeof buffer);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return G_SOURCE_CONTINUE;
  if (got > 0) asker->received.append(buffer, static_cast<std::size_t>(got));
  const bool complete = asker->received.find('\n') != std::string::npos;
  if (got > 0 && !complete && asker->received.size() < sizeof buffer) return G_SOURCE_CONTINUE;
  if (asker->received == kCaptureRequestLine) {
    Channel().asking.push_back(descriptor);
  } else {
    close(descriptor);  // anything else, or nothing: not a request
  }
  std::erase_if(Channel().reading, [asker](const std::unique_ptr<CaptureAsker>& entry) {
    return entry.get() == asker;
  });
  return G_SOURCE_REMOVE;
}

// Accepts a connection from this user (anyone else's is closed at once) and starts reading it.
gboolean OnConnection(gint listener, GIOCondition /*condition*/, gpointer /*data*/) {
  const int descriptor = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (descriptor < 0) return G_SOURCE_CONTINUE;
  if (!PeerIsThisUser(descriptor)) {
    close(descriptor);
    return G_SOURCE_CONTINUE;
  }
  Channel().reading.push_back(std::make_unique<CaptureAsker>(CaptureAsker{descriptor, {}}));
  g_unix_fd_add(descriptor, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                OnAskerReadable, Channel().reading.back().get());
  return G_SOURCE_CONTINUE;
}

// Opens the channel once, for the display the program runs on.
void OpenChannel() {
  CaptureChannel& channel = Channel();
  if (channel.tried) return;
  channel.tried = true;
  const DisplaySystem& system = ActiveDisplaySystem();
  if (system.name == nullptr) return;
  const bool wayland = std::strcmp(system.name, "Wayland") == 0;
  const std::string name =
      CaptureSocketName(system.name, std::getenv(wayland ? "WAYLAND_DISPLAY" : "DISPLAY"));
  std::string why;
  const std::string folder = name.empty() ? std::string() : CaptureChannelFolder(&why);
  if (folder.empty()) return;
  const std::string path = folder + "/" + name;
  channel.listener = ListenForCaptureRequests(path, &why);
  if (channel.listener < 0) {
    ReportError("`scrivlume --capture` cannot reach this Scrivlume: " + why);
    return;
  }
  channel.path = path;
  std::atexit(RemoveSocket);
  g_unix_fd_add(channel.listener, G_IO_IN, OnConnection, nullptr);
}

}  // namespace

bool TakeCaptureRequest() {
  OpenChannel();
  CaptureChannel& channel = Channel();
  const bool posted = channel.posted;
  channel.posted = false;
  if (channel.asking.empty()) return posted;
  channel.answering.insert(channel.answering.end(), channel.asking.begin(), channel.asking.end());
  channel.asking.clear();
  return true;
}

void FinishCaptureRequests(bool done) {
  std::vector<int>& answering = Channel().answering;
  for (const int descriptor : answering) {
    Answer(descriptor, done ? kCaptureDoneLine : kCaptureFailedLine);
  }
  answering.clear();
}

void PostCaptureRequest() { Channel().posted = true; }
