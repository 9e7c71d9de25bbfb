// The chord's photograph is the screen as it was when the primary button went down: a program
// under the pointer that answers the click at once (a menu, a new window) is not in it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "platform/fake/fake_platform.h"
#include "tests/app/app_test_support.h"
#include "tests/support/image_file.h"

namespace {

using PressPhotographTest = AppTest;

// The screen before anything happens, the page after it scrolled, and the menu the program under
// the pointer draws over everything the moment the button goes down.
constexpr uint32_t kPage = 0x00D0D0D0;
constexpr uint32_t kScrolledPage = 0x00406080;
constexpr uint32_t kMenu = 0x00FF0000;

// A point in the middle of the lens's source (the pointer's place) and of the photograph.
constexpr int kX = 700;
constexpr int kY = 500;

// Paints the whole screen one colour.
void PaintScreen(uint32_t colour) {
  FakeSetScreenPixels([colour](int, int) { return colour; });
}

// The photograph's pixel at screen (x, y) as 0xRRGGBB, from the capture's buffer (bottom-up).
uint32_t PhotographPixel(int x, int y) {
  const CapturedFrame& frame = App.photos.latest.frame;
  const std::size_t at =
      (static_cast<std::size_t>(frame.rows - 1 - y) * frame.width + static_cast<std::size_t>(x)) *
      4;
  const unsigned char* p = App.photos.latest.pixels.data() + at;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16;
}

// A key or button change, or a change of the screen, at a virtual time.
struct Step {
  uint64_t at;
  int key;          // 0: the screen changes instead
  bool down;        // for a key
  uint32_t colour;  // for the screen
};

// Schedules each step at its time.
void ScheduleSteps(const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    FakeAt(s.at, [s] {
      if (s.key != 0) {
        FakeSetKeyDown(s.key, s.down);
      } else {
        PaintScreen(s.colour);
      }
    });
  }
}

struct PressCase {
  const char* name;
  std::vector<Step> steps;
  int captures;
  uint32_t photographed;  // what out.png and the photograph show at the pointer
};

// Ticks come every 16 ms: 96, 112, 128, ... A menu drawn at the press's own moment is on the
// screen at the tick that sees the press.
TEST_F(PressPhotographTest, ThePhotographIsTheScreenBeforeTheClickWasAnswered) {
  const PressCase cases[] = {
      {"Ctrl held 300 ms before the press",
       {{100, VK_LCONTROL, true, 0}, {400, VK_LBUTTON, true, 0}, {400, 0, false, kMenu}},
       1,
       kPage},
      {"a tap between two ticks, Ctrl held before",
       {{100, VK_LCONTROL, true, 0},
        {401, VK_LBUTTON, true, 0},
        {401, 0, false, kMenu},
        {402, VK_LBUTTON, false, 0}},
       1,
       kPage},
      {"the page scrolled while Ctrl was held: the latest page",
       {{100, VK_LCONTROL, true, 0},
        {250, 0, false, kScrolledPage},
        {500, VK_LBUTTON, true, 0},
        {500, 0, false, kMenu}},
       1,
       kScrolledPage},
      {"Ctrl held again after a capture: the screen before the second press",
       {{100, VK_LCONTROL, true, 0},
        {200, VK_LBUTTON, true, 0},
        {200, 0, false, kScrolledPage},
        {250, VK_LBUTTON, false, 0},
        {450, VK_LBUTTON, true, 0},
        {450, 0, false, kMenu}},
       2,
       kScrolledPage},
      // Ctrl and the button seen first at one tick: there is nothing older than the press, and
      // the chord photographs the screen as it is at the tick.
      {"Ctrl and the press 5 ms apart, within one tick",
       {{402, VK_LCONTROL, true, 0}, {407, VK_LBUTTON, true, 0}, {407, 0, false, kMenu}},
       1,
       kMenu},
  };
  for (const PressCase& c : cases) {
    StartAfresh();
    PaintScreen(kPage);
    FakeSetCursorPos(kX, kY);
    ScheduleSteps(c.steps);
    FakeAt(700, [] { FakeUserClose(MainWindow()); });
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 0) << c.name;
    ASSERT_EQ(Captures(), c.captures) << c.name;
    EXPECT_EQ(PhotographPixel(kX, kY), c.photographed) << c.name;
    const auto [pixels, width] = ImageFilePixels(workDirectory_ / "out.png");
    ASSERT_EQ(width, 1920) << c.name;
    EXPECT_EQ(pixels[static_cast<std::size_t>(kY) * 1920 + kX] & 0xFFFFFFu, c.photographed)
        << c.name;
  }
}

