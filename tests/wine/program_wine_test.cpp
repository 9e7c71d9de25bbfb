// End-to-end cases that only the Windows program under Wine can take, against the same program
// under test as the shared cases (tests/e2e/program_test.cpp). They read what only Windows can
// tell from outside (the window's and controls' rectangles, topmost, stacking, WM_GETTEXT), use
// Windows' own input (SendInput) and menus (TrackPopupMenu), the exe's resources and names
// outside the ANSI code page, or what the stand-in Magnification.dll shows: it draws another
// program's pointer as a pure red square and what lies under our window as black. The native
// program's counterparts are in tests/e2e/program_x11_test.cpp.
// NOTE: the fixture brings GoogleTest, which must come before the X headers.
#include "tests/e2e/program_fixture.h"
// The X headers after it.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/wine/program_wine.h"
#include "tools/xdrive.h"

namespace {

namespace fs = std::filesystem;

// The pointer on the middle of the text page's first line.
constexpr int kOnTextX = kPageX + 80;
constexpr int kOnTextY = kPageY + 30;

// The fixture with the Windows program's own reading of itself.
class WineProgramTest : public ProgramTest {
 protected:
  WineProgram& wine() { return static_cast<WineProgram&>(program()); }
};

// The place of `window` (through its window manager's frame) among the root window's children,
// bottom first; -1 when it is not there.
int StackPlace(Display* display, Window window) {
  const VanishedWindowsIgnored gone(display);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // Up to the root's child that holds the window.
  for (Window current = window;;) {
    if (XQueryTree(display, current, &root, &parent, &children, &count) == 0) return -1;
    if (children != nullptr) XFree(children);
    if (parent == root) {
      window = current;
      break;
    }
    current = parent;
  }
  if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return -1;
  int place = -1;
  for (unsigned int i = 0; i < count; ++i) {
    if (children[i] == window) place = static_cast<int>(i);
  }
  if (children != nullptr) XFree(children);
  return place;
}

// The shown child of the root window with exactly the rectangle `rect` (left, top, right,
// bottom), as a menu's window has it; 0 when there is none.
Window ShownWindowAt(Display* display, const std::vector<long>& rect) {
  const VanishedWindowsIgnored gone(display);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return 0;
  }
  Window found = 0;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(display, children[i], &a) != 0 && a.map_state == IsViewable &&
        a.x == rect[0] && a.y == rect[1] && a.x + a.width == rect[2] && a.y + a.height == rect[3]) {
      found = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// The width of the dark run through the lens's centre column, in the lens row `row` from its
// top (a row above the centre, where the pointer drawn at the centre does not reach).
int DarkRunThroughLensCentre(Display* display, const std::vector<long>& lens, int row) {
  const int width = static_cast<int>(lens[2] - lens[0]);
  const int top = static_cast<int>(lens[1]) + row;
  const ScreenGrab grab(
      display, ScreenBox{static_cast<int>(lens[0]), top, static_cast<int>(lens[2]), top + 1});
  const auto dark = [&grab](int x) {
    const Rgb p = grab.At(x, 0);
    return p.r + p.g + p.b < 3 * 128;
  };
  if (!dark(width / 2)) return 0;
  int left = width / 2;
  int right = width / 2;
  while (left > 0 && dark(left - 1)) --left;
  while (right + 1 < width && dark(right + 1)) ++right;
  return right - left + 1;
}

TEST_F(WineProgramTest, OpensTopmostAtTheTopLeftWithTheLensAboveTheTextBox) {
  StartProgram();
  const auto state = wine().State();
  ASSERT_TRUE(state.has_value()) << wine().StateFailure(Stderr());
  const auto& n = state->numbers;
  EXPECT_EQ(n.at("screen"), (std::vector<long>{1920, 1080}));
  EXPECT_EQ(n.at("window"), (std::vector<long>{0, 0, 960, 540}));
  const long width = n.at("client")[0];
  const long height = n.at("client")[1];
  EXPECT_GT(height, 400);
  EXPECT_EQ(n.at("lens"), (std::vector<long>{0, 0, width, height / 2}));
  EXPECT_EQ(n.at("box"), (std::vector<long>{0, height / 2, width, height}));
  EXPECT_EQ(n.at("topmost"), (std::vector<long>{1}));
  EXPECT_EQ(state->text, "EditWindow");
}

TEST_F(WineProgramTest, StaysAboveAWindowOpenedAndActivatedLater) {
  StartProgram();
  const auto state = wine().State();
  ASSERT_TRUE(state.has_value()) << wine().StateFailure(Stderr());
  const std::vector<long> origin = state->numbers.at("origin");
  const std::vector<long> client = state->numbers.at("client");
  // A magenta window over the whole program and beyond, opened after it and given the focus.
  const ChildProcess cover(
      Spawn({Wine().launcher, Wine().helperExe, "page", "0", "0", "1300", "800", "ff00ff"}, work_,
            work_ / "cover.err"));
  const auto coverBox = WaitForWindow(display(), "Scrivlume Wine page ff00ff", 30000);
  ASSERT_TRUE(coverBox.has_value());
  ASSERT_TRUE(wine().Activate(coverBox->window));
  const auto magenta = [](Rgb p) { return p.r > 200 && p.g < 60 && p.b > 200; };
  // The tick puts our window back on top; the later window shows beside it.
  bool showing = false;
  int covered = -1;
  for (int waited = 0; waited < 10000 && !(showing && covered == 0); waited += 100) {
    SleepMs(100);
    const ScreenGrab grab(display(), ScreenBox{0, 0, 1300, 800});
    showing = magenta(grab.At(1200, 700));
    // The text box (lower half of the client area) must still be the program's.
    covered = 0;
    for (long y = origin[1] + client[1] / 2 + 10; y < origin[1] + client[1] - 10; y += 20) {
      for (long x = origin[0] + 10; x < origin[0] + client[0] - 10; x += 20) {
        if (magenta(grab.At(static_cast<int>(x), static_cast<int>(y)))) ++covered;
      }
    }
  }
  EXPECT_TRUE(showing) << "the later window is not showing";
  EXPECT_EQ(covered, 0);
}

// Another program's context menu opened over our window stays above it on the screen however long
// it is open, and takes the click on its item; our window is still topmost afterwards.
TEST_F(WineProgramTest, AnotherProgramsMenuOverTheWindowStaysVisibleAndUsable) {
  StartProgram();
  const fs::path rectFile = work_ / "menu.txt";
  const pid_t menu = Spawn({Wine().launcher, Wine().helperExe, "menu", "300", "200", "menu.txt"},
                           work_, work_ / "menu.err");
  // The menu's rectangle, then, 1.5 s later, whether our window has come above it.
  std::string said;
  for (int waited = 0; waited < 30000 && said.find("above") == std::string::npos; waited += 100) {
    SleepMs(100);
    if (fs::exists(rectFile)) said = ReadText(rectFile);
  }
  ASSERT_NE(said.find("above"), std::string::npos) << "the menu did not show: " << said;
  std::istringstream words(said);
  std::vector<long> rect(4, 0);
  for (long& value : rect) words >> value;
  EXPECT_NE(said.find("above 0"), std::string::npos) << "our window came above the menu";
  const Window menuWindow = ShownWindowAt(display(), rect);
  ASSERT_NE(menuWindow, 0U) << "no X window where the menu is";
  EXPECT_GT(StackPlace(display(), menuWindow), StackPlace(display(), wine().XWindow()))
      << "our window came above the menu";
  // The second of three items, in the middle of the menu.
  const int x = static_cast<int>((rect[0] + rect[2]) / 2);
  const int y = static_cast<int>((rect[1] + rect[3]) / 2);
  MovePointer(display(), x, y);
  SleepMs(200);
  PressButton(display(), 1, true);
  SleepMs(100);
  PressButton(display(), 1, false);
  const std::optional<int> chosen = WaitExit(menu, 10000);
  if (!chosen) Stop(menu);
  EXPECT_EQ(chosen, std::optional<int>(2)) << "the click did not reach the menu's item";
  const auto state = wine().State();
  ASSERT_TRUE(state.has_value()) << wine().StateFailure(Stderr());
  EXPECT_EQ(state->numbers.at("topmost"), (std::vector<long>{1}));
}

// The lens leaves our own window out: over the text box it shows no part of it (the box is
// white; under it lies a magenta page). Windows shows the page there; the stand-in, which cannot
// see under a window on an X server without a compositor, shows black.
TEST_F(WineProgramTest, TheLensOverOurOwnWindowShowsNoPartOfIt) {
  const ChildProcess under(
      Spawn({Wine().launcher, Wine().helperExe, "page", "0", "0", "1300", "800", "ff00ff"}, work_,
            work_ / "under.err"));
  ASSERT_TRUE(WaitForWindow(display(), "Scrivlume Wine page ff00ff", 30000).has_value());
  StartProgram();
  const auto state = wine().State();
  ASSERT_TRUE(state.has_value()) << wine().StateFailure(Stderr());
  const std::vector<long> lens = LensOnScreen(*state);
  const std::vector<long> box = state->numbers.at("box");
  const std::vector<long> origin = state->numbers.at("origin");
  // The pointer a little below the top of the text box: the source takes in the box's top and
  // the lens's bottom.
  MovePointer(display(), static_cast<int>(origin[0] + box[2] / 2),
              static_cast<int>(origin[1] + box[1] + 60));
  WaitForSteadyLens();
  const int width = static_cast<int>(lens[2] - lens[0]);
  const int height = static_cast<int>(lens[3] - lens[1]);
  const ScreenGrab grab(display(), ScreenBox{static_cast<int>(lens[0]), static_cast<int>(lens[1]),
                                             static_cast<int>(lens[2]), static_cast<int>(lens[3])});
  int white = 0;
  for (int y = 0; y < height; y += 2) {
    for (int x = 0; x < width; x += 2) {
      const Rgb p = grab.At(x, y);
      if (p.r > 230 && p.g > 230 && p.b > 230) ++white;
    }
  }
  EXPECT_LT(white, width * height / 400) << "the text box shows in the lens";
}

// Pure red: the pointer as the lens draws it under Wine, never the black and white page or any
// blend of the two.
bool Red(Rgb p) { return p.r > 180 && p.g < 80 && p.b < 80; }

// Red pixels in the screen rectangle {left, top, right, bottom}, read from X now.
int RedOnScreen(Display* display, const std::vector<long>& r) {
  const int width = static_cast<int>(r[2] - r[0]);
  const int height = static_cast<int>(r[3] - r[1]);
  const ScreenGrab grab(display, ScreenBox{static_cast<int>(r[0]), static_cast<int>(r[1]),
                                           static_cast<int>(r[2]), static_cast<int>(r[3])});
  int red = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) red += Red(grab.At(x, y)) ? 1 : 0;
  }
  return red;
}

