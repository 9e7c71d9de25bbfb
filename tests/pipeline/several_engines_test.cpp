// The lines of a reading spread over several engines: the text is the one engine's, byte for byte,
// on every page of the running-text and styled-page tables, and no engine starts threads of its
// own, whichever thread reads.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pipeline/holders.h"
#include "pipeline/reading_region.h"
#include "pipeline/recognizer.h"
#include "pipeline/recognizer_parts.h"
#include "pipeline/snapshot_png.h"
#include "pipeline/text_normalize.h"
#include "tests/pipeline/pipeline_test_support.h"
#include "tests/pipeline/running_text.h"
#include "tests/pipeline/styled_pages.h"

namespace fs = std::filesystem;

namespace {

// The engines the tests read with, whatever the machine's cores.
constexpr int kEngines = 4;

// A photograph and where the lens was on it.
struct Page {
  std::string name;
  int32_t width;
  int32_t height;
  std::vector<unsigned char> frame;
  LensArea area;
};

// Every running-text case as placed, and every styled page with its source known (the lens at
// 1x over the page), so that each is read line by line.
std::vector<Page> Pages() {
  std::vector<Page> pages;
  for (const WholeWordsCase& c : RunningTextCases()) {
    PlacedCase placed = PlaceCase(c);
    pages.push_back({c.name, kTextScreenWidth, kTextScreenHeight, std::move(placed.screen.frame),
                     placed.screen.area});
  }
  const ScreenRect whole{0, 0, kPageWidth, kPageHeight};
  for (const TextStyle& style : TextStyles()) {
    pages.push_back({std::string(style.name) + " on " + Desktops().front().name,
                     kPageWidth,
                     kPageHeight,
                     DrawLensPage(style, Desktops().front()),
                     {whole, whole, {}}});
  }
  return pages;
}

// The number of threads in this process, or 0 where the system does not say.
std::size_t ThreadCount() {
  std::error_code error;
  fs::directory_iterator tasks("/proc/self/task", error);
  if (error) return 0;
  return static_cast<std::size_t>(std::distance(tasks, fs::directory_iterator{}));
}

class SeveralEnginesTest : public WithRecognizer<> {
 protected:
  void SetUp() override {
    WithRecognizer<>::SetUp();
    if (IsSkipped()) return;
    several = CreateRecognizerWith("tessdata", kEngines);
    ASSERT_NE(several, nullptr);
    ASSERT_EQ(WaitForEngines(*several), kEngines);
  }
  void TearDown() override {
    DestroyRecognizer(several);
    WithRecognizer<>::TearDown();
  }

  Recognizer* several = nullptr;
};

TEST_F(SeveralEnginesTest, TextIsTheOneEnginesOnEveryPage) {
  int spread = 0;
  for (Page& page : Pages()) {
    SCOPED_TRACE(page.name);
    ASSERT_TRUE(
        WriteSnapshotPng("out.png", page.width, page.height, page.frame.data(), page.frame.size())
            .ok());
    // As a capture reads it: the lines spread over the engines.
    const Recognition read = RecognizeLensArea(several, page.area);
    ASSERT_EQ(read.status, RecognizeStatus::kRecognized);
    const int engines = EnginesOfLastReading(*several);
    // The same image and lines on the recognizer's own engine alone.
    const PixHolder photo(pixRead("out.png"));
    ReadingRegion reading;
    const PixHolder image(EngineImageFor(photo.get(), page.area, &reading));
    ASSERT_NE(image.get(), nullptr);
    const std::string alone =
        ReadEngineImage(*several, image.get(), page.area, reading, EngineUse::kOwnEngine);
    EngineOf(*several).Clear();
    EXPECT_LE(EnginesOfLastReading(*several), 1);
    EXPECT_EQ(read.text, NormalizeLineBreaks(alone.c_str()));
    const auto lines = std::count(alone.begin(), alone.end(), '\n');
    // Every engine takes a line while lines are left: as many engines as lines, up to all.
    EXPECT_EQ(engines, std::min<int>(static_cast<int>(lines), kEngines)) << alone;
    if (engines > 1) ++spread;
  }
  // Most pages hold several lines: the table is not read on one engine after all.
  EXPECT_GE(spread, 20);
}

TEST_F(SeveralEnginesTest, NoEngineStartsThreadsWhicheverThreadReads) {
  // NOTE: the test's environment allows the engine's OpenMP runtime several threads; only the
  // recognizer's own setting, which is each thread's own, keeps them from starting.
  const std::size_t before = ThreadCount();
  if (before == 0) GTEST_SKIP() << "this system does not list a process's threads";
  PlacedCase placed = PlaceCase(RunningTextCases().front());
  ASSERT_TRUE(WriteSnapshotPng("out.png", kTextScreenWidth, kTextScreenHeight,
                               placed.screen.frame.data(), placed.screen.frame.size())
                  .ok());
  const std::string here = RecognizeLensArea(several, placed.screen.area).text;
  EXPECT_GT(EnginesOfLastReading(*several), 1);
  EXPECT_EQ(ThreadCount(), before);
  std::string there;
  std::size_t during = 0;
  std::thread reader([&] {
    there = RecognizeLensArea(several, placed.screen.area).text;
    during = ThreadCount();
  });
  reader.join();
  EXPECT_EQ(during, before + 1);
  EXPECT_FALSE(here.empty());
  EXPECT_EQ(there, here);
}

}  // namespace
