// The capture channel's socket names and the folder it lives in: only a folder of this user's
// that nobody else may enter holds it.
#include "platform/gtk/capture_channel.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;

struct NameCase {
  const char* system;
  const char* display;
  const char* name;  // "" when the display has no usable name
};

// One display, one name, however DISPLAY spells it; a Wayland socket path names its display by
// its last part.
TEST(CaptureChannel, SocketNamesFollowTheDisplay) {
  const NameCase cases[] = {
      {"X11", ":1", "scrivlume-capture-x11-:1"},
      {"X11", ":1.0", "scrivlume-capture-x11-:1"},
      {"X11", "unix:1", "scrivlume-capture-x11-:1"},
      {"X11", "host:12.1", "scrivlume-capture-x11-host:12"},
      {"X11", "", ""},
      {"X11", "nonsense", ""},
      {"Wayland", "wayland-1", "scrivlume-capture-wayland-wayland-1"},
      {"Wayland", "/run/user/1000/wayland-0", "scrivlume-capture-wayland-wayland-0"},
      {"Wayland", "", ""},
      {"Wayland", "/run/user/1000/", ""},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(CaptureSocketName(c.system, c.display), c.name) << c.system << " " << c.display;
  }
}

struct FolderCase {
  const char* name;
  // Prepares `runtime` (made with mode 700) and returns the value for XDG_RUNTIME_DIR.
  std::function<std::string(const fs::path& runtime)> prepare;
  bool usable;
};

// The runtime folder is used only where it is a real folder of this user's with no access for
// anyone else.
TEST(CaptureChannel, OnlyAPrivateFolderOfThisUserIsUsed) {
  const FolderCase cases[] = {
      {"private runtime folder", [](const fs::path& r) { return r.string(); }, true},
      {"unset", [](const fs::path&) { return std::string(); }, false},
      {"relative", [](const fs::path&) { return std::string("run"); }, false},
      {"runtime folder readable by the group",
       [](const fs::path& r) {
         chmod(r.c_str(), 0750);
         return r.string();
       },
       false},
      {"a link to a private folder",
       [](const fs::path& r) {
         mkdir((r / "elsewhere").c_str(), 0700);
         fs::create_directory_symlink(r / "elsewhere", r / "link");
         return (r / "link").string();
       },
       false},
      {"another user's folder",
       [](const fs::path& r) {
         mkdir((r / "theirs").c_str(), 0700);
         // Only root can give a folder away; anyone else gets a folder that is not theirs anyway.
         if (getuid() == 0 && chown((r / "theirs").c_str(), 65534, 65534) != 0) return r.string();
         return getuid() == 0 ? (r / "theirs").string() : std::string("/");
       },
       false},
  };
  for (const FolderCase& c : cases) {
    const fs::path runtime = MakeTempFolder("scrivlume-channel-");
    chmod(runtime.c_str(), 0700);
    const std::string value = c.prepare(runtime);
    if (value.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", value.c_str(), 1);
    }
    std::string why;
    const std::string folder = CaptureChannelFolder(&why);
    EXPECT_EQ(!folder.empty(), c.usable) << c.name << ": " << why;
    if (c.usable) {
      EXPECT_EQ(folder, runtime.string()) << c.name;
      struct stat info {};
      ASSERT_EQ(lstat(folder.c_str(), &info), 0) << c.name;
      EXPECT_EQ(info.st_mode & 0777, 0700U) << c.name;
    } else {
      EXPECT_FALSE(why.empty()) << c.name;
    }
    chmod(runtime.c_str(), 0700);
    fs::remove_all(runtime);
  }
}

// --- Whose socket has the channel's name decides whether the program takes it over. -----------

// The address of the socket at `path`.
sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// A listening socket bound at `path` (made by whoever runs this), or -1.
int ListenAt(const std::string& path) {
  const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = AddressOf(path);
  if (descriptor < 0 ||
      bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(descriptor, 8) != 0) {
    if (descriptor >= 0) close(descriptor);
    return -1;
  }
  return descriptor;
}