// Holding left Ctrl without a click keeps a photograph in memory only: nothing is written, it is
// dropped when Ctrl goes up, and the lens shows the page without the magnified pointer meanwhile.
TEST_F(PressPhotographTest, CtrlHeldAloneWritesNothingAndDropsItsPhotographOnRelease) {
  bool keptWhileHeld = false;
  bool pointerHiddenWhileHeld = false;
  int photographsWhileHeld = 0;
  RunProgram(
      100,
      [&] {
        FakeClearCalls();
        FakeSetKeyDown(VK_LCONTROL, true);
        FakePumpFor(500);
        keptWhileHeld = App.photos.standby.held;
        pointerHiddenWhileHeld = (FakeStyle(LensWindow()) & MS_SHOWMAGNIFIEDCURSOR) == 0;
        photographsWhileHeld = static_cast<int>(FakeCallsOf("BitBlt").size());
        FakeSetKeyDown(VK_LCONTROL, false);
        FakeClearCalls();
        FakePumpFor(500);
      },
      1200);
  EXPECT_TRUE(keptWhileHeld);
  EXPECT_TRUE(pointerHiddenWhileHeld);
  // Taken at once, then refreshed while held, but not at every tick (31 ticks in 500 ms).
  EXPECT_GE(photographsWhileHeld, 3);
  EXPECT_LE(photographsWhileHeld, 10);
  EXPECT_FALSE(App.photos.standby.held);
  EXPECT_TRUE(FakeCallsOf("BitBlt").empty()) << "no photograph while Ctrl is up";
  EXPECT_NE(FakeStyle(LensWindow()) & MS_SHOWMAGNIFIEDCURSOR, 0U);
  EXPECT_EQ(Captures(), 0);
  EXPECT_FALSE(std::filesystem::exists(workDirectory_ / "out.png"));
  EXPECT_FALSE(std::filesystem::exists(workDirectory_ / "cropped.bmp"));
}

// A whole quick chord can come and go while the tick takes a kept photograph (a slow screen read,
// as under Wine), and its raw input is handled only afterwards, here after Ctrl is up again. With
// left Ctrl still held after the read it counts, once, and the photograph it interrupted is not
// used. With Ctrl let go during the read, a tap cannot be told from a plain click made after Ctrl
// went up: neither captures.
TEST_F(PressPhotographTest, AChordThatCameAndWentDuringAKeptPhotographCountsOnce) {
  // Ctrl at 100; the tick at 112 reads the first band of the screen until 118 (the whole screen
  // would take 100 ms); a press's raw input comes 150 ms late.
  const PressCase cases[] = {
      {"tap during the read, Ctrl held on",
       {{100, VK_LCONTROL, true, 0},
        {113, VK_LBUTTON, true, 0},
        {113, 0, false, kMenu},
        {114, VK_LBUTTON, false, 0},
        {250, VK_LCONTROL, false, 0}},
       1,
       kMenu},
      {"press held past the read",
       {{100, VK_LCONTROL, true, 0},
        {113, VK_LBUTTON, true, 0},
        {113, 0, false, kMenu},
        {400, VK_LBUTTON, false, 0}},
       1,
       kMenu},
      {"tap and Ctrl let go during the read",
       {{100, VK_LCONTROL, true, 0},
        {113, VK_LBUTTON, true, 0},
        {114, VK_LBUTTON, false, 0},
        {116, VK_LCONTROL, false, 0}},
       0,
       0},
      {"Ctrl let go during the read, then a plain click",
       {{100, VK_LCONTROL, true, 0},
        {113, VK_LCONTROL, false, 0},
        {114, VK_LBUTTON, true, 0},
        {115, VK_LBUTTON, false, 0}},
       0,
       0},
  };
  for (const PressCase& c : cases) {
    StartAfresh();
    PaintScreen(kPage);
    FakeSetCursorPos(kX, kY);
    FakeSetScreenReadTime(100);
    FakeSetRawInputDelay(150);
    ScheduleSteps(c.steps);
    FakeAt(900, [] { FakeUserClose(MainWindow()); });
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 0) << c.name;
    ASSERT_EQ(Captures(), c.captures) << c.name;
    // The photograph read while the button went down may show the program's answer: it is not
    // the one the chord uses; the chord photographs the screen itself.
    if (c.captures > 0) {
      EXPECT_EQ(PhotographPixel(kX, kY), c.photographed) << c.name;
    }
  }
}

