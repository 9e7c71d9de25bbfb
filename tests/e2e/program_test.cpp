// End-to-end: the behaviours every platform's program shares, run against the program under test
// (the native program under Xvfb in program_test, the Windows exe under Wine in
// wine_program_test), driven with real X input like a user would. A row or a step that one
// platform cannot take says why where it is left out.
// NOTE: the fixture brings GoogleTest, which must come before the X headers.
#include "tests/e2e/program_fixture.h"
// The X headers after it.
#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "lens/lens.h"
#include "tests/pipeline/running_text.h"
#include "tests/pipeline/styled_pages.h"
#include "tests/support/image_file.h"
#include "tests/support/work_folder.h"
#include "tools/xdrive.h"

namespace {

namespace fs = std::filesystem;

// The names in `folder`, sorted.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Swaps the pointer mapping's buttons 1 and 3, or puts them back.
void SwapButtons(Display* display, bool swapped) {
  unsigned char map[32] = {};
  const int count = XGetPointerMapping(display, map, sizeof map);
  ASSERT_GE(count, 3);
  map[0] = swapped ? 3 : 1;
  map[2] = swapped ? 1 : 3;
  ASSERT_EQ(XSetPointerMapping(display, map, count), MappingSuccess);
  XSync(display, False);
}

TEST_F(ProgramTest, OpensTopLeftAtHalfTheScreenAndReadsTheTextUnderTheLens) {
  ASSERT_TRUE(program().ShowTextPage(kPageX, kPageY));
  StartProgram();
  EXPECT_EQ(program().WindowRect(), (ScreenBox{0, 0, 960, 540}));
  const std::string before = WaitForText("");
  EXPECT_EQ(before, "EditWindow");

  ChordAt(OnTextPage());
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  EXPECT_EQ(WaitForText(before), kPageText);
  const ImageFile out = ReadImageFile(work_ / "out.png");
  const ImageFile cropped = ReadImageFile(work_ / "cropped.bmp");
  ASSERT_TRUE(out.Valid());
  ASSERT_TRUE(cropped.Valid());
  EXPECT_EQ(out.width, 1920);
  EXPECT_EQ(out.height, 1080);
  // The cut-out is the lens: the upper half of the client area.
  const ScreenBox lens = LensBox();
  ASSERT_EQ(cropped.width, lens.Width());
  ASSERT_EQ(cropped.height, lens.Height());
  // The page is in the photograph: white paper with the dark text on it.
  int darkOnPage = 0;
  for (int y = kPageY + 10; y < kPageY + 80; ++y) {
    for (int x = kPageX + 10; x < kPageX + 300; ++x) darkOnPage += Dark(out.At(x, y)) ? 1 : 0;
  }
  EXPECT_GT(darkOnPage, 200);
  EXPECT_FALSE(Dark(out.At(kPageX + 600, kPageY + 150)));
  // The cut-out is exactly the lens's part of the photograph.
  const CutOutCheck check = CompareCutOut(cropped, out, lens.left, lens.top);
  EXPECT_EQ(check.differing, 0);
  EXPECT_GT(check.dark, 500) << "the lens showed no magnified text";
}

struct ChordCase {
  const char* name;
  unsigned long key;
  bool buttonFirst;
  bool tap;      // the button pressed and released at once, as a touchpad tap
  bool swapped;  // left-handed pointer mapping: the chord's button is the physical right one
  int captures;
};

// Each press captures once, however long it is held (also through the recognition), a tap with
// it too, and right Ctrl never.
TEST_F(ProgramTest, ChordTriggersOncePerPressWithLeftCtrlOnly) {
  ASSERT_TRUE(program().ShowTextPage(kPageX, kPageY));
  StartProgram();
  const ScreenPoint at = OnTextPage();
  program().PointAt(at.x, at.y);
  const ChordCase cases[] = {
      {"left Ctrl then button, held", XK_Control_L, false, false, false, 1},
      {"button then left Ctrl, held", XK_Control_L, true, false, false, 1},
      {"right Ctrl never", XK_Control_R, false, false, false, 0},
      {"left Ctrl and a tap", XK_Control_L, false, true, false, 1},
      {"right Ctrl and a tap never", XK_Control_R, false, true, false, 0},
      {"swapped: left Ctrl and a tap of the right button", XK_Control_L, false, true, true, 1},
      {"swapped: left Ctrl and the left button never", XK_Control_L, false, false, true, 0},
  };
  for (const ChordCase& c : cases) {
    // NOTE: Wine hides the X server's pointer mapping from Windows programs (it hands them the
    // mapped buttons and says the buttons are not swapped), so a swapped row there would test
    // Wine's translation, not the program's reading of a left-handed mouse.
    if (c.swapped && std::strcmp(program().Platform(), "Wine") == 0) continue;
    program().WaitUntilIdle();
    SwapButtons(display(), c.swapped);
    program().PointAt(at.x, at.y);
    const int start = writes_->Count("out.png");
    const unsigned int button = c.swapped && c.tap ? 3 : 1;
    if (c.tap) {
      TapChord(display(), c.key, button);
    } else {
      if (c.buttonFirst) PressButton(display(), button, true);
      if (!c.buttonFirst) PressKey(display(), c.key, true);
      SleepMs(100);
      if (c.buttonFirst) PressKey(display(), c.key, true);
      if (!c.buttonFirst) PressButton(display(), button, true);
      // Held across many ticks (and through the recognition).
      SleepMs(1500);
      PressButton(display(), button, false);
      PressKey(display(), c.key, false);
    }
    program().WaitUntilIdle();
    SwapButtons(display(), false);
    EXPECT_EQ(writes_->Count("out.png") - start, c.captures) << c.name;
  }
}

TEST_F(ProgramTest, ChordPressedAgainDuringRecognitionIsNotQueued) {
  ASSERT_TRUE(program().ShowTextPage(kPageX, kPageY));
  StartProgram();
  const ScreenPoint at = OnTextPage();
  program().PointAt(at.x, at.y);
  WaitForSteadyLens();
  PressKey(display(), XK_Control_L, true);
  PressButton(display(), 1, true);
  // cropped.bmp is written just before the engine starts: release and press while it works.
  writes_->WaitFor("cropped.bmp", 1, 30000, 2);
  ASSERT_EQ(writes_->Count("cropped.bmp"), 1) << Stderr();
  PressButton(display(), 1, false);
  PressButton(display(), 1, true);
  SleepMs(1500);
  PressButton(display(), 1, false);
  PressKey(display(), XK_Control_L, false);
  program().WaitUntilIdle();
  EXPECT_EQ(writes_->Count("out.png"), 1);
}

// A loaded machine may give the program no time for a moment (here it is stopped by a signal):
// a plain click made then, with left Ctrl pressed after it for a Ctrl + C, is no chord; a tap
// made then with left Ctrl held from before is one.
TEST_F(ProgramTest, ClickMadeWhileTheProgramWaitsIsAChordOnlyWithCtrlHeldBeforeIt) {
  ASSERT_TRUE(program().ShowTextPage(kPageX, kPageY));
  StartProgram();
  struct Case {
    const char* name;
    bool ctrlBefore;
    int captures;
  };
  const Case cases[] = {
      {"a plain click, then Ctrl + C", false, 0},
      {"left Ctrl held, then a tap", true, 1},
  };
  const ScreenPoint at = OnTextPage();
  for (const Case& c : cases) {
    program().WaitUntilIdle();
    program().PointAt(at.x, at.y);
    SleepMs(100);
    const int start = writes_->Count("out.png");
    if (c.ctrlBefore) {
      PressKey(display(), XK_Control_L, true);
      SleepMs(150);
    }
    ASSERT_EQ(kill(program().Process(), SIGSTOP), 0);
    TapButton(display(), 1);
    SleepMs(50);
    if (!c.ctrlBefore) PressKey(display(), XK_Control_L, true);
    SleepMs(50);
    ASSERT_EQ(kill(program().Process(), SIGCONT), 0);
    SleepMs(300);
    PressKey(display(), XK_Control_L, false);
    program().WaitUntilIdle();
    EXPECT_EQ(writes_->Count("out.png") - start, c.captures) << c.name;
  }
}

}  // namespace