// Red pixels in the screen rectangle once there are more than `least` (up to 10 s), or as many as
// there were then.
int WaitForRedOnScreen(Display* display, const std::vector<long>& r, int least) {
  int red = RedOnScreen(display, r);
  for (int waited = 0; waited < 10000 && red <= least; waited += 50) {
    SleepMs(50);
    red = RedOnScreen(display, r);
  }
  return red;
}

// Red pixels in the rectangle of `image` at (left, top).
int RedInImage(const ImageFile& image, int left, int top, int width, int height) {
  int red = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) red += Red(image.At(x, y)) ? 1 : 0;
  }
  return red;
}

TEST_F(WineProgramTest, PointerOnTheTextIsShownInTheLensButNeitherPhotographedNorRead) {
  StartProgram();
  const auto state = wine().State();
  ASSERT_TRUE(state.has_value()) << wine().StateFailure(Stderr());
  const std::vector<long> lens = LensOnScreen(*state);
  const int width = static_cast<int>(lens[2] - lens[0]);
  const int height = static_cast<int>(lens[3] - lens[1]);
  // The pointer shapes users have over text. Under Wine the lens draws another program's
  // pointer as a pure red 32 x 32 square (64 x 64 at the starting zoom), which shows whether the
  // pointer is in a picture.
  int captures = 0;
  for (const char* shape : {"arrow", "ibeam", "hand"}) {
    SCOPED_TRACE(shape);
    ASSERT_EQ(WaitExit(wine().Helper({"cursor", shape}), 30000), std::optional<int>(0));
    program().PointAt(kOnTextX, kOnTextY);
    EXPECT_GT(WaitForRedOnScreen(display(), lens, 2000), 2000)
        << "the live lens does not show the pointer";
    program().PressChord();
    ASSERT_TRUE(WaitForCaptures(++captures)) << Stderr();
    const auto after = wine().State();
    ASSERT_TRUE(after.has_value()) << wine().StateFailure(Stderr());
    EXPECT_EQ(after->text, kPageText);
    const ImageFile out = ReadImageFile(work_ / "out.png");
    const ImageFile cropped = ReadImageFile(work_ / "cropped.bmp");
    ASSERT_TRUE(out.Valid());
    ASSERT_TRUE(cropped.Valid());
    EXPECT_EQ(RedInImage(out, static_cast<int>(lens[0]), static_cast<int>(lens[1]), width, height),
              0);
    EXPECT_EQ(RedInImage(cropped, 0, 0, width, height), 0);
    // Once the photograph is taken, the lens shows the pointer again.
    EXPECT_GT(WaitForRedOnScreen(display(), lens, 2000), 2000)
        << "the pointer did not come back to the lens";
  }
}

