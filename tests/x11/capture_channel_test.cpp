// The capture channel's socket names and the folder it lives in: only a folder of this user's
// that nobody else may enter holds it.
#include "platform/gtk/capture_channel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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

}  // namespace
