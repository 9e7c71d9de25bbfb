// The snapshot files are replaced whole (the reader loop is in snapshot_png_test.cpp, which runs
// under Wine too): a reader holding the previous file keeps it whole; a capture killed part-way
// leaves the previous one; a link in a snapshot's place is
// replaced, never written through; anything but a regular file or a link is refused at once; new
// photographs are the user's alone unless the file they replace says otherwise.
#include "pipeline/snapshot_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/cut_out_file.h"
#include "pipeline/snapshot_png.h"
#include "tests/pipeline/pipeline_test_support.h"

namespace {

namespace fs = std::filesystem;

// Everything an open descriptor reads from its start.
std::string ReadDescriptor(int descriptor) {
  std::string bytes;
  char chunk[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t got = pread(descriptor, chunk, sizeof chunk, at);
    if (got <= 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(got));
    at += got;
  }
}

// One of the two snapshot files and the writer that makes it, with an image of a given shade.
struct SnapshotKind {
  const char* file;
  std::function<Outcome(unsigned char shade)> write;
};

const SnapshotKind kSnapshots[] = {
    {"out.png", [](unsigned char shade) { return WriteUniformPhotograph(64, 48, shade); }},
    {"cropped.bmp",
     [](unsigned char shade) {
       PIX* cutOut = pixCreate(64, 48, 32);
       pixSetAllArbitrary(cutOut, static_cast<l_uint32>(shade) << 8);
       Outcome written = WriteCutOutBmp(cutOut, "cropped.bmp");
       pixDestroy(&cutOut);
       return written;
     }},
};

// The bytes `snapshot`'s writer gives for `shade` in a folder where nothing stood in its way.
std::string FreshBytes(const SnapshotKind& snapshot, unsigned char shade) {
  const ScopedWorkingFolder clean(false);
  EXPECT_TRUE(snapshot.write(shade).ok()) << snapshot.file;
  return ReadFileBytes(snapshot.file);
}

// lstat's answer for `path`; st_nlink is 0 when there is nothing there.
struct stat Lstat(const fs::path& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) info.st_nlink = 0;
  return info;
}

class SnapshotFileTest : public testing::Test {
 protected:
  ScopedWorkingFolder folder{false};
};

// A FIFO used to hang the window for good, a device would swallow or refuse the bytes: each is
// refused at once with its reason, for both files, and stays as it was.
TEST_F(SnapshotFileTest, AnythingButARegularFileOrALinkIsRefusedAtOnceWithTheReason) {
  struct KindCase {
    const char* name;
    std::function<bool(const char* file)> make;  // false: cannot be made here
    mode_t type;
    const char* reason;
  };
  const KindCase cases[] = {
      {"FIFO", [](const char* file) { return mkfifo(file, 0644) == 0; }, S_IFIFO,
       "it is a named pipe (FIFO), not a regular file"},
      // Only root may make a device node; /dev/full's numbers.
      {"device", [](const char* file) { return mknod(file, S_IFCHR | 0666, makedev(1, 7)) == 0; },
       S_IFCHR, "it is a device, not a regular file"},
      {"folder", [](const char* file) { return mkdir(file, 0755) == 0; }, S_IFDIR,
       "it is a folder"},
  };
  for (const SnapshotKind& snapshot : kSnapshots) {
    for (const KindCase& c : cases) {
      const std::string what = std::string(snapshot.file) + " as a " + c.name;
      fs::remove_all(snapshot.file);
      if (!c.make(snapshot.file)) {
        ASSERT_NE(geteuid(), 0u) << what;
        continue;
      }
      testing::internal::CaptureStderr();
      const Outcome written = snapshot.write(90);
      EXPECT_EQ(testing::internal::GetCapturedStderr(),
                std::string("Error opening ") + snapshot.file + " for writing\n")
          << what;
      EXPECT_FALSE(written.ok()) << what;
      EXPECT_EQ(written.reason(), c.reason) << what;
      EXPECT_EQ(Lstat(snapshot.file).st_mode & S_IFMT, c.type) << what;
    }
    fs::remove_all(snapshot.file);
  }
}