// The chord's click also reaches the Wine window under the pointer, which opens a menu
// (TrackPopupMenu) over its text at once: with left Ctrl held before the press, the box holds the
// page as it was when the button went down.
TEST_F(WineProgramTest, PressPhotographLeavesOutTheMenuTheClickOpened) {
  const ChildProcess page(Spawn({Wine().launcher, Wine().helperExe, "page", "980", "560", "900",
                                 "300", "fafafa", "--menu", "Ridge one alpha", "River two bravo",
                                 "Meadow three charlie", "Forest four delta", "Valley five echo"},
                                work_, work_ / "menu-page.err"));
  const auto pageBox = WaitForWindow(display(), "Scrivlume Wine page fafafa", 60000);
  ASSERT_TRUE(pageBox.has_value());
  StartProgram();
  ASSERT_TRUE(wine().Activate(pageBox->window));
  MovePointer(display(), 1295, 645);
  SleepMs(50);
  MovePointer(display(), 1300, 650);
  SleepMs(300);
  PressKey(display(), XK_Control_L, true);
  SleepMs(300);
  PressButton(display(), 1, true);
  SleepMs(150);
  PressButton(display(), 1, false);
  PressKey(display(), XK_Control_L, false);
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  const auto state = wine().State();
  ASSERT_TRUE(state.has_value()) << wine().StateFailure(Stderr());
  // "River" lies wholly left of the lens, "Meadow" reaches into it.
  EXPECT_NE(state->text.find("two bravo\r\nMeadow three charlie"), std::string::npos)
      << state->text;
  for (const char* word : {"Secure", "Keyboard", "Redraw", "Signal", "Quit"}) {
    EXPECT_EQ(state->text.find(word), std::string::npos) << state->text;
  }
  // The menu closes itself after a second.
  SleepMs(1200);
}

