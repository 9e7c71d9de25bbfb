// The snapshot writer: file layout, pixel order, failures and the frame-buffer bound.
#include "pipeline/snapshot_png.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/pipeline/pipeline_test_support.h"

namespace fs = std::filesystem;

namespace {

#if !defined(_WIN32)
// Limits the size of files this process writes, for its lifetime; writes past the limit fail
// with EFBIG instead of raising SIGXFSZ.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = SIG_DFL;
};
#endif

// The frame of the classic case: bottom screen row blue, red; top row green, white.
std::vector<unsigned char> TwoByTwoFrame() {
  return {255, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 255, 255, 0};
}

// Writes `frame` with `capacity` = its size and returns what went to stderr; `written` receives
// the writer's result when given.
std::string WriteCapturingStderr(const char* path, int32_t width, int32_t height,
                                 unsigned char* frame, std::size_t capacity,
                                 bool* written = nullptr) {
  testing::internal::CaptureStderr();
  const bool result = WriteSnapshotPng(path, width, height, frame, capacity).ok();
  if (written != nullptr) *written = result;
  return testing::internal::GetCapturedStderr();
}

// How many reads of a reader loop may find the photograph held by the capture that just put it
// in place (Windows only; never on POSIX systems).
#if defined(_WIN32)
constexpr int kReadsTurnedAwayAllowed = 6;
#else
constexpr int kReadsTurnedAwayAllowed = 0;
#endif

class SnapshotPngTest : public testing::Test {
 protected:
  ScopedWorkingFolder folder{false};
};

TEST_F(SnapshotPngTest, TwoByTwoComesOutTopRowFirstOpaqueRgba) {
  std::vector<unsigned char> frame = TwoByTwoFrame();
  bool written = false;
  EXPECT_EQ(WriteCapturingStderr("out.png", 2, 2, frame.data(), frame.size(), &written), "");
  EXPECT_TRUE(written);

  const PngFileInfo info = InspectPng("out.png");
  ASSERT_TRUE(info.signatureOk);
  ASSERT_GE(info.chunks.size(), 3u);
  EXPECT_EQ(info.chunks.front(), "IHDR");
  EXPECT_EQ(info.chunks.back(), "IEND");
  for (std::size_t i = 1; i + 1 < info.chunks.size(); ++i) EXPECT_EQ(info.chunks[i], "IDAT");
  EXPECT_EQ(info.width, 2u);
  EXPECT_EQ(info.height, 2u);
  EXPECT_EQ(info.bitDepth, 8);
  EXPECT_EQ(info.colorType, 6);  // RGBA
  EXPECT_EQ(info.compression, 0);
  EXPECT_EQ(info.filter, 0);
  EXPECT_EQ(info.interlace, 0);

  const RgbaImage image = DecodePng("out.png");
  ASSERT_TRUE(image.ok);
  const std::vector<unsigned char> expected = {
      0, 255, 0,   255, 255, 255, 255, 255,  // top: green, white
      0, 0,   255, 255, 255, 0,   0,   255,  // bottom: blue, red
  };
  EXPECT_EQ(image.pixels, expected);

  std::vector<unsigned char> opaqueFrame = TwoByTwoFrame();
  for (std::size_t alpha = 3; alpha < opaqueFrame.size(); alpha += 4) opaqueFrame[alpha] = 255;
  EXPECT_EQ(frame, opaqueFrame);
}

TEST_F(SnapshotPngTest, UnwritablePathReportsItAndCreatesNothing) {
  std::vector<unsigned char> frame = TwoByTwoFrame();
  bool written = true;
  EXPECT_EQ(
      WriteCapturingStderr("missing-folder/out.png", 2, 2, frame.data(), frame.size(), &written),
      "Error opening missing-folder/out.png for writing\n");
  EXPECT_FALSE(written);
  EXPECT_FALSE(fs::exists("missing-folder"));
  EXPECT_FALSE(fs::exists("missing-folder/out.png"));
  EXPECT_EQ(frame, TwoByTwoFrame());
}

TEST_F(SnapshotPngTest, WritingTwiceReplacesTheFile) {
  std::vector<unsigned char> large(std::size_t{7} * 5 * 4, 90);
  std::vector<unsigned char> small = TwoByTwoFrame();
  WriteSnapshotPng("out.png", 7, 5, large.data(), large.size());
  WriteSnapshotPng("out.png", 2, 2, small.data(), small.size());
  std::vector<unsigned char> fresh = TwoByTwoFrame();
  WriteSnapshotPng("fresh.png", 2, 2, fresh.data(), fresh.size());

  EXPECT_EQ(ReadFileBytes("out.png"), ReadFileBytes("fresh.png"));
  const RgbaImage image = DecodePng("out.png");
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 2u);
  EXPECT_EQ(image.height, 2u);
}

// Another program reads out.png over and over while captures replace it (an image viewer that
// watches the file, a script that picks it up): every read is one whole photograph. Under Wine as
// natively: the reader opens the file as the C library does, sharing reading and writing only.
TEST_F(SnapshotPngTest, AReaderLoopDuringCapturesReadsOnlyWholePhotographs) {
  constexpr int32_t kWidth = 1920;
  constexpr int32_t kHeight = 1080;
  ASSERT_TRUE(WriteUniformPhotograph(kWidth, kHeight, 1).ok());
  std::atomic<bool> writing{true};
  std::atomic<int> reads{0};
  std::atomic<int> mixed{0};
  std::atomic<int> turnedAway{0};
  std::set<unsigned char> seen;
  std::thread reader([&] {
    while (writing.load()) {
      const std::string bytes = ReadFileBytes("out.png");
      const std::optional<unsigned char> shade = WholeShade(bytes);
      if (shade.has_value()) {
        seen.insert(*shade);
      } else if (bytes.empty()) {
        ++turnedAway;
      } else {
        ++mixed;
      }
      ++reads;
      // A program that polls the file lets go of it between reads; on Windows, where a file open
      // without FILE_SHARE_DELETE cannot be replaced, the capture takes its place in such a gap.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  // Enough captures that the reads overlap many writes, however the two threads are scheduled.
  int captures = 0;
  int failedWrites = 0;
  while (failedWrites == 0 && (captures < 30 || (reads.load() < 60 && captures < 2000))) {
    const Outcome written =
        WriteUniformPhotograph(kWidth, kHeight, static_cast<unsigned char>(2 + captures % 200));
    if (!written.ok()) {
      ADD_FAILURE() << "capture " << captures << ": " << written.reason();
      ++failedWrites;
    }
    ++captures;
  }
  writing = false;
  reader.join();
  EXPECT_EQ(mixed.load(), 0) << "of " << reads.load() << " reads during " << captures
                             << " captures";
  // NOTE: on Windows the file that has just taken the name is held with DELETE access until the
  // rename's handle closes, a moment in which a reader that does not share deletion cannot open
  // it (1 or 2 of 60 reads under Wine); nothing is read then, never a mix.
  EXPECT_LE(turnedAway.load(), kReadsTurnedAwayAllowed) << "of " << reads.load() << " reads";
  EXPECT_GE(seen.size(), 3u) << "the reader saw the photographs change";
}

// A frame size libpng must refuse in the header.
struct DegenerateSize {
  const char* name;
  int32_t width;
  int32_t height;
};

class SnapshotPngDegenerateTest : public testing::TestWithParam<DegenerateSize> {
 protected:
  ScopedWorkingFolder folder{false};
};

TEST_P(SnapshotPngDegenerateTest, HeaderIsRejectedAndThePreviousPhotographStays) {
  std::vector<unsigned char> previous = TwoByTwoFrame();
  ASSERT_TRUE(WriteSnapshotPng("out.png", 2, 2, previous.data(), previous.size()).ok());
  const std::string before = ReadFileBytes("out.png");
  std::vector<unsigned char> frame = TwoByTwoFrame();
  bool written = true;
  const std::string messages = WriteCapturingStderr("out.png", GetParam().width, GetParam().height,
                                                    frame.data(), frame.size(), &written);
  EXPECT_FALSE(written);
  // libpng prints its own reason first; ours is the last line, and there is just one of it.
  const std::string ours = "Error during PNG creation\n";
  ASSERT_GE(messages.size(), ours.size());
  EXPECT_EQ(messages.substr(messages.size() - ours.size()), ours);
  EXPECT_EQ(messages.find(ours), messages.size() - ours.size());
  EXPECT_EQ(ReadFileBytes("out.png"), before);
  EXPECT_EQ(frame, TwoByTwoFrame());
}

INSTANTIATE_TEST_SUITE_P(ZeroOrNegative, SnapshotPngDegenerateTest,
                         testing::Values(DegenerateSize{"NoWidth", 0, 2},
                                         DegenerateSize{"NoHeight", 2, 0},
                                         DegenerateSize{"NoWidthNorHeight", 0, 0},
                                         DegenerateSize{"NegativeWidth", -2, 2},
                                         DegenerateSize{"NegativeHeight", 2, -2}),
                         [](const testing::TestParamInfo<DegenerateSize>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(SnapshotPngTest, FrameLargerThanTheBufferWritesOnlyTheTopRowsThatFit) {
  // A 5 x 4 screen against room for two whole rows and 7 bytes more. The capture stores the top
  // two screen rows bottom-up: buffer row 0 = screen row 1, buffer row 1 = screen row 0.
  const int32_t width = 5;
  const int32_t height = 4;
  const std::size_t capacity = width * 4 * 2 + 7;
  // An exact-size heap block, so that AddressSanitizer flags any read or write past it.
  std::unique_ptr<unsigned char[]> frame(new unsigned char[capacity]);
  for (std::size_t i = 0; i < capacity; ++i) frame[i] = static_cast<unsigned char>(i % 4 * 40 + i);

  const std::string messages =
      WriteCapturingStderr("out.png", width, height, frame.get(), capacity);
  // The capture has already said that the screen does not fit: a whole write says nothing.
  EXPECT_EQ(messages, "");

  const RgbaImage image = DecodePng("out.png");
  ASSERT_TRUE(image.ok);
  ASSERT_EQ(image.width, 5u);
  ASSERT_EQ(image.height, 2u);
  for (int32_t screenRow = 0; screenRow < 2; ++screenRow) {
    const std::size_t bufferRow = 1 - screenRow;
    for (int32_t x = 0; x < width; ++x) {
      const unsigned char* in = frame.get() + (bufferRow * width + x) * 4;
      const unsigned char* out =
          image.pixels.data() + (static_cast<std::size_t>(screenRow) * width + x) * 4;
      SCOPED_TRACE(testing::Message() << "row " << screenRow << " column " << x);
      EXPECT_EQ(out[0], in[2]);
      EXPECT_EQ(out[1], in[1]);
      EXPECT_EQ(out[2], in[0]);
      EXPECT_EQ(out[3], 255);
      EXPECT_EQ(in[3], 255);
    }
  }
  // The 7 bytes after the last whole row are not part of any row and stay as they were.
  for (std::size_t i = static_cast<std::size_t>(width) * 4 * 2; i < capacity; ++i) {
    EXPECT_EQ(frame[i], static_cast<unsigned char>(i % 4 * 40 + i)) << "byte " << i;
  }
}

TEST_F(SnapshotPngTest, BufferSmallerThanOneRowWritesNoImage) {
  std::vector<unsigned char> frame(12, 7);  // three pixels, for a 4-pixel-wide screen
  const std::string messages = WriteCapturingStderr("out.png", 4, 3, frame.data(), frame.size());
  // The capture has already said that the screen does not fit; the writer does not say it again.
  EXPECT_EQ(messages.find("frame buffer"), std::string::npos) << messages;
  const std::string ours = "Error during PNG creation\n";
  EXPECT_EQ(messages.substr(messages.size() - ours.size()), ours);
  EXPECT_FALSE(fs::exists("out.png"));
  EXPECT_EQ(frame, std::vector<unsigned char>(12, 7));
}

// Stands in for an exhausted heap, and remembers how many row pointers were asked for.
std::size_t requestedRowPointers = 0;
unsigned char** FailToAllocateRowPointers(std::size_t count) {
  requestedRowPointers = count;
  return nullptr;
}

TEST_F(SnapshotPngTest, RowPointerAllocationFailureReportsOneLineAndReleasesEverything) {
  std::vector<unsigned char> frame = TwoByTwoFrame();
  const std::size_t descriptorsBefore = OpenDescriptorCount();
  requestedRowPointers = 0;
  testing::internal::CaptureStderr();
  const Outcome written =
      WriteSnapshotPngWith("out.png", 2, 2, frame.data(), frame.size(), FailToAllocateRowPointers);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error allocating PNG row pointers\n");
  EXPECT_EQ(written.reason(), "out of memory");
  EXPECT_EQ(requestedRowPointers, 2u);
  // The file is closed again (the write and info structures are checked by LeakSanitizer).
  EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
  // Nothing was encoded: the pixels are untouched and no out.png appeared.
  EXPECT_EQ(frame, TwoByTwoFrame());
  EXPECT_FALSE(fs::exists("out.png"));
}

// Stands in for a disk that filled while the last buffered bytes went out: the file is released
// but the flush reports failure.
int CloseButFailTheFlush(std::FILE* file) {
  std::fclose(file);
  return EOF;
}

TEST_F(SnapshotPngTest, FailedFinalFlushIsReportedAsAFailedWrite) {
  std::vector<unsigned char> frame = TwoByTwoFrame();
  const std::size_t descriptorsBefore = OpenDescriptorCount();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteSnapshotPngWith("out.png", 2, 2, frame.data(), frame.size(),
                                    AllocateRowPointersFromHeap, CloseButFailTheFlush)
                   .ok());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error writing out.png\n");
  EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

#if !defined(_WIN32)
// A file that stops growing part-way (a full disk, a quota) fails the write with one line and the
// system's reason; a small image fails only at the final flush, a screen-sized one while libpng
// writes. The file size limit stands in for the full disk: the writes fail with EFBIG as they
// would with ENOSPC, on a regular file. out.png keeps the previous capture's photograph, whole.
TEST_F(SnapshotPngTest, FileThatStopsGrowingFailsTheWriteWithOneLineAndTheReason) {
  struct SizeCase {
    int32_t width;
    int32_t height;
    const char* message;
  };
  const SizeCase cases[] = {{2, 2, "Error writing out.png\n"},
                            {1920, 1080, "Error during PNG creation\n"}};
  for (const SizeCase& c : cases) {
    std::vector<unsigned char> frame(static_cast<std::size_t>(c.width) * c.height * 4, 200);
    ASSERT_TRUE(WriteSnapshotPng("out.png", c.width, c.height, frame.data(), frame.size()).ok());
    const std::string previous = ReadFileBytes("out.png");
    std::fill(frame.begin(), frame.end(), 60);
    const std::size_t descriptorsBefore = OpenDescriptorCount();
    Outcome written;
    // Into a pipe: the limit would cut a captured file of messages short as well.
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(pipe(pipeEnds), 0);
    std::fflush(stderr);
    const int savedStderr = dup(2);
    dup2(pipeEnds[1], 2);
    {
      const ScopedFileSizeLimit limit(40);
      written = WriteSnapshotPng("out.png", c.width, c.height, frame.data(), frame.size());
    }
    std::fflush(stderr);
    dup2(savedStderr, 2);
    close(savedStderr);
    close(pipeEnds[1]);
    std::string messages;
    char chunk[256];
    for (ssize_t got = 0; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
      messages.append(chunk, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    EXPECT_FALSE(written.ok()) << c.width;
    EXPECT_EQ(written.reason(), std::strerror(EFBIG)) << c.width;
    // libpng may name its own reason first; ours is the last line and the only one of ours.
    ASSERT_GE(messages.size(), std::strlen(c.message)) << messages;
    EXPECT_EQ(messages.substr(messages.size() - std::strlen(c.message)), c.message);
    EXPECT_EQ(messages.find("Error writing"), messages.rfind("Error writing")) << messages;
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
    EXPECT_TRUE(ReadFileBytes("out.png") == previous) << c.width;
  }
}

#endif

}  // namespace