// A link named like a snapshot is replaced by the new file: what it led to keeps its content (or
// stays missing), and no link is left beside it.
TEST_F(SnapshotFileTest, ALinkInTheSnapshotsPlaceIsReplacedAndItsTargetUntouched) {
  struct LinkCase {
    const char* name;
    std::function<void(const char* file)> make;
    const char* target;  // what the link leads to; its content must not change
  };
  const LinkCase cases[] = {
      {"link to a file",
       [](const char* file) {
         std::FILE* target = std::fopen("target", "wb");
         std::fputs("someone else's file", target);
         std::fclose(target);
         fs::create_symlink("target", file);
       },
       "target"},
      {"dangling link", [](const char* file) { fs::create_symlink("missing", file); }, "missing"},
      {"second name of a file",
       [](const char* file) {
         std::FILE* target = std::fopen("target", "wb");
         std::fputs("someone else's file", target);
         std::fclose(target);
         fs::create_hard_link("target", file);
       },
       "target"},
      {"link to a device", [](const char* file) { fs::create_symlink("/dev/full", file); },
       "/dev/full"},
  };
  for (const SnapshotKind& snapshot : kSnapshots) {
    const std::string expected = FreshBytes(snapshot, 120);
    for (const LinkCase& c : cases) {
      const std::string what = std::string(snapshot.file) + " as a " + c.name;
      for (const char* name : {snapshot.file, "target", "missing"}) fs::remove(name);
      RemoveSpareSnapshotFile(snapshot.file);
      c.make(snapshot.file);
      const bool targetExisted = fs::exists(c.target);
      const bool device = c.target == std::string("/dev/full");
      const std::string targetBefore = device ? std::string() : ReadFileBytes(c.target);
      const Outcome outcome = snapshot.write(120);
      ASSERT_TRUE(outcome.ok()) << what << ": " << outcome.reason();
      const struct stat written = Lstat(snapshot.file);
      EXPECT_TRUE(S_ISREG(written.st_mode)) << what;
      EXPECT_EQ(written.st_nlink, 1u) << what;
      EXPECT_TRUE(ReadFileBytes(snapshot.file) == expected) << what;
      EXPECT_EQ(fs::exists(c.target), targetExisted) << what;
      if (!device) {
        EXPECT_TRUE(ReadFileBytes(c.target) == targetBefore) << what;
      }
      // Whatever was swapped out is kept only as a plain file of one name.
      const struct stat spare = Lstat(SpareSnapshotPath(snapshot.file));
      EXPECT_TRUE(spare.st_nlink == 0 || (S_ISREG(spare.st_mode) && spare.st_nlink == 1)) << what;
    }
  }
}

// A new snapshot is readable by the user only; one that replaces a regular file keeps that file's
// permissions, whatever the process's umask.
TEST_F(SnapshotFileTest, NewSnapshotsAreTheUsersAloneUnlessTheReplacedFileSaysOtherwise) {
  struct ModeCase {
    const char* name;
    std::function<void(const char* file)> make;
    mode_t expected;
  };
  const auto regular = [](mode_t mode) {
    return [mode](const char* file) {
      std::fclose(std::fopen(file, "wb"));
      chmod(file, mode);
    };
  };
  const ModeCase cases[] = {
      {"no file yet", [](const char*) {}, 0600},
      {"a file of mode 644", regular(0644), 0644},
      {"a file of mode 640", regular(0640), 0640},
      {"a file of mode 600", regular(0600), 0600},
      {"a link to a file of mode 644",
       [](const char* file) {
         std::fclose(std::fopen("target", "wb"));
         chmod("target", 0644);
         fs::create_symlink("target", file);
       },
       0600},
  };
  const mode_t umaskBefore = umask(0);
  for (const SnapshotKind& snapshot : kSnapshots) {
    for (const ModeCase& c : cases) {
      const std::string what = std::string(snapshot.file) + " over " + c.name;
      fs::remove(snapshot.file);
      fs::remove("target");
      c.make(snapshot.file);
      ASSERT_TRUE(snapshot.write(40).ok()) << what;
      EXPECT_EQ(Lstat(snapshot.file).st_mode & 07777, c.expected) << what;
      // The next capture, over the spare kept from this one, keeps the same permissions.
      ASSERT_TRUE(snapshot.write(41).ok()) << what;
      EXPECT_EQ(Lstat(snapshot.file).st_mode & 07777, c.expected) << what << ", twice";
    }
  }
  umask(umaskBefore);
}

