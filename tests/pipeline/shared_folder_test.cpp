// A folder that several users write in (a sticky one such as /tmp, or one every user may change):
// each user's capture replaces the snapshot files or says in one line why not, and leaves nothing
// in the way of the others' captures. The users are two unprivileged user numbers taken by forked
// copies of this test, which must run as root to take them.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/cut_out_file.h"
#include "pipeline/snapshot_file.h"
#include "tests/pipeline/pipeline_test_support.h"

namespace {

namespace fs = std::filesystem;

// The two users: "nobody", and a number no account has.
constexpr uid_t kUsers[] = {65534, 65533};
constexpr const char* kUserNames[] = {"nobody", "user 65533"};

// What one user does in the folder.
enum class Act {
  // A capture: "out.png", then "cropped.bmp".
  kCapture,
  // The program's start (or end) in the folder: the user's spares removed.
  kStart,
  // A capture killed while it wrote: the spares of both files left as regular files.
  kLeaveSpares,
  // Folders named like the spares.
  kMakeSpareFolders,
};

// One step: who does what, and the words the capture's refusal must hold (null: it works).
struct Step {
  int user;
  Act act;
  const char* refusal = nullptr;
};

// Writes a 32 x 24 photograph of `shade` as "out.png" and its cut-out as "cropped.bmp"; the two
// outcomes' reasons, "ok" for a success, joined by " | ".
std::string Capture(unsigned char shade) {
  const Outcome photo = WriteUniformPhotograph(32, 24, shade);
  PIX* cutOut = pixCreate(32, 24, 32);
  pixSetAllArbitrary(cutOut, static_cast<l_uint32>(shade) << 8);
  const Outcome cut = WriteCutOutBmp(cutOut, "cropped.bmp");
  pixDestroy(&cutOut);
  return (photo.ok() ? "ok" : photo.reason()) + " | " + (cut.ok() ? "ok" : cut.reason());
}

// Does `step` in `folder` as its user, in a forked copy of this process; what Capture says, or
// "ok" for the other acts.
std::string RunAs(const fs::path& folder, const Step& step, unsigned char shade) {
  int channel[2];
  if (pipe(channel) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    const uid_t uid = kUsers[step.user];
    std::string said = "ok";
    if (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 ||
        setresuid(uid, uid, uid) != 0 || chdir(folder.c_str()) != 0) {
      said = "could not become the user";
    } else if (step.act == Act::kCapture) {
      said = Capture(shade);
    } else if (step.act == Act::kStart) {
      RemoveSpareSnapshotFile("out.png");
      RemoveSpareSnapshotFile("cropped.bmp");
    } else {
      for (const char* name : {".out.png.tmp", ".cropped.bmp.tmp"}) {
        const bool made = step.act == Act::kLeaveSpares
                              ? close(open(name, O_WRONLY | O_CREAT | O_EXCL, 0600)) == 0
                              : mkdir(name, 0700) == 0;
        if (!made) said = std::string("could not make ") + name;
      }
    }
    const ssize_t written = write(channel[1], said.data(), said.size());
    _exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
  }
  close(channel[1]);
  std::string said;
  char chunk[512];
  for (ssize_t got; (got = read(channel[0], chunk, sizeof chunk)) > 0;) said.append(chunk, got);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return said;
}

// The names in `folder` that belong to `uid`, "out.png" and "cropped.bmp" left out.
std::vector<std::string> LeftBy(const fs::path& folder, uid_t uid) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    struct stat info {};
    if (name == "out.png" || name == "cropped.bmp") continue;
    if (lstat(entry.path().c_str(), &info) == 0 && info.st_uid == uid) names.push_back(name);
  }
  return names;
}

// A folder layout and what the users do in it.
struct Layout {
  const char* name;
  mode_t mode;
  std::vector<Step> steps;
  // Names that must still stand at the end (what another user left is never touched).
  std::vector<std::string> kept;
};

