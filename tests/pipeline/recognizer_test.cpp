// The recognizer with the installed English data, over snapshots written by the snapshot writer.
#include "pipeline/recognizer.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/capture_rehearsal.h"
#include "pipeline/recognizer_parts.h"
#include "pipeline/snapshot_png.h"
#include "tests/pipeline/pipeline_test_support.h"

namespace fs = std::filesystem;

namespace {

// Writes a fixture image through the snapshot writer as "out.png", as a capture would.
void SnapshotFixture(const std::string& name) {
  Frame frame = LoadFixtureFrame(name);
  ASSERT_GT(frame.width, 0) << name;
  WriteSnapshotPng("out.png", frame.width, frame.height, frame.bytes.data(), frame.bytes.size());
}

// The width and height of an image file, or -1, -1.
std::pair<int, int> ImageSize(const char* path) {
  PIX* pix = pixRead(path);
  if (pix == nullptr) return {-1, -1};
  std::pair<int, int> size{pixGetWidth(pix), pixGetHeight(pix)};
  pixDestroy(&pix);
  return size;
}

// Recognizes `crop` of "out.png" and returns the text.
std::string Recognize(Recognizer* recognizer, ScreenRect crop) {
  const Recognition read = RecognizeLensArea(recognizer, {crop, {}, {}});
  EXPECT_EQ(read.status, RecognizeStatus::kRecognized);
  EXPECT_TRUE(read.cutOut.ok()) << read.cutOut.reason();
  return read.text;
}

// Each test gets its own working folder with a "tessdata" link and its own recognizer.
class RecognizerTest : public WithRecognizer<> {};

TEST_F(RecognizerTest, ParagraphComesOutExactlyWithCrLfBreaks) {
  SnapshotFixture("paragraph.png");
  EXPECT_EQ(
      Recognize(recognizer, {0, 0, 520, 150}),
      "The quick brown fox jumps\r\nover the lazy dog while\r\nScrivlume reads 42 words.\r\n");
  EXPECT_EQ(ImageSize("cropped.bmp"), std::make_pair(520, 150));
}

TEST_F(RecognizerTest, RehearsalWritesNothingAndLeavesTheEngineAsItWas) {
  const tesseract::PageSegMode mode = EngineOf(*recognizer).GetPageSegMode();
  const LensArea area{{0, 0, 960, 270}, {0, 0, 480, 135}, {0, 0, 960, 540}};
  RehearseCapture(recognizer, 1920, 1080, area);
  RehearseCapture(nullptr, 1920, 1080, area);
  // Only the data link is in the folder: the rehearsal ran in memory.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.folder), fs::directory_iterator{}), 1);
  EXPECT_EQ(EngineOf(*recognizer).GetPageSegMode(), mode);
  SnapshotFixture("paragraph.png");
  EXPECT_EQ(
      Recognize(recognizer, {0, 0, 520, 150}),
      "The quick brown fox jumps\r\nover the lazy dog while\r\nScrivlume reads 42 words.\r\n");
}

// The number of threads in this process, or 0 where the system does not say.
std::size_t ThreadCount() {
  std::error_code error;
  fs::directory_iterator tasks("/proc/self/task", error);
  if (error) return 0;
  return static_cast<std::size_t>(std::distance(tasks, fs::directory_iterator{}));
}

TEST_F(RecognizerTest, RecognitionRunsOnTheCallingThreadOnly) {
  // NOTE: the test's environment allows the engine's OpenMP runtime several threads; only the
  // recognizer's own setting keeps them from starting.
  const std::size_t before = ThreadCount();
  if (before == 0) GTEST_SKIP() << "this system does not list a process's threads";
  SnapshotFixture("paragraph.png");
  EXPECT_FALSE(Recognize(recognizer, {0, 0, 520, 150}).empty());
  EXPECT_EQ(ThreadCount(), before);
}

TEST_F(RecognizerTest, EachCropReadsOnlyItsOwnArea) {
  // One engine for all four, as the program uses it: each recognition starts clean.
  struct Quadrant {
    ScreenRect crop;
    const char* text;
  };
  const Quadrant quadrants[] = {{{0, 0, 320, 120}, "North west\r\n"},
                                {{320, 0, 640, 120}, "North east\r\n"},
                                {{0, 120, 320, 240}, "South west\r\n"},
                                {{320, 120, 640, 240}, "South east\r\n"}};
  SnapshotFixture("quadrants.png");
  for (const Quadrant& q : quadrants) {
    SCOPED_TRACE(q.text);
    EXPECT_EQ(Recognize(recognizer, q.crop), q.text);
    EXPECT_EQ(ImageSize("cropped.bmp"), std::make_pair(320, 120));
  }
}

TEST_F(RecognizerTest, CropPastTheRightEdgeIsCutAtTheEdge) {
  SnapshotFixture("quadrants.png");
  EXPECT_EQ(Recognize(recognizer, {320, 0, 740, 120}), "North east\r\n");
  EXPECT_EQ(ImageSize("cropped.bmp"), std::make_pair(320, 120));
}

TEST_F(RecognizerTest, GlyphsOutsidePrintableAsciiAreNeverProduced) {
  SnapshotFixture("accents.png");
  const std::string text = Recognize(recognizer, {0, 0, 480, 80});
  EXPECT_NE(text.find("la"), std::string::npos) << text;
  for (char c : text) {
    EXPECT_TRUE((c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n')
        << "byte " << static_cast<int>(static_cast<unsigned char>(c)) << " in " << text;
  }
}

// A crop that leaves no cut-out, or no photograph to cut from.
struct NoCutOutCase {
  const char* name;
  ScreenRect crop;
  bool removePhoto;
};

class RecognizerNoCutOutTest : public RecognizerTest,
                               public testing::WithParamInterface<NoCutOutCase> {};

TEST_P(RecognizerNoCutOutTest, NoTextAndCroppedBmpKeepsItsContent) {
  SnapshotFixture("quadrants.png");
  if (GetParam().removePhoto) fs::remove("out.png");
  {
    std::ofstream old("cropped.bmp", std::ios::binary);
    old << "previous cut-out";
  }
  testing::internal::CaptureStderr();
  const Recognition read = RecognizeLensArea(recognizer, {GetParam().crop, {}, {}});
  testing::internal::GetCapturedStderr();  // Leptonica's own complaint; nothing of ours.
  EXPECT_EQ(read.status, RecognizeStatus::kRecognized);
  EXPECT_EQ(read.text, "");
  EXPECT_EQ(ReadFileBytes("cropped.bmp"), "previous cut-out");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecognizerNoCutOutTest,
    testing::Values(NoCutOutCase{"WhollyRight", {700, 0, 800, 100}, false},
                    NoCutOutCase{"WhollyBelow", {0, 300, 100, 400}, false},
                    NoCutOutCase{"WhollyLeftAbove", {-200, -200, -100, -100}, false},
                    NoCutOutCase{"ZeroHeight", {0, 50, 320, 50}, false},
                    NoCutOutCase{"ZeroWidth", {50, 0, 50, 120}, false},
                    NoCutOutCase{"Inverted", {320, 120, 0, 0}, false},
                    NoCutOutCase{
                        "ExtremeCoordinates", {INT32_MIN, INT32_MIN, INT32_MAX, -1}, false},
                    NoCutOutCase{"NoPhotograph", {0, 0, 320, 120}, true}),
    [](const testing::TestParamInfo<NoCutOutCase>& info) { return info.param.name; });

TEST(RecognizerWithoutDataTest, CreationFailsAndRecognitionTouchesNothing) {
  ScopedWorkingFolder folder(false);
  testing::internal::CaptureStderr();
  Recognizer* recognizer = CreateRecognizer();
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_EQ(recognizer, nullptr);
  // Tesseract explains first; ours is the last line and appears once.
  const std::string ours = "Could not initialize tesseract.\n";
  ASSERT_GE(messages.size(), ours.size());
  EXPECT_EQ(messages.find(ours), messages.size() - ours.size()) << messages;

  Frame frame = LoadFixtureFrame("quadrants.png");
  WriteSnapshotPng("out.png", frame.width, frame.height, frame.bytes.data(), frame.bytes.size());
  const std::string photo = ReadFileBytes("out.png");
  const Recognition read = RecognizeLensArea(recognizer, {{0, 0, 320, 120}, {}, {}});
  EXPECT_EQ(read.status, RecognizeStatus::kNoRecognizer);
  EXPECT_EQ(read.text, "");
  EXPECT_FALSE(fs::exists("cropped.bmp"));
  EXPECT_EQ(ReadFileBytes("out.png"), photo);
  DestroyRecognizer(recognizer);  // a null handle is ignored
}

}  // namespace