// A touchpad tap with left Ctrl held: the press and release come together, between two ticks,
// from Windows' own input queue (SendInput) and from the X server through Wine (XTest).
TEST_F(WineProgramTest, TapWithLeftCtrlCapturesOnce) {
  StartProgram();
  int captures = 0;
  for (const bool sendInput : {true, false}) {
    SCOPED_TRACE(sendInput ? "SendInput" : "XTest");
    program().PointAt(OnTextPage().x, OnTextPage().y);
    if (sendInput) {
      ASSERT_EQ(
          WaitExit(Spawn({Wine().launcher, Wine().helperExe, "tap"}, work_, work_ / "tap.err"),
                   30000),
          std::optional<int>(0));
    } else {
      TapChord(display(), XK_Control_L, 1);
    }
    ASSERT_TRUE(WaitForCaptures(++captures)) << Stderr();
    ASSERT_TRUE(wine().State().has_value())
        << wine().StateFailure(Stderr());  // the capture has ended
    SleepMs(300);
    EXPECT_EQ(writes_->Count("out.png"), captures) << "one tap, one capture";
  }
}

TEST_F(WineProgramTest, WheelNotchesOverTheFocusedWindowChangeTheLensZoom) {
  StartProgram();
  const auto state = wine().State();
  ASSERT_TRUE(state.has_value()) << wine().StateFailure(Stderr());
  const std::vector<long> lens = LensOnScreen(*state);
  // A 40 px black bar down the middle of a window of its own; with the pointer on it, the lens
  // shows it 40 x zoom wide around the lens's centre.
  constexpr int kBarWidth = 40;
  constexpr int kBarX = 1300;
  constexpr int kBarY = 760;
  const ChildProcess bar(Spawn({Wine().launcher, Wine().helperExe, "page", "1000", "560", "600",
                                "400", "fefefe", "--bar", std::to_string(kBarWidth)},
                               work_, work_ / "bar.err"));
  ASSERT_TRUE(WaitForWindow(display(), "Scrivlume Wine page fefefe", 30000).has_value());
  const int row = static_cast<int>(lens[3] - lens[1]) / 4;
  const auto measured = [&]() {
    MovePointer(display(), kBarX, kBarY);
    WaitForSteadyLens();
    return DarkRunThroughLensCentre(display(), lens, row);
  };
  ASSERT_NEAR(measured(), 2.0 * kBarWidth, 2) << "the bar at the starting zoom";
  // Each notch is a tenth; the cases follow each other from 2.0.
  struct Case {
    int notches;
    double zoom;
  };
  for (const Case& c : {Case{5, 2.5}, Case{-10, 1.5}, Case{3, 1.8}, Case{12, 3.0}}) {
    program().Wheel(c.notches);
    EXPECT_NEAR(measured(), c.zoom * kBarWidth, 2) << c.notches << " notches to " << c.zoom;
  }
  // A touchpad's fractions of a notch, sent as Windows' input: six 40s are two tenths; then 120
  // back is one tenth and a 40 forward after it nothing.
  struct DeltaCase {
    std::vector<std::string> deltas;
    double zoom;
  };
  for (const DeltaCase& c :
       {DeltaCase{{"40", "40", "40", "40", "40", "40"}, 3.2}, DeltaCase{{"-120", "40"}, 3.1}}) {
    ASSERT_TRUE(wine().Activate(wine().XWindow()));
    MovePointer(display(), 480, 130);
    SleepMs(100);
    std::vector<std::string> command{Wine().launcher, Wine().helperExe, "wheel"};
    command.insert(command.end(), c.deltas.begin(), c.deltas.end());
    ASSERT_EQ(WaitExit(Spawn(command, work_, work_ / "wheel.err"), 30000), std::optional<int>(0));
    SleepMs(100);
    EXPECT_NEAR(measured(), c.zoom * kBarWidth, 2) << c.deltas.size() << " deltas to " << c.zoom;
  }
  // Around the floor: the lens never goes below 1.0 (the stand-in, like Windows, refuses a
  // smaller factor), stays there however far the wheel turns and steps up from exactly 1.0.
  for (const Case& c :
       {Case{-30, 1.0}, Case{-15, 1.0}, Case{3, 1.3}, Case{-4, 1.0}, Case{1, 1.1}}) {
    program().Wheel(c.notches);
    EXPECT_NEAR(measured(), c.zoom * kBarWidth, 2) << c.notches << " notches to " << c.zoom;
  }
}

