// Left Ctrl held over a still lens has the kept photograph read before the chord: the chord whose
// photograph it is takes that text, any other chord reads its own, and nothing of it outlives the
// hold.
#include "app/read_ahead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "platform/fake/fake_platform.h"
#include "tests/app/app_test_support.h"

namespace {

using ReadAheadTest = AppTest;

// Two pages under the lens (the pointer stays at (0, 0)), and what a chord reads from each.
std::vector<uint32_t> PageA() {
  return TextImage(1920, 1080, 48, {{40, 100, "Scrivlume reads"}, {40, 180, "the screen 42"}});
}
std::vector<uint32_t> PageB() {
  return TextImage(1920, 1080, 48, {{40, 100, "Another page"}, {40, 180, "read again 7"}});
}
constexpr const char* kTextA = "Scrivlume reads\r\nthe screen 42\r\n";
constexpr const char* kTextB = "Another page\r\nread again 7\r\n";

// The bytes of a file in the working folder.
std::string FileBytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An action at a virtual time.
struct Step {
  uint64_t at;
  std::function<void()> action;
};

struct ChordCase {
  const char* name;
  std::vector<Step> steps;
  const char* text;
  // Readings the recognizer was given: those done ahead and the chord's own.
  int readings;
};

// Ticks come every 16 ms. Left Ctrl goes down at 100; the kept photograph is whole two ticks
// later and read ahead once the lens has stood still 60 ms (about 176 ms); it is taken again
// every 100 ms while Ctrl is held.
TEST_F(ReadAheadTest, AChordTakesTheTextReadAheadOnlyFromItsOwnPhotograph) {
  if (!LinkTessdata()) GTEST_SKIP() << "no English recognition data installed";
  const auto ctrl = [] { FakeSetKeyDown(VK_LCONTROL, true); };
  const auto press = [] { FakeSetKeyDown(VK_LBUTTON, true); };
  const auto pageB = [] { FakeSetScreenImage(PageB()); };
  const ChordCase cases[] = {
      // Virtual time stands still while the engine works: the tick after the one that began the
      // reading comes while it still runs.
      {"the press right after the reading began", {{100, ctrl}, {190, press}}, kTextA, 1},
      {"the press after a long still hold (the page photographed again, unchanged)",
       {{100, ctrl}, {700, press}},
       kTextA,
       1},
      {"the page changed after the reading", {{100, ctrl}, {400, pageB}, {900, press}}, kTextB, 2},
  };
  for (const ChordCase& c : cases) {
    StartAfresh();
    FakeSetScreenImage(PageA());
    for (const Step& s : c.steps) FakeAt(s.at, s.action);
    FakeAt(1200, [] { FakeUserClose(MainWindow()); });
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 0) << c.name;
    // The box is replaced once, with the text of the page as it was at the press.
    ASSERT_EQ(Captures(), 1) << c.name;
    EXPECT_EQ(FakeText(EditWindow()), c.text) << c.name;
    EXPECT_EQ(App.readings, c.readings) << c.name;
    // The capture writes its files as a chord that reads for itself does: the same cut-out.
    const std::string cutOut = FileBytes("cropped.bmp");
    const std::string page = FileBytes("out.png");
    ASSERT_FALSE(cutOut.empty()) << c.name;
    StartAfresh();
    FakeSetScreenImage(c.readings == 1 ? PageA() : PageB());
    FakeAt(900, [] {
      FakeSetKeyDown(VK_LCONTROL, true);
      FakeSetKeyDown(VK_LBUTTON, true);
    });
    FakeAt(1200, [] { FakeUserClose(MainWindow()); });
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 0) << c.name;
    EXPECT_EQ(FileBytes("cropped.bmp"), cutOut) << c.name;
    EXPECT_EQ(FileBytes("out.png"), page) << c.name;
  }
}

// Left Ctrl let go while the kept photograph is being read: what the reading comes to is thrown
// away, nothing is written, and a later chord on another page reads that page.
TEST_F(ReadAheadTest, CtrlLetGoDuringAReadingKeepsNothingOfIt) {
  if (!LinkTessdata()) GTEST_SKIP() << "no English recognition data installed";
  FakeSetScreenImage(PageA());
  bool readingWhenLetGo = false;
  bool keptAfter = true;
  std::string textAfter = "unset";
  FakeAt(100, [] { FakeSetKeyDown(VK_LCONTROL, true); });
  FakeAt(190, [&] {
    readingWhenLetGo = ReadAheadBusy();
    FakeSetKeyDown(VK_LCONTROL, false);
  });
  FakeAt(400, [&] {
    WaitReadAheadIdle();
    keptAfter = App.photos.standby.held || ReadAheadPhotograph() != 0;
    textAfter = TakeReadAhead().text;
    FakeSetScreenImage(PageB());
  });
  FakeAt(600, [] {
    FakeSetKeyDown(VK_LCONTROL, true);
    FakeSetKeyDown(VK_LBUTTON, true);
  });
  FakeAt(900, [] { FakeUserClose(MainWindow()); });
  ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 0);
  EXPECT_TRUE(readingWhenLetGo);
  EXPECT_FALSE(keptAfter);
  EXPECT_EQ(textAfter, "");
  ASSERT_EQ(Captures(), 1);
  EXPECT_EQ(FakeText(EditWindow()), kTextB);
  EXPECT_EQ(App.readings, 2);
}

}  // namespace