void ProgramTest::ExpectTheMissingDataNoticeBeforeAndAfterACapture() {
  EXPECT_NE(Stderr().find("Could not initialize tesseract.\n"), std::string::npos) << Stderr();
  const std::string notice =
      "Could not initialize tesseract.\r\nThe English recognition data (eng.traineddata) could "
      "not be loaded from " +
      program().ShownPath(work_ / "tessdata") + " or " +
      program().ShownPath(program().ProgramFolder() / "tessdata") + ".";
  EXPECT_EQ(WaitForText(""), notice);
  ChordAt(OnTextPage());
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  program().WaitUntilIdle();
  EXPECT_EQ(WaitForText(""), notice);
  EXPECT_EQ(writes_->Count("cropped.bmp"), 0);
  EXPECT_EQ(ImageFileSize(work_ / "out.png"), std::make_pair(1920, 1080));
}

namespace {

TEST_F(ProgramTest, WithoutRecognitionDataTheTextBoxSaysWhyBeforeAndAfterACapture) {
  ASSERT_TRUE(program().ShowTextPage(kPageX, kPageY));
  StartProgram(/*withTessdata=*/false);
  ExpectTheMissingDataNoticeBeforeAndAfterACapture();
}

// Data on which the engine's own assertion ends its process (abort()): the program is tried on
// it in a child process first, and runs on with the same notice.
TEST_F(ProgramTest, DataTheEngineAbortsOnLeavesTheProgramRunningWithTheNotice) {
  ASSERT_TRUE(program().ShowTextPage(kPageX, kPageY));
  ASSERT_TRUE(program().LinkRecognitionData(work_));
  const fs::path data = work_ / "tessdata" / "eng.traineddata";
  std::string bytes = ReadText(data);
  ASSERT_GT(bytes.size(), 200U);
  bytes[172] = static_cast<char>(0x89);
  fs::remove(work_ / "tessdata");
  fs::create_directory(work_ / "tessdata");
  std::ofstream(data, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  StartProgram(/*withTessdata=*/false);
  ExpectTheMissingDataNoticeBeforeAndAfterACapture();
  EXPECT_NE(Stderr().find("would end the program on it"), std::string::npos) << Stderr();
}

// A second start in the same folder is refused in a window that names the folder and on stderr,
// and ends with its own status once the user closes it, leaving nothing behind; a start in
// another folder runs beside the first, and both capture into their own folders.
TEST_F(ProgramTest, OneProgramPerFolderAndSideBySideInTwoFolders) {
  ASSERT_TRUE(program().ShowTextPage(kPageX, kPageY));
  StartProgram();
  const auto before = FolderEntries(work_);

  const pid_t second = program().StartAnother(work_, work_ / "second.txt");
  const SecondStart refusal = program().AnswerSecondStart(second, work_ / "second.txt");
  if (!refusal.status) Stop(second);
  ASSERT_TRUE(refusal.shown) << "no refusal: " << ReadText(work_ / "second.txt");
  if (refusal.waitedForTheUser) {
    EXPECT_TRUE(*refusal.waitedForTheUser) << "it must wait for the user to read it";
  }
  const std::string message =
      "Scrivlume already runs in the folder " + program().ShownPath(work_) +
      ". Use the Scrivlume window that is open, or start Scrivlume from another folder.";
  // A GTK dialog draws its words itself: they are read from stderr alone there.
  if (refusal.words) {
    EXPECT_EQ(*refusal.words, message);
  }
  // The box is the running window's, topmost and above it, not hidden under it (Windows'
  // owner and topmost; X11 has neither for another program's window).
  if (refusal.standing) {
    EXPECT_EQ(*refusal.standing, "owner program\ntopmost 1\nabove 1\n");
  }
  // Its first line is the program's; a sanitizer build may add its own report after it.
  const std::string said = program().ReadStream(work_ / "second.txt");
  EXPECT_EQ(refusal.status, std::optional<int>(6)) << said;
  EXPECT_EQ(said.substr(0, said.find('\n') + 1), "scrivlume: " + message + "\n");
  EXPECT_EQ(said.find("Scrivlume already"), said.rfind("Scrivlume already")) << said;
  fs::remove(work_ / "second.txt");
  // Nothing was left behind for the claim.
  EXPECT_EQ(FolderEntries(work_), before);
  EXPECT_FALSE(WaitExit(program().Process(), 0).has_value()) << "the first program must run on";

  const fs::path other = MakeTempFolder("scrivlume-e2e-other-");
  ASSERT_TRUE(program().LinkRecognitionData(other));
  const ChildProcess beside(program().StartAnother(other, other / "stderr.txt"));
  const Window root = DefaultRootWindow(display());
  const VanishedWindowsIgnored gone(display());
  for (int waited = 0; waited < 60000 && CountWindows(display(), root, "Scrivlume") < 2;
       waited += 100) {
    SleepMs(100);
  }
  EXPECT_EQ(CountWindows(display(), root, "Scrivlume"), 2);
  // Its first ticks: nothing outside shows when it polls the chord.
  SleepMs(500);
  ChordAt(OnTextPage());
  EXPECT_TRUE(WaitForCaptures(1)) << Stderr();
  for (int waited = 0; waited < 30000 && !fs::exists(other / "out.png"); waited += 100) {
    SleepMs(100);
  }
  EXPECT_TRUE(fs::exists(other / "out.png")) << ReadText(other / "stderr.txt");
  EXPECT_FALSE(WaitExit(beside.pid, 0).has_value());
  std::error_code ignored;
  fs::remove_all(other, ignored);
}

// Unmounts a read-only mount when it goes.
struct ScopedMount {
  ~ScopedMount() {
    if (!path.empty()) std::system(("umount '" + path + "' 2>/dev/null").c_str());
  }
  std::string path;
};

struct UnwritableCase {
  const char* name;
  bool readOnlyFolder;  // else a folder named out.png stands in the way
  const char* reason;   // the reason the box gives, or null for any (the system's own words)
};

// The photograph cannot be written: the reason stays in the box, nothing is cut out or read,
// and the program goes on.
TEST_F(ProgramTest, UnwritableSnapshotIsReportedInTheBoxAndTheProgramGoesOn) {
  const UnwritableCase cases[] = {
      {"a folder in the way", false, "it is a folder"},
      // As under Program Files, or a folder protected by Controlled Folder Access on Windows.
      {"a read-only folder", true, nullptr},
  };
  ASSERT_TRUE(program().ShowTextPage(kPageX, kPageY));
  for (const UnwritableCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path folder = work_;
    ScopedMount mount;
    if (c.readOnlyFolder) {
      folder = work_ / "read-only";
      fs::create_directories(folder);
      // NOTE: root writes to any folder whatever its mode; a read-only mount stops root as well.
      if (geteuid() == 0) {
        ASSERT_EQ(
            std::system(("mount -t tmpfs -o ro,size=1m tmpfs '" + folder.string() + "'").c_str()),
            0);
        mount.path = folder.string();
      } else {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
      }
    } else {
      fs::create_directory(work_ / "out.png");
      ASSERT_TRUE(program().LinkRecognitionData(work_));
    }
    ASSERT_TRUE(program().Start(folder, work_ / "stderr.txt")) << Stderr();
    const std::string before = WaitForText("");
    ChordAt(OnTextPage());
    const std::string expected = "Could not write out.png in " + program().ShownPath(folder) + ": ";
    const std::string text = WaitForText(before);
    if (c.reason != nullptr) {
      EXPECT_EQ(text, expected + c.reason);
    } else {
      EXPECT_EQ(text.rfind(expected, 0), 0U) << text;
      EXPECT_GT(text.size(), expected.size()) << "the reason is missing";
      EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    }
    EXPECT_NE(Stderr().find("Error opening out.png for writing\n"), std::string::npos) << Stderr();
    EXPECT_FALSE(fs::exists(folder / "cropped.bmp"));
    EXPECT_FALSE(WaitExit(program().Process(), 0).has_value()) << "the program must keep running";
    EXPECT_EQ(CloseAndWait(), std::optional<int>(0));
    fs::remove(work_ / "stderr.txt");
  }
}

TEST_F(ProgramTest, ZoomAtTheFloorKeepsTheProgramRunning) {
  ASSERT_TRUE(program().ShowTextPage(kPageX, kPageY));
  StartProgram();
  // Past the floor of 1.0, then five up and six down: the floor again, never a zoom below it.
  program().Wheel(-25);
  SleepMs(200);
  program().Wheel(5);
  program().Wheel(-6);
  program().WaitUntilIdle();
  ASSERT_FALSE(WaitExit(program().Process(), 0).has_value()) << Stderr();
  ChordAt(OnTextPage());
  EXPECT_TRUE(WaitForCaptures(1)) << Stderr();
  EXPECT_FALSE(WaitExit(program().Process(), 300).has_value()) << Stderr();
}

struct RunningPlace {
  const char* name;
  ScreenBox page;
  std::vector<ScreenPoint> pointers;
};

// The lens on a page of running text larger than itself, the pointer visible: the box holds the
// whole lines and the whole words the lens shows.
TEST_F(ProgramTest, LensOnRunningTextReadsWholeLinesAndWholeWords) {
  StartProgram();
  // The lens is the upper half of the program's client area, whatever size the manager gave it.
  const ScreenBox lens = LensBox();
  const std::optional<ScreenBox> client = program().ClientArea();
  ASSERT_TRUE(client.has_value());
  // Our window covers whatever of the page lies under it.
  const ScreenRect ourWindow{client->left, client->top, client->right, client->bottom};

  // Pointers over the page's middle, its left part near the lines' starts, and its right part
  // low on the page; then a page that runs on under our window, the lens's source 60 pixels right
  // of our window's edge, so that the reading widens into what our window leaves of the strip
  // beside it. Each pointer is moved off a line or word edge the lens would cut within a pixel or
  // two.
  const RunningPlace places[] = {
      {"beside our window",
       ScreenBox{980, 560, 1880, 960},
       {{1420, 640}, {1230, 615}, {1650, 690}}},
      {"running on under our window",
       ScreenBox{client->right - 400, 150, client->right + 600, 550},
       {{client->right + 60 + lens.Width() / 4, 240}}},
  };
  std::string previous = "EditWindow";
  const bool noCut[4] = {false, false, false, false};
  int captures = 0;
  for (const RunningPlace& place : places) {
    SCOPED_TRACE(place.name);
    const std::vector<DrawnLine> lines =
        program().ShowRunningTextPage(place.page, work_ / "boxes.txt");
    ASSERT_EQ(lines.size(), 7U);
    ASSERT_GT(lines.back().bottom, lines.front().top + 100);
    for (ScreenPoint pointer : place.pointers) {
      const LensState zoom;
      const ScreenRect source = SourceOffEdges(lines, zoom.zoom, &pointer.x, &pointer.y,
                                               lens.Width(), lens.Height(), 1920, 1080);
      SCOPED_TRACE("pointer at " + std::to_string(pointer.x) + ", " + std::to_string(pointer.y) +
                   ", lens " + std::to_string(lens.Width()) + " x " +
                   std::to_string(lens.Height()));
      ChordAt(pointer);
      // The box is read once the capture's cut-out is written.
      ASSERT_TRUE(writes_->WaitFor("cropped.bmp", ++captures, 60000, 50));
      const std::string text = WaitForText(previous, 20000);
      const std::string meant = MeantText(lines, source, noCut, ourWindow);
      EXPECT_LE(CharacterErrorRate(meant, text), 0.05) << "meant:\n"
                                                       << CollapseWhitespace(meant) << "read:\n"
                                                       << CollapseWhitespace(text);
      previous = text;
    }
  }
}

TEST_F(ProgramTest, ClosingEndsWithExitCodeZero) {
  StartProgram();
  EXPECT_EQ(CloseAndWait(), std::optional<int>(0)) << Stderr();
}

// A page on the second monitor (right of or left of the primary) is read exactly while our
// window stays where it opens, at the primary's corner, and the photograph is the primary; moved
// onto that monitor, the window photographs that monitor and reads what its lens shows there.
TEST_F(ProgramTest, SecondMonitorReadsWhereverTheWindowIs) {
  const std::vector<ScreenBox> monitors = RootMonitors();
  if (monitors.size() < 2) GTEST_SKIP() << "runs under scripts/with-two-monitors";
  const ScreenBox& primary = monitors[0];
  const ScreenBox& second = monitors[1];
  const int pageX = second.left + 200;
  const int pageY = 620;
  ASSERT_TRUE(program().ShowTextPage(pageX, pageY));
  StartProgram();
  const std::optional<ScreenBox> opened = program().WindowRect();
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->left, primary.left) << "the window opens at the primary's corner";
  EXPECT_EQ(opened->top, primary.top) << "the window opens at the primary's corner";

  ChordAt(OnTextPage(pageX, pageY));
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  EXPECT_EQ(WaitForText("EditWindow"), kPageText);
  EXPECT_EQ(ImageFileSize(work_ / "out.png"), std::make_pair(primary.Width(), primary.Height()));
  ScreenBox lens = LensBox();
  EXPECT_EQ(ImageFileSize(work_ / "cropped.bmp"), std::make_pair(lens.Width(), lens.Height()));

  ASSERT_TRUE(program().MoveWindow(second.left + 100, 40)) << "the window did not move";
  const std::optional<ScreenBox> moved = program().WindowRect();
  ASSERT_TRUE(moved.has_value());
  ASSERT_GE(moved->left, second.left) << "the window did not reach the second monitor";
  ASSERT_LE(moved->right, second.right) << "the window did not reach the second monitor";

  ChordAt(OnTextPage(pageX, pageY));
  ASSERT_TRUE(WaitForCaptures(2)) << Stderr();
  program().WaitUntilIdle();
  EXPECT_EQ(WaitForText(""), kPageText);
  const ImageFile out = ReadImageFile(work_ / "out.png");
  const ImageFile cropped = ReadImageFile(work_ / "cropped.bmp");
  ASSERT_TRUE(out.Valid());
  ASSERT_TRUE(cropped.Valid());
  EXPECT_EQ(out.width, second.Width());
  EXPECT_EQ(out.height, second.Height());
  // The cut-out is exactly the lens's part of that photograph, at the lens's place less the
  // monitor's corner, and shows the magnified text.
  lens = LensBox();
  ASSERT_EQ(cropped.width, lens.Width());
  ASSERT_EQ(cropped.height, lens.Height());
  const CutOutCheck check =
      CompareCutOut(cropped, out, lens.left - second.left, lens.top - second.top);
  EXPECT_EQ(check.differing, 0);
  EXPECT_GT(check.dark, 500) << "the lens showed no magnified text";
}

}  // namespace