TEST(SharedFolderTest, EachUsersCaptureReplacesTheFilesOrSaysWhyAndLocksNoOneOut) {
  if (geteuid() != 0) GTEST_SKIP() << "taking two users' numbers needs root";
  const char* belongsToA = "it belongs to nobody, and this folder lets only a file's owner";
  const char* belongsToB = "it belongs to user 65533, and this folder lets only a file's owner";
  const Layout layouts[] = {
      {"sticky, as /tmp: the second user is refused, the first goes on",
       01777,
       {{0, Act::kCapture},
        {1, Act::kCapture, belongsToA},
        {0, Act::kCapture},
        {0, Act::kCapture},
        {1, Act::kCapture, belongsToA},
        {0, Act::kCapture},
        {1, Act::kStart},
        {0, Act::kStart}},
       {}},
      {"sticky, the other user's spares left by a killed capture",
       01777,
       {{1, Act::kLeaveSpares}, {0, Act::kCapture}, {0, Act::kCapture}, {0, Act::kStart}},
       {".out.png.tmp", ".cropped.bmp.tmp"}},
      {"sticky, the second user's files first",
       01777,
       {{1, Act::kCapture}, {0, Act::kCapture, belongsToB}, {1, Act::kCapture}},
       {}},
      {"writable by all: each replaces the other's",
       0777,
       {{0, Act::kCapture},
        {0, Act::kCapture},
        {1, Act::kCapture},
        {0, Act::kCapture},
        {1, Act::kCapture},
        {1, Act::kStart},
        {0, Act::kStart}},
       {}},
      {"writable by all, the other user's spares left by a killed capture",
       0777,
       {{1, Act::kLeaveSpares}, {0, Act::kCapture}, {0, Act::kCapture}, {0, Act::kStart}},
       {".out.png.tmp", ".cropped.bmp.tmp"}},
      {"sticky, the other user's folders named like the spares",
       01777,
       {{1, Act::kMakeSpareFolders}, {0, Act::kCapture}, {0, Act::kStart}, {0, Act::kCapture}},
       {".out.png.tmp", ".cropped.bmp.tmp"}},
  };
  for (const Layout& layout : layouts) {
    const fs::path base = MakeTempFolder("shared-");
    fs::permissions(base, fs::perms(0755));
    const fs::path folder = base / "shared";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms(layout.mode));
    int lastCapturer = -1;
    unsigned char lastShade = 0;
    for (std::size_t i = 0; i < layout.steps.size(); ++i) {
      const Step& step = layout.steps[i];
      const auto shade = static_cast<unsigned char>(40 + 20 * i);
      const std::string said = RunAs(folder, step, shade);
      const std::string where = std::string(layout.name) + ", step " + std::to_string(i + 1);
      if (step.refusal == nullptr || step.act != Act::kCapture) {
        EXPECT_EQ(said, step.act == Act::kCapture ? "ok | ok" : "ok") << where;
        if (step.act == Act::kCapture) {
          lastCapturer = step.user;
          lastShade = shade;
        }
      } else {
        // One line each, naming the owner; nothing of the refused user's stays behind.
        EXPECT_EQ(said, std::string(step.refusal) + " replace it | " + step.refusal + " replace it")
            << where;
        EXPECT_EQ(LeftBy(folder, kUsers[step.user]), std::vector<std::string>{}) << where;
      }
    }
    // The last capture that worked is the one in the folder, whole, and the user's own.
    struct stat photo {};
    ASSERT_EQ(lstat((folder / "out.png").c_str(), &photo), 0) << layout.name;
    EXPECT_EQ(photo.st_uid, kUsers[lastCapturer]) << layout.name;
    EXPECT_EQ(WholeShade(ReadFileBytes((folder / "out.png").string())), lastShade) << layout.name;
    for (const std::string& name : layout.kept) {
      EXPECT_TRUE(fs::exists(fs::symlink_status(folder / name))) << layout.name << ": " << name;
    }
    // A user whose last act in the folder was its start or end leaves no spare.
    for (int user = 0; user < 2; ++user) {
      for (auto step = layout.steps.rbegin(); step != layout.steps.rend(); ++step) {
        if (step->user != user) continue;
        if (step->act == Act::kStart) {
          EXPECT_EQ(LeftBy(folder, kUsers[user]), std::vector<std::string>{})
              << layout.name << ": " << kUserNames[user];
        }
        break;
      }
    }
    fs::remove_all(base);
  }
}

}  // namespace