// True when a connection to `path` is taken by the listening socket `listener`.
bool ReachesListener(const std::string& path, int listener) {
  const int asker = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = AddressOf(path);
  const bool connected = asker >= 0 && connect(asker, reinterpret_cast<const sockaddr*>(&address),
                                               sizeof address) == 0;
  bool taken = false;
  if (connected) {
    for (int tries = 0; tries < 100 && !taken; ++tries) {
      const int accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (accepted >= 0) {
        close(accepted);
        taken = true;
      } else if (errno == EAGAIN) {
        usleep(10000);
      } else {
        break;
      }
    }
  }
  if (asker >= 0) close(asker);
  return taken;
}

// Another user's program listening at a socket in a folder of that user's: a child process that
// runs as `uid` and listens until the case ends.
class StrangersSocket {
 public:
  StrangersSocket(const fs::path& folder, uid_t uid) : path_((folder / "socket").string()) {
    mkdir(folder.c_str(), 0700);
    if (chown(folder.c_str(), uid, uid) != 0) return;
    int ready[2];
    if (pipe(ready) != 0) return;
    if (pipe(hold_) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(ready[0]);
      close(hold_[1]);
      const gid_t gid = uid;
      if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
          setresuid(uid, uid, uid) != 0) {
        _exit(1);
      }
      if (ListenAt(path_) < 0) _exit(1);
      (void)write(ready[1], "r", 1);
      char byte = 0;
      (void)read(hold_[0], &byte, 1);  // until the case closes its end
      _exit(0);
    }
    close(ready[1]);
    close(hold_[0]);
    char byte = 0;
    listening_ = child_ > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~StrangersSocket() {
    if (child_ <= 0) return;
    close(hold_[1]);
    waitpid(child_, nullptr, 0);
  }
  StrangersSocket(const StrangersSocket&) = delete;
  StrangersSocket& operator=(const StrangersSocket&) = delete;