// Folder names outside the ANSI code page used to become the same question marks, and the
// second program refused to start.
TEST_F(WineProgramTest, FoldersNamedOutsideTheCodePageEachRunTheirOwnProgram) {
  const fs::path zoe = work_ / "\xce\x96\xcf\x89\xce\xae";  // Ζωή
  const fs::path ili = work_ / "\xce\x97\xce\xbb\xce\xaf";  // Ηλί
  fs::create_directories(zoe);
  fs::create_directories(ili);
  const ChildProcess first(Spawn({Wine().launcher, Wine().programExe}, zoe, work_ / "first.txt"));
  ASSERT_TRUE(WaitForWindow(display(), "Scrivlume", 60000).has_value());
  const ChildProcess second(Spawn({Wine().launcher, Wine().programExe}, ili, work_ / "second.txt"));
  // The second runs on (a refusal showed its box and ended within seconds).
  EXPECT_FALSE(WaitExit(second.pid, 15000).has_value()) << ReadText(work_ / "second.txt");
  EXPECT_FALSE(WaitExit(first.pid, 0).has_value());
}

// A shortcut or a prompt may start the program in any folder: the data beside the exe (as the
// zip lays it out) is found, and the photographs go to the folder it was started in.
TEST_F(WineProgramTest, StartedFromAnotherFolderItReadsWithTheDataBesideTheExe) {
  const fs::path app = work_ / "app";
  const fs::path run = work_ / "run";
  fs::create_directories(app);
  fs::create_directories(run);
  fs::copy_file(Wine().programExe, app / "scrivlume.exe");
  fs::create_directory_symlink(Wine().tessdataDir, app / "tessdata");
  ASSERT_TRUE(wine().StartExe((app / "scrivlume.exe").string(), run, work_ / "stderr.txt"))
      << Stderr();
  const auto before = wine().State();
  ASSERT_TRUE(before.has_value()) << wine().StateFailure(Stderr());
  EXPECT_EQ(before->text, "EditWindow");
  ChordAt(OnTextPage());
  for (int waited = 0; waited < 30000 && !fs::exists(run / "cropped.bmp"); waited += 100) {
    SleepMs(100);
  }
  const auto after = wine().State();
  ASSERT_TRUE(after.has_value()) << wine().StateFailure(Stderr());
  EXPECT_EQ(after->text, kPageText);
  EXPECT_TRUE(fs::exists(run / "out.png"));
  EXPECT_FALSE(fs::exists(app / "out.png"));
  EXPECT_FALSE(fs::exists(app / "cropped.bmp"));
}

// Explorer shows the exe with our icon, and its properties carry the project's version.
TEST_F(WineProgramTest, TheExeCarriesAnIconAndTheProjectVersion) {
  const pid_t helper =
      Spawn({Wine().launcher, Wine().helperExe, "resources", Wine().programExe, "resources.txt"},
            work_, work_ / "resources.err");
  ASSERT_EQ(WaitExit(helper, 30000), std::optional<int>(0));
  const std::string version = SCRIVLUME_PROJECT_VERSION;
  EXPECT_EQ(ReadText(work_ / "resources.txt"),
            "icons 1\nproduct " + version + "\nfile " + version + "\n");
}

}  // namespace