// On a loaded system a press's raw input can arrive ticks after the poll has seen the button down
// and the capture has run: it is the same press, and a chord held down captures once. A second
// press while Ctrl is still held captures again.
TEST_F(PressPhotographTest, APressWhoseRawInputComesLateCapturesOnce) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int captures;
  };
  const Case cases[] = {
      {"held 500 ms",
       {{100, VK_LCONTROL, true, 0}, {200, VK_LBUTTON, true, 0}, {700, VK_LBUTTON, false, 0}},
       1},
      {"held, let go and pressed again",
       {{100, VK_LCONTROL, true, 0},
        {200, VK_LBUTTON, true, 0},
        {300, VK_LBUTTON, false, 0},
        {500, VK_LBUTTON, true, 0},
        {600, VK_LBUTTON, false, 0}},
       2},
  };
  for (const Case& c : cases) {
    StartAfresh();
    FakeSetRawInputDelay(60);
    ScheduleSteps(c.steps);
    FakeAt(900, [] { FakeUserClose(MainWindow()); });
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 0) << c.name;
    EXPECT_EQ(Captures(), c.captures) << c.name;
  }
}

}  // namespace

// On a loaded machine the program may get no time for a while, and a plain click made then is
// read only once left Ctrl has gone down for what the user did next (a Ctrl + C): it is no chord.
// A tap made with Ctrl held before it is one, however late it is read. Either the whole program
// waits, or only the click's raw input comes late and the ticks meanwhile see Ctrl go down.
TEST_F(PressPhotographTest, AClickReadAfterAStallIsAChordOnlyWithCtrlHeldBeforeIt) {
  struct Case {
    const char* name;
    bool ctrlBefore;  // left Ctrl held from before the click, else pressed after it
    bool rawLate;     // only the raw input comes late; the ticks go on
    int captures;
  };
  const Case cases[] = {
      {"a plain click, then Ctrl + C, while the program waits", false, false, 0},
      {"Ctrl held, then a tap, while the program waits", true, false, 1},
      {"a plain click, then Ctrl + C, the click read after a tick saw Ctrl", false, true, 0},
      {"Ctrl held, then a tap, read after later ticks", true, true, 1},
  };
  for (const Case& c : cases) {
    StartAfresh();
    PaintScreen(kPage);
    FakeSetCursorPos(kX, kY);
    if (c.rawLate) FakeSetRawInputDelay(150);
    if (c.ctrlBefore) FakeAt(100, [] { FakeSetKeyDown(VK_LCONTROL, true); });
    // Between two ticks; the program (or the click's raw input) gets there only 150 ms later.
    FakeAt(401, [c] {
      FakeSetKeyDown(VK_LBUTTON, true);
      FakeSetKeyDown(VK_LBUTTON, false);
      if (c.rawLate) return;
      FakeAdvance(50);
      if (!c.ctrlBefore) FakeSetKeyDown(VK_LCONTROL, true);
      FakeAdvance(100);
    });
    if (c.rawLate && !c.ctrlBefore) FakeAt(451, [] { FakeSetKeyDown(VK_LCONTROL, true); });
    FakeAt(650, [] { FakeSetKeyDown(VK_LCONTROL, false); });
    FakeAt(900, [] { FakeUserClose(MainWindow()); });
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 0) << c.name;
    EXPECT_EQ(Captures(), c.captures) << c.name;
  }
}