  bool Listening() const { return listening_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int hold_[2]{-1, -1};
  pid_t child_ = -1;
  bool listening_ = false;
};

// The user another user's sockets belong to in these cases; only root can run as them.
constexpr uid_t kStranger = 65534;

// What a case leaves at the channel's name before the program listens.
enum class Layout {
  kNothing,
  kOursStale,            // a socket of ours whose program ended
  kOursLive,             // a socket of ours that another program of ours answers
  kLinkToStrangersLive,  // a link to another user's live socket
  kStrangersLive,        // another user's live socket itself, moved in
  kLinkToOursLive,       // a link to a live socket of ours elsewhere
  kFile,                 // a regular file
  kFolder,               // a folder
};

struct OwnerCase {
  const char* name;
  Layout layout;
  bool takenOver;  // the program listens at the name (else it leaves what is there alone)
};

void PrintTo(const OwnerCase& c, std::ostream* out) { *out << c.name; }

class ChannelOwnerTest : public ::testing::TestWithParam<OwnerCase> {};

// The program listens at the channel's name unless a live socket of this user's own is there:
// a socket left by a program that ended, a link (wherever it leads), another user's socket and a
// file are no Scrivlume of this user's, and are replaced; what a link leads to is left alone. A
// name that cannot be taken (a folder) or that another Scrivlume of ours answers is left as it is,
// with the reason.
TEST_P(ChannelOwnerTest, OnlyALiveSocketOfThisUsersOwnKeepsTheName) {
  const OwnerCase& c = GetParam();
  const bool strangers =
      c.layout == Layout::kLinkToStrangersLive || c.layout == Layout::kStrangersLive;
  if (strangers && getuid() != 0) GTEST_SKIP() << "only root can run as another user";
  const fs::path runtime = MakeTempFolder("scrivlume-channel-");
  chmod(runtime.c_str(), 0700);
  const std::string path = (runtime / "scrivlume-capture-x11-:9").string();
  int othersListener = -1;  // our other program's socket
  std::optional<StrangersSocket> stranger;
  fs::path strangersFolder;
  switch (c.layout) {
    case Layout::kNothing:
      break;
    case Layout::kOursStale:
      close(ListenAt(path));
      break;
    case Layout::kOursLive:
      othersListener = ListenAt(path);
      break;
    case Layout::kLinkToStrangersLive:
      strangersFolder = MakeTempFolder("scrivlume-stranger-");
      stranger.emplace(strangersFolder / "theirs", kStranger);
      ASSERT_TRUE(stranger->Listening());
      fs::create_symlink(stranger->Path(), path);
      break;
    case Layout::kStrangersLive:
      strangersFolder = MakeTempFolder("scrivlume-stranger-");
      stranger.emplace(strangersFolder / "theirs", kStranger);
      ASSERT_TRUE(stranger->Listening());
      ASSERT_EQ(rename(stranger->Path().c_str(), path.c_str()), 0);
      break;
    case Layout::kLinkToOursLive:
      othersListener = ListenAt((runtime / "elsewhere").string());
      fs::create_symlink(runtime / "elsewhere", path);
      break;
    case Layout::kFile:
      std::ofstream(path) << "not a socket\n";
      break;
    case Layout::kFolder:
      fs::create_directory(path);
      break;
  }
  if (c.layout == Layout::kOursLive || c.layout == Layout::kLinkToOursLive) {
    ASSERT_GE(othersListener, 0);
  }
  struct stat before {};
  const bool hadSomething = lstat(path.c_str(), &before) == 0;

  std::string why;
  const int listener = ListenForCaptureRequests(path, &why);
  struct stat after {};
  ASSERT_EQ(lstat(path.c_str(), &after), 0) << c.name;
  if (c.takenOver) {
    ASSERT_GE(listener, 0) << c.name << ": " << why;
    EXPECT_TRUE(S_ISSOCK(after.st_mode)) << c.name;
    EXPECT_EQ(after.st_uid, getuid()) << c.name;
    EXPECT_TRUE(ReachesListener(path, listener)) << c.name << ": the name does not reach us";
    close(listener);
  } else {
    EXPECT_EQ(listener, -1) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    ASSERT_TRUE(hadSomething);
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name << ": what was there must stay";
  }
  // What a link led to, and another program of ours, are untouched and still answer.
  if (c.layout == Layout::kLinkToOursLive) {
    EXPECT_TRUE(ReachesListener((runtime / "elsewhere").string(), othersListener)) << c.name;
  }
  if (c.layout == Layout::kOursLive) {
    EXPECT_TRUE(ReachesListener(path, othersListener)) << c.name;
  }
  if (c.layout == Layout::kLinkToStrangersLive) {
    struct stat theirs {};
    EXPECT_EQ(lstat(stranger->Path().c_str(), &theirs), 0) << "their socket must stay";
  }
  if (othersListener >= 0) close(othersListener);
  stranger.reset();
  fs::remove_all(runtime);
  if (!strangersFolder.empty()) fs::remove_all(strangersFolder);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ChannelOwnerTest,
    ::testing::Values(OwnerCase{"Nothing", Layout::kNothing, true},
                      OwnerCase{"OursStale", Layout::kOursStale, true},
                      OwnerCase{"OursLive", Layout::kOursLive, false},
                      OwnerCase{"LinkToAnotherUsersLiveSocket", Layout::kLinkToStrangersLive, true},
                      OwnerCase{"AnotherUsersLiveSocket", Layout::kStrangersLive, true},
                      OwnerCase{"LinkToALiveSocketOfOurs", Layout::kLinkToOursLive, true},
                      OwnerCase{"File", Layout::kFile, true},
                      OwnerCase{"Folder", Layout::kFolder, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
