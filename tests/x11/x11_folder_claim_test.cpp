// One program per folder on Linux: the claim goes by the folder itself, whatever path leads to it,
// also when the folder cannot be listed, and no other user can hold it. Each claim is made in a
// child process of its own, as two programs would make it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/single_instance.h"
#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;

// The user the unlistable-folder case runs as when the tests run as root, who may list any folder.
constexpr uid_t kNobody = 65534;

// A child process that entered a folder as a given user, did something there and holds what it
// got until destroyed.
class ChildInFolder {
 public:
  // Forks a child that enters `folder` (as `user` when not -1, with `environment` applied first)
  // and answers with `act`'s character.
  ChildInFolder(
      const fs::path& folder, uid_t user, const std::function<char()>& act,
      const std::function<void()>& environment = [] {}) {
    int result[2];
    int hold[2];
    if (pipe(result) != 0 || pipe(hold) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(result[0]);
      close(hold[1]);
      char answer = 'e';
      environment();
      if ((user == static_cast<uid_t>(-1) || (setgid(user) == 0 && setuid(user) == 0)) &&
          chdir(folder.c_str()) == 0) {
        answer = act();
      }
      (void)!write(result[1], &answer, 1);
      char ignored;
      (void)!read(hold[0], &ignored, 1);  // until the parent closes its end
      _exit(0);
    }
    close(result[1]);
    close(hold[0]);
    holdEnd_ = hold[1];
    if (read(result[0], &answer_, 1) != 1) answer_ = 'e';
    close(result[0]);
  }
  ~ChildInFolder() {
    if (holdEnd_ >= 0) close(holdEnd_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  ChildInFolder(const ChildInFolder&) = delete;
  ChildInFolder& operator=(const ChildInFolder&) = delete;

  // The child's answer; 'e' when it could not get as far as acting.
  char Answer() const { return answer_; }

 private:
  pid_t pid_ = -1;
  int holdEnd_ = -1;
  char answer_ = 'e';
};

// Claims the working folder: 'y' claimed, 'n' held by another process.
char Claim() {
  char path[4096];
  return ClaimWorkingFolder(path, sizeof path) ? 'y' : 'n';
}

// A child process that made a claim and holds it until destroyed.
class ClaimingProcess : public ChildInFolder {
 public:
  ClaimingProcess(
      const fs::path& folder, uid_t user, const std::function<void()>& environment = [] {})
      : ChildInFolder(folder, user, Claim, environment) {}
};

struct ClaimCase {
  const char* name;
  // Makes the folders under `root`; the first and the second program start in these.
  std::function<std::pair<fs::path, fs::path>(const fs::path& root)> folders;
  bool unlistable;   // the folder is searchable and writable but cannot be listed (mode 311)
  char secondClaim;  // 'y': both run; 'n': the second is refused
};

// Both programs start in one folder.
std::pair<fs::path, fs::path> OneFolder(const fs::path& root) {
  fs::create_directory(root / "a");
  return {root / "a", root / "a"};
}

// The programs start in two folders.
std::pair<fs::path, fs::path> TwoFolders(const fs::path& root) {
  fs::create_directory(root / "a");
  fs::create_directory(root / "b");
  return {root / "a", root / "b"};
}

TEST(FolderClaim, OneProgramPerFolderWhateverThePathAlsoWhenTheFolderCannotBeListed) {
  const ClaimCase cases[] = {
      {"one folder", OneFolder, false, 'n'},
      {"one folder through a link",
       [](const fs::path& root) {
         fs::create_directory(root / "a");
         fs::create_directory_symlink(root / "a", root / "link");
         return std::make_pair(root / "a", root / "link");
       },
       false, 'n'},
      {"one folder that cannot be listed", OneFolder, true, 'n'},
      {"two folders that cannot be listed", TwoFolders, true, 'y'},
      {"two folders", TwoFolders, false, 'y'},
  };
  for (const ClaimCase& c : cases) {
    const fs::path root = MakeTempFolder("scrivlume-claim-");
    const auto [first, second] = c.folders(root);
    uid_t user = static_cast<uid_t>(-1);
    if (c.unlistable) {
      // Root lists any folder; the case runs as an ordinary user then.
      if (geteuid() == 0) {
        user = kNobody;
        ASSERT_EQ(chown(root.c_str(), kNobody, kNobody), 0);
        for (const fs::path& folder : {first, second}) {
          ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
        }
      }
      for (const fs::path& folder : {first, second}) ASSERT_EQ(chmod(folder.c_str(), 0311), 0);
    }
    {
      const ClaimingProcess one(first, user);
      const ClaimingProcess two(second, user);
      EXPECT_EQ(one.Answer(), 'y') << c.name;
      EXPECT_EQ(two.Answer(), c.secondClaim) << c.name;
      // Nothing was left in the folders for the claim.
      if (!c.unlistable) {
        EXPECT_TRUE(fs::is_empty(first)) << c.name;
      }
    }
    // Once both have ended, the folder is free again.
    const ClaimingProcess again(second, user);
    EXPECT_EQ(again.Answer(), 'y') << c.name;
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
}

// The users the two-user cases run as: another local user, and the owner of the folder.
constexpr uid_t kOtherUser = 65534;
constexpr uid_t kOwner = 65533;

// Gives `path` to `user` with `mode`.
void Give(const fs::path& path, uid_t user, mode_t mode) {
  ASSERT_EQ(chown(path.c_str(), user, user), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// Another local user who may read the owner's folder (and so open it and flock the descriptor),
// or who made the owner's lock folder under /tmp first, cannot keep the owner's program out, nor
// switch the one-program-per-folder rule off: the owner's first program runs, the second is
// still refused.
TEST(FolderClaim, AnotherUserCanNeitherHoldTheClaimNorSwitchItOff) {
  if (geteuid() != 0) GTEST_SKIP() << "two users need root to be made";
  const fs::path root = MakeTempFolder("scrivlume-claim-");
  Give(root, 0, 0755);
  const fs::path folder = root / "shared";
  const fs::path home = root / "home";
  fs::create_directory(folder);
  fs::create_directory(home);
  Give(home, kOwner, 0700);
  const fs::path tmpLocks = "/tmp/scrivlume-" + std::to_string(kOwner);
  // The owner's session as a desktop without a runtime folder gives it.
  const auto ownerSession = [home] {
    unsetenv("XDG_RUNTIME_DIR");
    setenv("HOME", home.c_str(), 1);
  };
  struct TwoUserCase {
    const char* name;
    mode_t folderMode;
    std::function<char()> otherUserDoes;
  };
  const TwoUserCase cases[] = {
      {"the other user holds the folder open and locked", 0755,
       [] {
         const int descriptor = open(".", O_RDONLY | O_DIRECTORY);
         return descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
       }},
      // A folder that cannot be listed cannot be opened for reading either.
      {"the other user made the owner's lock folder in /tmp, the folder cannot be listed", 0311,
       [tmpLocks] { return mkdir(tmpLocks.c_str(), 0777) == 0 ? 'y' : 'n'; }},
  };
  for (const TwoUserCase& c : cases) {
    std::error_code ignored;
    fs::remove_all(tmpLocks, ignored);
    Give(folder, kOwner, c.folderMode);
    {
      const ChildInFolder other(folder, kOtherUser, c.otherUserDoes);
      ASSERT_EQ(other.Answer(), 'y') << c.name;
      testing::internal::CaptureStderr();
      const ClaimingProcess one(folder, kOwner, ownerSession);
      const ClaimingProcess two(folder, kOwner, ownerSession);
      const std::string messages = testing::internal::GetCapturedStderr();
      EXPECT_EQ(one.Answer(), 'y') << c.name;
      EXPECT_EQ(two.Answer(), 'n') << c.name;
      EXPECT_EQ(messages, "") << c.name;
    }
    fs::remove_all(tmpLocks, ignored);
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

// The lock files in `locks`.
std::size_t LockFileCount(const fs::path& locks) {
  std::error_code error;
  fs::directory_iterator entries(locks, error);
  if (error) return 0;
  return static_cast<std::size_t>(std::distance(entries, fs::directory_iterator{}));
}

// A program's lock file goes when it gives the claim up, or, when it ended without (killed), at
// the next claim in any folder; a claim still held keeps its file.
TEST(FolderClaim, LockFilesGoOnceFreeAndOnlyTheHeldOnesStay) {
  const fs::path root = MakeTempFolder("scrivlume-claim-");
  const fs::path runtime = root / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const fs::path locks = runtime / "scrivlume";
  const auto session = [runtime] { setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1); };
  struct EndCase {
    const char* name;
    // The program gives its claim up before it ends, as the window's end does.
    bool givesUp;
  };
  const EndCase cases[] = {{"each program gives the claim up", true},
                           {"each program ends without giving it up", false}};
  for (const EndCase& c : cases) {
    std::error_code ignored;
    fs::remove_all(locks, ignored);
    for (int i = 0; i < 4; ++i) {
      const fs::path folder = root / (std::string(c.name) + std::to_string(i));
      fs::create_directories(folder);
      const ChildInFolder program(
          folder, static_cast<uid_t>(-1),
          [&c] {
            const char claimed = Claim();
            if (c.givesUp) ReleaseWorkingFolder();
            return claimed;
          },
          session);
      EXPECT_EQ(program.Answer(), 'y') << c.name;
    }
    const fs::path last = root / (std::string(c.name) + "-last");
    fs::create_directories(last);
    const ClaimingProcess holder(last, static_cast<uid_t>(-1), session);
    ASSERT_EQ(holder.Answer(), 'y') << c.name;
    // The one held claim has its file; the four ended programs' are gone.
    EXPECT_EQ(LockFileCount(locks), 1U) << c.name;
    // And a program in a folder still held is refused, whoever removed what before.
    const ClaimingProcess second(last, static_cast<uid_t>(-1), session);
    EXPECT_EQ(second.Answer(), 'n') << c.name;
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

// Programs starting and ending in one folder over and over while others sweep free lock files:
// never two hold the claim at once. The holder makes a marker with O_EXCL while it holds the
// claim and removes it before giving the claim up; a marker already there is a second holder.
TEST(FolderClaim, RemovingFreeLockFilesNeverLetsTwoProgramsHoldOneFolder) {
  const fs::path root = MakeTempFolder("scrivlume-claim-");
  const fs::path runtime = root / "runtime";
  const fs::path shared = root / "shared";
  const fs::path other = root / "other";
  for (const fs::path& folder : {runtime, shared, other}) fs::create_directory(folder);
  fs::permissions(runtime, fs::perms::owner_all);
  const auto session = [runtime] { setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1); };
  constexpr int kPrograms = 6;
  constexpr int kRounds = 3000;
  const std::string marker = (shared / "holder").string();
  const auto program = [&marker] {
    char answer = 'y';
    for (int round = 0; round < kRounds; ++round) {
      if (Claim() != 'y') continue;
      const int made = open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      if (made < 0) answer = 'x';
      if (made >= 0) {
        close(made);
        unlink(marker.c_str());
      }
      // Half the rounds end as a killed program would: the claim dropped, its file left.
      if (round % 2 == 0) ReleaseWorkingFolder();
    }
    return answer;
  };
  // Claims in another folder sweep the free lock files, the shared folder's among them.
  const auto sweeper = [] {
    for (int round = 0; round < kRounds; ++round) Claim();
    return 'y';
  };
  // All at once: each child ends with status 0 when it never saw a second holder.
  std::vector<pid_t> children;
  for (int i = 0; i < 2 * kPrograms; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      session();
      const bool sweeps = i % 2 == 1;
      _exit(chdir((sweeps ? other : shared).c_str()) == 0 && (sweeps ? sweeper() : program()) == 'y'
                ? 0
                : 1);
    }
    children.push_back(child);
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    int status = -1;
    ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << i;
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace
