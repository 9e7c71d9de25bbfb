// Damaged recognition data: the engine ends its process (abort()) on some files instead of
// failing, so the recognizer is created here, in the test's own process, and must come back null
// for every such file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "pipeline/recognizer.h"
#include "pipeline/snapshot_png.h"
#include "tests/pipeline/pipeline_test_support.h"

namespace fs = std::filesystem;

namespace {

// A byte of the data file and the value it is changed to.
struct ByteChange {
  std::size_t offset;
  unsigned char value;
};

// The installed English data's bytes.
std::vector<char> InstalledData() {
  std::ifstream in(fs::path(SCRIVLUME_TESSDATA_DIR) / "eng.traineddata", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `data` as "tessdata/eng.traineddata" in the working folder.
void WriteData(const std::vector<char>& data) {
  fs::create_directories("tessdata");
  std::ofstream("tessdata/eng.traineddata", std::ios::binary | std::ios::trunc)
      .write(data.data(), static_cast<std::streamsize>(data.size()));
}

// The installed data with `changes` made, cut to `length` bytes when that is not 0.
std::vector<char> Damaged(const std::vector<char>& data, const std::vector<ByteChange>& changes,
                          std::size_t length = 0) {
  std::vector<char> damaged = data;
  for (const ByteChange& change : changes) damaged[change.offset] = static_cast<char>(change.value);
  if (length != 0) damaged.resize(length);
  return damaged;
}

// Reads the paragraph fixture with `recognizer`, as a capture would: the recognizer works.
std::string ReadParagraph(Recognizer* recognizer) {
  Frame frame = LoadFixtureFrame("paragraph.png");
  WriteSnapshotPng("out.png", frame.width, frame.height, frame.bytes.data(), frame.bytes.size());
  return RecognizeLensArea(recognizer, {{0, 0, 520, 150}, {}, {}}).text;
}

// The header's first bytes: the entry count, then the table of 24 eight-byte offsets.
constexpr std::size_t kHeaderBytes = 4 + 24 * 8;

class DamagedDataTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!EnglishDataInstalled()) GTEST_SKIP() << "English recognition data is not installed";
    data = InstalledData();
    ASSERT_GT(data.size(), kHeaderBytes);
  }

  ScopedWorkingFolder folder{false};
  std::vector<char> data;
};

TEST_F(DamagedDataTest, EachDamagedFileIsRefusedWithTheNoticeAndTheProcessGoesOn) {
  struct Case {
    const char* name;
    std::vector<char> file;
    // The engine ends its process on the file (abort() from a failed assertion).
    bool ends;
  };
  const Case cases[] = {
      {"byte 172 = 0x89", Damaged(data, {{172, 0x89}}), true},
      {"byte 140 = 0xff", Damaged(data, {{140, 0xff}}), true},
      {"byte 141 = 0x89", Damaged(data, {{141, 0x89}}), true},
      {"byte 148 = 0x00", Damaged(data, {{148, 0x00}}), true},
      // The engine throws (std::length_error) from its Init.
      {"byte 11 = 0x00", Damaged(data, {{11, 0x00}}), false},
      {"byte 67 = 80", Damaged(data, {{67, 80}}), false},
      {"byte 176 = 0x89", Damaged(data, {{176, 0x89}}), false},
      {"entry count 0xff", Damaged(data, {{0, 0xff}}), false},
      {"cut after the header", Damaged(data, {}, kHeaderBytes), false},
      {"cut in half", Damaged(data, {}, data.size() / 2), false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    WriteData(c.file);
    testing::internal::CaptureStderr();
    Recognizer* recognizer = CreateRecognizerFrom("tessdata");
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(recognizer, nullptr) << c.name;
    DestroyRecognizer(recognizer);
    const std::string notice = "Could not initialize tesseract.\n";
    ASSERT_GE(messages.size(), notice.size()) << c.name;
    EXPECT_EQ(messages.substr(messages.size() - notice.size()), notice) << c.name << messages;
    EXPECT_EQ(messages.find("would end the program") != std::string::npos, c.ends)
        << c.name << messages;
  }
  // The same process still loads whole data and reads with it.
  WriteData(data);
  Recognizer* recognizer = CreateRecognizerFrom("tessdata");
  ASSERT_NE(recognizer, nullptr);
  EXPECT_EQ(
      ReadParagraph(recognizer),
      "The quick brown fox jumps\r\nover the lazy dog while\r\nScrivlume reads 42 words.\r\n");
  DestroyRecognizer(recognizer);
}

TEST_F(DamagedDataTest, RandomEditsOfTheHeaderNeverEndTheProcess) {
  // One to three bytes of the header changed, one file per seed, each to 0, to 255 or to a random
  // value; whatever the engine makes of a file (it takes about half of them), this process is
  // still here, and holds a recognizer exactly when no notice was given.
  constexpr unsigned kSeeds = 48;
  unsigned ending = 0;
  unsigned taken = 0;
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> count(1, 3);
    std::uniform_int_distribution<std::size_t> offset(0, kHeaderBytes - 1);
    std::uniform_int_distribution<int> value(-256, 511);
    std::vector<ByteChange> changes(count(random));
    for (ByteChange& change : changes) {
      change.offset = offset(random);
      change.value = static_cast<unsigned char>(std::clamp(value(random), 0, 255));
    }
    WriteData(Damaged(data, changes));
    testing::internal::CaptureStderr();
    Recognizer* recognizer = CreateRecognizerFrom("tessdata");
    const std::string messages = testing::internal::GetCapturedStderr();
    const bool refused = messages.find("Could not initialize tesseract.") != std::string::npos;
    if (messages.find("would end the program") != std::string::npos) ++ending;
    EXPECT_EQ(recognizer == nullptr, refused) << "seed " << seed << ": " << messages;
    if (recognizer != nullptr) ++taken;
    DestroyRecognizer(recognizer);
  }
  // The seeds include files on which the engine ends its process, tried in a child.
  EXPECT_GT(ending, 0U);
  std::printf("%u of %u edited files would have ended the process, %u were taken\n", ending, kSeeds,
              taken);
}

}  // namespace