// A press that falls into a later kept photograph (the screen read takes 30 ms here, so one is
// tried about every 300 ms, the second one from about 416 ms) leaves the one kept before it as the
// chord's: wherever the press falls, before or during that photograph, the chord's photograph is
// the page as it was before the press, never the menu the press opened.
TEST_F(PressPhotographTest, APressDuringALaterKeptPhotographUsesTheOneBeforeIt) {
  for (uint64_t at = 400; at < 460; at += 5) {
    StartAfresh();
    PaintScreen(kPage);
    FakeSetCursorPos(kX, kY);
    FakeSetScreenReadTime(30);
    ScheduleSteps({{100, VK_LCONTROL, true, 0},
                   {at, VK_LBUTTON, true, 0},
                   {at, 0, false, kMenu},
                   {at + 150, VK_LBUTTON, false, 0}});
    FakeAt(1000, [] { FakeUserClose(MainWindow()); });
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 0) << at;
    ASSERT_EQ(Captures(), 1) << at;
    EXPECT_EQ(PhotographPixel(kX, kY), kPage) << "pressed at " << at;
  }
}

// The kept photograph is taken a band of rows per tick (the whole screen takes 100 ms to read
// here, a band about 4 ms: the first photograph from 110 to about 500 ms, the next from 1141 to
// about 1570 ms, with a band at 1204 and one at 1313). A press
// while the second one is being taken, between its bands or within one, leaves the first as the
// chord's; once the second is whole, it is the chord's.
TEST_F(PressPhotographTest, AKeptPhotographTakenInBandsIsTheChordsOnlyOnceWhole) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    uint64_t rawInputDelay;
    uint32_t photographed;
  };
  const Case cases[] = {
      {"a press between two bands",
       {{1310, VK_LBUTTON, true, 0}, {1310, 0, false, kMenu}, {1400, VK_LBUTTON, false, 0}},
       0,
       kPage},
      // Its raw input comes once the second photograph would be whole, after Ctrl is up: only the
      // band it fell in tells of it.
      {"a tap within a band, read late",
       {{1205, VK_LBUTTON, true, 0},
        {1205, 0, false, kMenu},
        {1206, VK_LBUTTON, false, 0},
        {1590, VK_LCONTROL, false, 0}},
       400,
       kPage},
      {"a press after the second one is whole",
       {{1600, VK_LBUTTON, true, 0}, {1600, 0, false, kMenu}, {1700, VK_LBUTTON, false, 0}},
       0,
       kScrolledPage},
  };
  for (const Case& c : cases) {
    StartAfresh();
    PaintScreen(kPage);
    FakeSetCursorPos(kX, kY);
    FakeSetScreenReadTime(100);
    FakeSetRawInputDelay(c.rawInputDelay);
    ScheduleSteps({{100, VK_LCONTROL, true, 0}, {600, 0, false, kScrolledPage}});
    ScheduleSteps(c.steps);
    FakeAt(1900, [] { FakeUserClose(MainWindow()); });
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 0) << c.name;
    ASSERT_EQ(Captures(), 1) << c.name;
    EXPECT_EQ(PhotographPixel(kX, kY), c.photographed) << c.name;
  }
}