// A reader that opened out.png and reads it slowly, while more captures are taken, still reads
// the photograph it opened: its file is never written over.
TEST_F(SnapshotFileTest, AReaderHoldingThePreviousPhotographKeepsItWholeAcrossCaptures) {
  ASSERT_TRUE(WriteUniformPhotograph(320, 200, 10).ok());
  ASSERT_TRUE(WriteUniformPhotograph(320, 200, 20).ok());
  const int held = open("out.png", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  for (unsigned char shade : {30, 40, 50})
    ASSERT_TRUE(WriteUniformPhotograph(320, 200, shade).ok());
  EXPECT_EQ(WholeShade(ReadDescriptor(held)), std::optional<unsigned char>(20));
  close(held);
  EXPECT_EQ(WholeShade(ReadFileBytes("out.png")), std::optional<unsigned char>(50));
}

// A capture killed while it writes (at the first, a middle and the last row of the photograph)
// leaves the previous photograph whole in out.png; the spare it left is removed at the next start.
TEST_F(SnapshotFileTest, ACaptureKilledAtAChosenRowLeavesThePreviousPhotograph) {
  constexpr int32_t kWidth = 1920;
  constexpr int32_t kHeight = 1080;
  // Each PNG row is a filter byte and the pixels; the header and chunk framing come before.
  constexpr rlim_t kRowBytes = 1 + kWidth * 4;
  struct KillCase {
    const char* name;
    int32_t row;
    bool spareKept;  // an earlier capture left its spare, written over in place
  };
  const KillCase cases[] = {
      {"first row, new spare", 1, false},          {"middle row, new spare", 540, false},
      {"first row, kept spare", 1, true},          {"middle row, kept spare", 540, true},
      {"last row, kept spare", kHeight - 1, true},
  };
  for (const KillCase& c : cases) {
    fs::remove("out.png");
    RemoveSpareSnapshotFile("out.png");
    if (c.spareKept) {
      ASSERT_TRUE(WriteUniformPhotograph(kWidth, kHeight, 70).ok()) << c.name;
    }
    ASSERT_TRUE(WriteUniformPhotograph(kWidth, kHeight, 80).ok()) << c.name;
    ASSERT_EQ(fs::exists(SpareSnapshotPath("out.png")), c.spareKept) << c.name;
    const std::string before = ReadFileBytes("out.png");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      // The system ends the process the moment a write passes this offset (SIGXFSZ).
      signal(SIGXFSZ, SIG_DFL);
      const rlimit limit{100 + static_cast<rlim_t>(c.row) * kRowBytes, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &limit);
      WriteUniformPhotograph(kWidth, kHeight, 90);
      _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << c.name << ": not killed";
    EXPECT_TRUE(ReadFileBytes("out.png") == before) << c.name;
    EXPECT_EQ(WholeShade(ReadFileBytes("out.png")), std::optional<unsigned char>(80)) << c.name;
    // The next start removes the half-written spare and nothing else.
    ASSERT_TRUE(fs::exists(SpareSnapshotPath("out.png"))) << c.name;
    RemoveSpareSnapshotFile("out.png");
    EXPECT_FALSE(fs::exists(SpareSnapshotPath("out.png"))) << c.name;
    EXPECT_TRUE(ReadFileBytes("out.png") == before) << c.name;
  }
}

// Folders of the user's named like the spares: each capture still replaces the file, using the
// spare name with the user's number when the plain one is a folder, and the start's clean-up
// leaves the folders and what they hold; with both names taken the reason names both.
TEST_F(SnapshotFileTest, AFolderNamedLikeTheSpareIsPassedOverAndKept) {
  const std::string uid = std::to_string(geteuid());
  struct FolderCase {
    const char* name;
    // The spare names (after the dot and the file's name) that are folders.
    std::vector<std::string> folders;
    // The reason the capture fails with; empty: it works.
    std::string reason;
  };
  const FolderCase cases[] = {
      {"the plain spare name", {".tmp"}, ""},
      {"the user's spare name", {"." + uid + ".tmp"}, ""},
      {"both",
       {".tmp", "." + uid + ".tmp"},
       "the names for its spare beside it are taken: .FILE.tmp is a folder, and .FILE." + uid +
           ".tmp is a folder"},
  };
  for (const SnapshotKind& snapshot : kSnapshots) {
    for (const FolderCase& c : cases) {
      const std::string where = std::string(snapshot.file) + ", " + c.name;
      fs::remove(snapshot.file);
      for (const std::string& suffix : c.folders) {
        fs::create_directory(std::string(".") + snapshot.file + suffix);
        std::fclose(std::fopen((std::string(".") + snapshot.file + suffix + "/keep").c_str(), "w"));
      }
      for (unsigned char shade : {60, 70}) {
        const Outcome written = snapshot.write(shade);
        std::string expected = c.reason;
        for (std::size_t at; (at = expected.find("FILE")) != std::string::npos;) {
          expected.replace(at, 4, snapshot.file);
        }
        EXPECT_EQ(written.reason(), expected) << where;
        EXPECT_EQ(fs::exists(snapshot.file), expected.empty()) << where;
      }
      RemoveSpareSnapshotFile(snapshot.file);
      for (const std::string& suffix : c.folders) {
        EXPECT_TRUE(fs::exists(std::string(".") + snapshot.file + suffix + "/keep")) << where;
        fs::remove_all(std::string(".") + snapshot.file + suffix);
      }
      // No spare is left.
      for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        EXPECT_NE(entry.path().filename().string().rfind(std::string(".") + snapshot.file, 0), 0U)
            << where << ": " << entry.path();
      }
    }
  }
}

}  // namespace
