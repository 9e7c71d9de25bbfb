// End-to-end: the real Windows scrivlume.exe under Wine, with our stand-in Magnification.dll, on a
// private Xvfb with a window manager (openbox), driven with XTest like a user would. The text the
// lens reads is in a Wine window of our own (wine_helper page): Wine only sees keys and buttons
// that X delivers to its windows. The text box is read from Windows (wine_helper state).
//
// Usage (CTest runs it through scripts/with-xvfb):
//   wine_program_test LAUNCHER SCRIVLUME_EXE HELPER_EXE TESSDATA_DIR
// with SCRIVLUME_WINEPREFIX naming a prefix whose system32 holds the stand-in DLL.
// NOTE: GoogleTest comes before the X headers, whose macros (None, Bool) break it otherwise.
#include <gtest/gtest.h>
// The X headers and Leptonica after it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <leptonica/allheaders.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "lens/lens.h"
#include "tests/pipeline/running_text.h"
#include "tests/pipeline/styled_pages.h"
#include "tests/support/child_process.h"
#include "tools/xdrive.h"

namespace {

namespace fs = std::filesystem;

// Set from the command line by main().
std::string launcher;
std::string programExe;
std::string helperExe;
std::string tessdataDir;

// The page: two lines of 16 px text near the top-left corner of a white window right of the
// program's. The two pointer positions put the lines in the lens: one below the text, one on it.
constexpr int kPageX = 1000;
constexpr int kPageY = 300;
constexpr const char* kPageLine1 = "The quick brown fox";
constexpr const char* kPageLine2 = "jumps over 42 dogs";
constexpr const char* kPageText = "The quick brown fox\r\njumps over 42 dogs\r\n";
constexpr int kBelowTextX = 1090;
constexpr int kBelowTextY = 384;
constexpr int kOnTextX = 1080;
constexpr int kOnTextY = 330;

// Runs a shell command for the suite's Wine prefix (wineserver, xdotool); its exit status.
int Shell(const std::string& command) {
  const std::string full = "WINEPREFIX='" + std::string(std::getenv("SCRIVLUME_WINEPREFIX")) +
                           "' " + command + " >/dev/null 2>&1";
  return std::system(full.c_str());
}

// Sums of the red, green and blue values of one pixel.
struct Rgb {
  int r;
  int g;
  int b;
};

// An image file read with Leptonica, released with it.
struct Image {
  explicit Image(const fs::path& path) : pix(pixRead(path.c_str())) {}
  ~Image() { pixDestroy(&pix); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  Rgb At(int x, int y) const {
    l_int32 r = 0;
    l_int32 g = 0;
    l_int32 b = 0;
    pixGetRGBPixel(pix, x, y, &r, &g, &b);
    return Rgb{r, g, b};
  }
  PIX* pix;
};

// The program's window as Windows sees it (from wine_helper state).
struct WindowState {
  std::map<std::string, std::vector<long>> numbers;  // "window", "client", "lens", ...
  std::string text;                                  // the text box, exactly
};

// The screen's pixels in a rectangle, read from X.
class ScreenGrab {
 public:
  ScreenGrab(Display* display, int x, int y, int width, int height)
      : image_(XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes,
                         ZPixmap)) {}
  ~ScreenGrab() {
    if (image_ != nullptr) XDestroyImage(image_);
  }
  ScreenGrab(const ScreenGrab&) = delete;
  ScreenGrab& operator=(const ScreenGrab&) = delete;
  Rgb At(int x, int y) const {
    const unsigned long p = XGetPixel(image_, x, y);
    return Rgb{static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
               static_cast<int>(p & 0xff)};
  }

 private:
  XImage* image_;
};

bool Dark(Rgb p) { return p.r + p.g + p.b < 200; }

// How a cut-out compares with the photograph's `width` x `height` rectangle at (left, top).
struct CutOutCheck {
  int differing;  // pixels not the same in both
  int dark;       // dark pixels in the cut-out
};

CutOutCheck CompareCutOut(const Image& cutOut, const Image& photograph, int left, int top,
                          int width, int height) {
  CutOutCheck check{0, 0};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb a = cutOut.At(x, y);
      const Rgb b = photograph.At(left + x, top + y);
      if (a.r != b.r || a.g != b.g || a.b != b.b) ++check.differing;
      check.dark += Dark(a) ? 1 : 0;
    }
  }
  return check;
}

class WineProgramTest : public ::testing::Test {
 protected:
  // One window manager, one wineserver and one page for the whole suite: starting them takes
  // seconds, and no test changes them.
  static void SetUpTestSuite() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return;
    Shell("wineserver -k");
    Shell("wineserver -w");
    suiteDir_ = fs::temp_directory_path() / ("scrivlume-wine-" + std::to_string(getpid()));
    fs::create_directories(suiteDir_);
    openbox_ = Spawn({"/usr/bin/openbox", "--sm-disable"}, suiteDir_, suiteDir_ / "openbox.err");
    WaitForWindowManager();
    // A persistent server and Wine's own background programs, started once, on this display.
    Shell("wineserver -p");
    const pid_t boot = Spawn({launcher, "wineboot"}, suiteDir_, suiteDir_ / "wineboot.err");
    WaitExit(boot, 60000);
    page_ = Spawn({launcher, helperExe, "page", std::to_string(kPageX), std::to_string(kPageY),
                   "700", "200", "ffffff", kPageLine1, kPageLine2},
                  suiteDir_, suiteDir_ / "page.err");
    if (auto box = WaitForWindow(display_, "Scrivlume Wine page ffffff", 60000))
      pageWindow_ = box->window;
  }

  static void TearDownTestSuite() {
    Stop(page_);
    Shell("wineserver -k");
    Shell("wineserver -w");
    Stop(openbox_);
    if (display_ != nullptr) XCloseDisplay(display_);
    std::error_code ignored;
    fs::remove_all(suiteDir_, ignored);
  }

  // Waits until a window manager announces itself on the root window.
  static void WaitForWindowManager() {
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    for (int waited = 0; waited < 10000; waited += 50) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0;
      unsigned long after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW,
                         &type, &format, &count, &after, &data);
      if (data != nullptr) XFree(data);
      if (count == 1) return;
      SleepMs(50);
    }
  }

  void SetUp() override {
    ASSERT_NE(display_, nullptr) << "these tests run under scripts/with-xvfb";
    ASSERT_NE(pageWindow_, 0UL) << "the page window did not appear";
    work_ = suiteDir_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(work_);
    writes_ = std::make_unique<FileWrites>(work_);
    ASSERT_TRUE(writes_->Watching());
  }

  void TearDown() override {
    if (program_ > 0) {
      if (window_ != 0) RequestClose(display_, window_);
      if (!WaitExit(program_, 5000)) Stop(program_);
    }
    PressKey(display_, XK_Control_L, false);
    PressButton(display_, 1, false);
    writes_.reset();
  }

  // Starts the program in the test's working folder, with or without recognition data, and
  // waits until it shows its window and answers.
  void StartProgram(bool withTessdata = true) {
    if (withTessdata) fs::create_directory_symlink(tessdataDir, work_ / "tessdata");
    program_ = Spawn({launcher, programExe}, work_, work_ / "stderr.txt");
    const auto box = WaitForWindow(display_, "Scrivlume", 60000);
    ASSERT_TRUE(box.has_value()) << Stderr();
    window_ = box->window;
    ASSERT_TRUE(State().has_value()) << Stderr();
  }

  // The program's window and text box as Windows sees them; nullopt when the helper cannot
  // find them. Answering WM_GETTEXT needs the program's message loop, so this also waits for a
  // capture in progress to end.
  std::optional<WindowState> State() {
    const fs::path file = work_ / "state.txt";
    fs::remove(file);
    const pid_t helper =
        Spawn({launcher, helperExe, "state", "state.txt"}, work_, work_ / "helper.err");
    stateStatus_ = WaitExit(helper, 30000);
    if (stateStatus_ != std::optional<int>(0)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    WindowState state;
    std::string line;
    while (std::getline(in, line) && line != "text") {
      std::istringstream words(line);
      std::string name;
      words >> name;
      for (long value = 0; words >> value;) state.numbers[name].push_back(value);
    }
    std::stringstream rest;
    rest << in.rdbuf();
    state.text = rest.str();
    return state;
  }

  // Why the last State() came back empty: the helper's exit status (1: no program window) and
  // what the program printed.
  std::string StateFailure() const {
    return "state helper exit " + (stateStatus_ ? std::to_string(*stateStatus_) : "(timeout)") +
           "; program stderr: " + Stderr();
  }

  // The screen rectangle of the lens control: {left, top, right, bottom}.
  std::vector<long> LensOnScreen(const WindowState& state) {
    const std::vector<long>& origin = state.numbers.at("origin");
    std::vector<long> lens = state.numbers.at("lens");
    return {lens[0] + origin[0], lens[1] + origin[1], lens[2] + origin[0], lens[3] + origin[1]};
  }

  // Everything the program printed on its standard error stream so far.
  std::string Stderr() const { return ReadText(work_ / "stderr.txt"); }

  // Waits until out.png has been written `count` times in all; false on timeout.
  bool WaitForCaptures(int count, int timeoutMs = 30000) {
    return writes_->WaitFor("out.png", count, timeoutMs);
  }

  // Gives a Wine window the focus through the window manager, as a click would.
  void Activate(Window window) {
    ASSERT_EQ(Shell("xdotool windowactivate --sync " + std::to_string(window)), 0);
  }

  // Gives the page the focus, as a user's first click would, and puts the pointer at (x, y),
  // coming from a little aside so that the page sees it arrive.
  void PointAt(int x, int y) {
    Activate(pageWindow_);
    MovePointer(display_, x - 5, y - 5);
    SleepMs(50);
    MovePointer(display_, x, y);
    SleepMs(100);
  }

  // Left Ctrl and the left button where the pointer is, the button held `holdMs` (a press
  // shorter than one 16 ms tick could fall between two polls).
  void PressChord(int holdMs = 150) {
    PressKey(display_, XK_Control_L, true);
    SleepMs(50);
    PressButton(display_, 1, true);
    SleepMs(holdMs);
    PressButton(display_, 1, false);
    PressKey(display_, XK_Control_L, false);
  }

  // The chord over the page at (x, y).
  void Chord(int x, int y, int holdMs = 150) {
    PointAt(x, y);
    PressChord(holdMs);
  }

  // Gives the page windows the pointer shape `name` (wine_helper cursor); its exit status.
  std::optional<int> SetPageShape(const std::string& name) {
    return WaitExit(Spawn({launcher, helperExe, "cursor", name}, work_, work_ / "cursor.err"),
                    30000);
  }

  // Turns the wheel `notches` times (up when positive) with the pointer over the lens of the
  // program's window, which has the focus: Windows sends the wheel to the focus window.
  void Wheel(int notches) {
    Activate(window_);
    MovePointer(display_, 480, 130);
    SleepMs(100);
    for (int i = 0; i < std::abs(notches); ++i) {
      PressButton(display_, notches > 0 ? 4 : 5, true);
      PressButton(display_, notches > 0 ? 4 : 5, false);
      SleepMs(30);
    }
    SleepMs(100);
  }

  // The width of the dark run through the lens's centre column, in the lens row `row` from its
  // top (a row above the centre, where the pointer drawn at the centre does not reach).
  int DarkRunThroughLensCentre(const std::vector<long>& lens, int row) {
    const int width = static_cast<int>(lens[2] - lens[0]);
    ScreenGrab grab(display_, static_cast<int>(lens[0]), static_cast<int>(lens[1]) + row, width, 1);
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

  static Display* display_;
  static fs::path suiteDir_;
  static pid_t openbox_;
  static pid_t page_;
  static Window pageWindow_;
  fs::path work_;
  std::unique_ptr<FileWrites> writes_;
  pid_t program_ = -1;
  Window window_ = 0;
  std::optional<int> stateStatus_;  // the last state helper's exit status, nullopt: still running
};

Display* WineProgramTest::display_ = nullptr;
fs::path WineProgramTest::suiteDir_;
pid_t WineProgramTest::openbox_ = -1;
pid_t WineProgramTest::page_ = -1;
Window WineProgramTest::pageWindow_ = 0;

TEST_F(WineProgramTest, OpensTopmostAtTheTopLeftWithTheLensAboveTheTextBox) {
  StartProgram();
  const auto state = State();
  ASSERT_TRUE(state.has_value()) << StateFailure();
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
  const auto state = State();
  ASSERT_TRUE(state.has_value()) << StateFailure();
  const std::vector<long> origin = state->numbers.at("origin");
  const std::vector<long> client = state->numbers.at("client");
  // A magenta window over the whole program and beyond, opened after it and given the focus.
  const ChildProcess cover(Spawn({launcher, helperExe, "page", "0", "0", "1300", "800", "ff00ff"},
                                 work_, work_ / "cover.err"));
  const auto coverBox = WaitForWindow(display_, "Scrivlume Wine page ff00ff", 30000);
  ASSERT_TRUE(coverBox.has_value());
  Activate(coverBox->window);
  SleepMs(500);
  ScreenGrab grab(display_, 0, 0, 1300, 800);
  const auto magenta = [](Rgb p) { return p.r > 200 && p.g < 60 && p.b > 200; };
  EXPECT_TRUE(magenta(grab.At(1200, 700))) << "the later window is not showing";
  // The text box (lower half of the client area) must still be the program's.
  int covered = 0;
  for (long y = origin[1] + client[1] / 2 + 10; y < origin[1] + client[1] - 10; y += 20) {
    for (long x = origin[0] + 10; x < origin[0] + client[0] - 10; x += 20) {
      if (magenta(grab.At(static_cast<int>(x), static_cast<int>(y)))) ++covered;
    }
  }
  EXPECT_EQ(covered, 0);
}

TEST_F(WineProgramTest, ChordPutsThePageTextInTheBoxAndWritesBothSnapshots) {
  StartProgram();
  Chord(kBelowTextX, kBelowTextY);
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  const auto state = State();
  ASSERT_TRUE(state.has_value()) << StateFailure();
  EXPECT_EQ(state->text, kPageText);

  const Image out(work_ / "out.png");
  const Image cropped(work_ / "cropped.bmp");
  ASSERT_NE(out.pix, nullptr);
  ASSERT_NE(cropped.pix, nullptr);
  EXPECT_EQ(pixGetWidth(out.pix), 1920);
  EXPECT_EQ(pixGetHeight(out.pix), 1080);
  const std::vector<long> lens = LensOnScreen(*state);
  const int width = static_cast<int>(lens[2] - lens[0]);
  const int height = static_cast<int>(lens[3] - lens[1]);
  ASSERT_EQ(pixGetWidth(cropped.pix), width);
  ASSERT_EQ(pixGetHeight(cropped.pix), height);
  // The page is in the photograph: white paper with the dark text on it.
  int darkOnPage = 0;
  for (int y = kPageY + 10; y < kPageY + 80; ++y) {
    for (int x = kPageX + 10; x < kPageX + 300; ++x) darkOnPage += Dark(out.At(x, y)) ? 1 : 0;
  }
  EXPECT_GT(darkOnPage, 200);
  EXPECT_FALSE(Dark(out.At(kPageX + 600, kPageY + 150)));
  // The cut-out is exactly the lens's part of the photograph.
  const CutOutCheck check = CompareCutOut(cropped, out, static_cast<int>(lens[0]),
                                          static_cast<int>(lens[1]), width, height);
  EXPECT_EQ(check.differing, 0);
  EXPECT_GT(check.dark, 500) << "the lens showed no magnified text";
}

// Pure red: the pointer as the lens draws it under Wine, never the black and white page or any
// blend of the two.
bool Red(Rgb p) { return p.r > 180 && p.g < 80 && p.b < 80; }

// Red pixels in the screen rectangle {left, top, right, bottom}, read from X now.
int RedOnScreen(Display* display, const std::vector<long>& r) {
  const int width = static_cast<int>(r[2] - r[0]);
  const int height = static_cast<int>(r[3] - r[1]);
  ScreenGrab grab(display, static_cast<int>(r[0]), static_cast<int>(r[1]), width, height);
  int red = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) red += Red(grab.At(x, y)) ? 1 : 0;
  }
  return red;
}

// Red pixels in the rectangle of `image` at (left, top).
int RedInImage(const Image& image, int left, int top, int width, int height) {
  int red = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) red += Red(image.At(x, y)) ? 1 : 0;
  }
  return red;
}

TEST_F(WineProgramTest, PointerOnTheTextIsShownInTheLensButNeitherPhotographedNorRead) {
  StartProgram();
  const auto state = State();
  ASSERT_TRUE(state.has_value()) << StateFailure();
  const std::vector<long> lens = LensOnScreen(*state);
  const int width = static_cast<int>(lens[2] - lens[0]);
  const int height = static_cast<int>(lens[3] - lens[1]);
  // The pointer shapes users have over text. Under Wine the lens draws another program's
  // pointer as a pure red 32 x 32 square (64 x 64 at the starting zoom), which shows whether the
  // pointer is in a picture.
  int captures = 0;
  for (const char* shape : {"arrow", "ibeam", "hand"}) {
    SCOPED_TRACE(shape);
    ASSERT_EQ(SetPageShape(shape), std::optional<int>(0));
    PointAt(kOnTextX, kOnTextY);
    SleepMs(200);
    EXPECT_GT(RedOnScreen(display_, lens), 2000) << "the live lens does not show the pointer";
    PressChord();
    ASSERT_TRUE(WaitForCaptures(++captures)) << Stderr();
    const auto after = State();
    ASSERT_TRUE(after.has_value()) << StateFailure();
    EXPECT_EQ(after->text, kPageText);
    const Image out(work_ / "out.png");
    const Image cropped(work_ / "cropped.bmp");
    ASSERT_NE(out.pix, nullptr);
    ASSERT_NE(cropped.pix, nullptr);
    EXPECT_EQ(RedInImage(out, static_cast<int>(lens[0]), static_cast<int>(lens[1]), width, height),
              0);
    EXPECT_EQ(RedInImage(cropped, 0, 0, width, height), 0);
    // Once the photograph is taken, the lens shows the pointer again.
    SleepMs(200);
    EXPECT_GT(RedOnScreen(display_, lens), 2000) << "the pointer did not come back to the lens";
  }
}

TEST_F(WineProgramTest, LensOnRunningTextReadsWholeLinesAndWholeWords) {
  // A page of running text larger than the lens, below the suite's page, in a Wine window (keys
  // and buttons reach the program only over one); it reports where it drew each word, so the text
  // the lens means follows from geometry.
  const fs::path boxes = work_ / "boxes.txt";
  std::vector<std::string> argv = {launcher, helperExe, "page",   "980",     "560",
                                   "900",    "400",     "fefefe", "--boxes", boxes.string()};
  for (const std::string& line : RunningTextLines()) argv.push_back(line);
  const ChildProcess page(Spawn(argv, work_, work_ / "running.err"));
  const auto pageBox = WaitForWindow(display_, "Scrivlume Wine page fefefe", 60000);
  ASSERT_TRUE(pageBox.has_value());
  for (int waited = 0; waited < 30000 && !fs::exists(boxes); waited += 100) SleepMs(100);
  StartProgram();
  const auto state = State();
  ASSERT_TRUE(state.has_value()) << StateFailure();
  const std::vector<long> lens = LensOnScreen(*state);
  const auto lensWidth = static_cast<int32_t>(lens[2] - lens[0]);
  const auto lensHeight = static_cast<int32_t>(lens[3] - lens[1]);
  const std::vector<DrawnLine> lines = ReadWordBoxes(boxes.string(), 980, 560);
  ASSERT_EQ(lines.size(), 7U);

  const bool noCut[4] = {false, false, false, false};
  const LensState zoom;
  int captures = 0;
  for (auto [x, y] : {std::pair{1420, 640}, std::pair{1650, 690}}) {
    const ScreenRect source =
        SourceOffEdges(lines, zoom.zoom, &x, &y, lensWidth, lensHeight, 1920, 1080);
    SCOPED_TRACE("pointer at " + std::to_string(x) + ", " + std::to_string(y));
    Chord(x, y);
    ASSERT_TRUE(WaitForCaptures(++captures)) << Stderr();
    const auto after = State();
    ASSERT_TRUE(after.has_value()) << StateFailure();
    const std::string meant = MeantText(lines, source, noCut);
    EXPECT_LE(CharacterErrorRate(meant, after->text), 0.05)
        << "meant:\n"
        << CollapseWhitespace(meant) << "read:\n"
        << CollapseWhitespace(after->text);
  }
}

// The chord's click also reaches the Wine window under the pointer, which opens a menu
// (TrackPopupMenu) over its text at once: with left Ctrl held before the press, the box holds the
// page as it was when the button went down.
TEST_F(WineProgramTest, PressPhotographLeavesOutTheMenuTheClickOpened) {
  const ChildProcess page(Spawn({launcher, helperExe, "page", "980", "560", "900", "300", "fafafa",
                                 "--menu", "Ridge one alpha", "River two bravo",
                                 "Meadow three charlie", "Forest four delta", "Valley five echo"},
                                work_, work_ / "menu-page.err"));
  const auto pageBox = WaitForWindow(display_, "Scrivlume Wine page fafafa", 60000);
  ASSERT_TRUE(pageBox.has_value());
  StartProgram();
  Activate(pageBox->window);
  MovePointer(display_, 1295, 645);
  SleepMs(50);
  MovePointer(display_, 1300, 650);
  SleepMs(300);
  PressKey(display_, XK_Control_L, true);
  SleepMs(300);
  PressButton(display_, 1, true);
  SleepMs(150);
  PressButton(display_, 1, false);
  PressKey(display_, XK_Control_L, false);
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  const auto state = State();
  ASSERT_TRUE(state.has_value()) << StateFailure();
  // "River" lies wholly left of the lens, "Meadow" reaches into it.
  EXPECT_NE(state->text.find("two bravo\r\nMeadow three charlie"), std::string::npos)
      << state->text;
  for (const char* word : {"Secure", "Keyboard", "Redraw", "Signal", "Quit"}) {
    EXPECT_EQ(state->text.find(word), std::string::npos) << state->text;
  }
  // The menu closes itself after a second.
  SleepMs(1200);
}

TEST_F(WineProgramTest, HeldChordCapturesOnceAndTheNextPressAgain) {
  StartProgram();
  Chord(kBelowTextX, kBelowTextY, /*holdMs=*/1500);
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  ASSERT_TRUE(State().has_value()) << StateFailure();  // the capture has ended
  SleepMs(300);
  EXPECT_EQ(writes_->Count("out.png"), 1);
  Chord(kBelowTextX, kBelowTextY);
  EXPECT_TRUE(WaitForCaptures(2));
  ASSERT_TRUE(State().has_value()) << StateFailure();
  SleepMs(300);
  EXPECT_EQ(writes_->Count("out.png"), 2);
}

// A touchpad tap with left Ctrl held: the press and release come together, between two ticks,
// from Windows' own input queue (SendInput) and from the X server through Wine (XTest).
TEST_F(WineProgramTest, TapWithLeftCtrlCapturesOnce) {
  StartProgram();
  int captures = 0;
  for (const bool sendInput : {true, false}) {
    SCOPED_TRACE(sendInput ? "SendInput" : "XTest");
    PointAt(kBelowTextX, kBelowTextY);
    if (sendInput) {
      ASSERT_EQ(WaitExit(Spawn({launcher, helperExe, "tap"}, work_, work_ / "tap.err"), 30000),
                std::optional<int>(0));
    } else {
      TapChord(display_, XK_Control_L, 1);
    }
    ASSERT_TRUE(WaitForCaptures(++captures)) << Stderr();
    ASSERT_TRUE(State().has_value()) << StateFailure();  // the capture has ended
    SleepMs(300);
    EXPECT_EQ(writes_->Count("out.png"), captures) << "one tap, one capture";
  }
}

TEST_F(WineProgramTest, WheelNotchesOverTheFocusedWindowChangeTheLensZoom) {
  StartProgram();
  const auto state = State();
  ASSERT_TRUE(state.has_value()) << StateFailure();
  const std::vector<long> lens = LensOnScreen(*state);
  // A 40 px black bar down the middle of a window of its own; with the pointer on it, the lens
  // shows it 40 x zoom wide around the lens's centre.
  constexpr int kBarWidth = 40;
  constexpr int kBarX = 1300;
  constexpr int kBarY = 760;
  const ChildProcess bar(Spawn({launcher, helperExe, "page", "1000", "560", "600", "400", "fefefe",
                                "--bar", std::to_string(kBarWidth)},
                               work_, work_ / "bar.err"));
  ASSERT_TRUE(WaitForWindow(display_, "Scrivlume Wine page fefefe", 30000).has_value());
  const int row = static_cast<int>(lens[3] - lens[1]) / 4;
  const auto measured = [&]() {
    MovePointer(display_, kBarX, kBarY);
    SleepMs(300);
    return DarkRunThroughLensCentre(lens, row);
  };
  ASSERT_NEAR(measured(), 2.0 * kBarWidth, 2) << "the bar at the starting zoom";
  // Each notch is a tenth; the cases follow each other from 2.0.
  struct Case {
    int notches;
    double zoom;
  };
  for (const Case& c : {Case{5, 2.5}, Case{-10, 1.5}, Case{3, 1.8}, Case{12, 3.0}}) {
    Wheel(c.notches);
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
    Activate(window_);
    MovePointer(display_, 480, 130);
    SleepMs(100);
    std::vector<std::string> command{launcher, helperExe, "wheel"};
    command.insert(command.end(), c.deltas.begin(), c.deltas.end());
    ASSERT_EQ(WaitExit(Spawn(command, work_, work_ / "wheel.err"), 30000), std::optional<int>(0));
    SleepMs(100);
    EXPECT_NEAR(measured(), c.zoom * kBarWidth, 2) << c.deltas.size() << " deltas to " << c.zoom;
  }
}

TEST_F(WineProgramTest, WithoutRecognitionDataTheBoxSaysSoAfterACapture) {
  StartProgram(/*withTessdata=*/false);
  EXPECT_NE(Stderr().find("Could not initialize tesseract."), std::string::npos) << Stderr();
  Chord(kBelowTextX, kBelowTextY);
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  const auto state = State();
  ASSERT_TRUE(state.has_value()) << StateFailure();
  EXPECT_EQ(state->text.rfind("Could not initialize tesseract.", 0), 0u) << state->text;
}

TEST_F(WineProgramTest, ClosingTheWindowEndsWithExitCodeZero) {
  StartProgram();
  RequestClose(display_, window_);
  EXPECT_EQ(WaitExit(program_, 10000), std::optional<int>(0)) << Stderr();
  program_ = -1;
}

// The rig's second monitor in Windows screen coordinates (scripts/with-two-monitors sets
// SCRIVLUME_MONITORS, primary first) and how far the root window's origin lies left of and above
// the primary's corner; nullopt on a one-monitor display.
struct SecondMonitor {
  long left, top, right, bottom;
  int rootX, rootY;  // root-window pixel = screen pixel + (rootX, rootY)
};

std::optional<SecondMonitor> SecondMonitorOfTheRig() {
  const char* layout = std::getenv("SCRIVLUME_MONITORS");
  int w[2] = {};
  int h[2] = {};
  int x[2] = {};
  int y[2] = {};
  if (layout == nullptr || std::sscanf(layout, "%dx%d%d%d,%dx%d%d%d", &w[0], &h[0], &x[0], &y[0],
                                       &w[1], &h[1], &x[1], &y[1]) != 8) {
    return std::nullopt;
  }
  return SecondMonitor{
      x[1], y[1], x[1] + w[1], y[1] + h[1], -std::min(0, x[1]), -std::min(0, y[1])};
}

// A second monitor left of the primary (negative coordinates). The page on it reads exactly while
// our window stays on the primary; moved onto that monitor, the window photographs that monitor
// and reads what its lens shows there. Under Wine, with the stand-in
// magnifier painting sources at negative coordinates.
TEST_F(WineProgramTest, SecondMonitorLeftOfThePrimaryReadsWhereverTheWindowIs) {
  const std::optional<SecondMonitor> second = SecondMonitorOfTheRig();
  if (!second) GTEST_SKIP() << "runs under scripts/with-two-monitors";
  const long pageLeft = second->left + 150;
  const long pageTop = 720;
  const pid_t page =
      Spawn({launcher, helperExe, "page", std::to_string(pageLeft), std::to_string(pageTop), "700",
             "200", "fffffe", kPageLine1, kPageLine2},
            work_, work_ / "page2.err");
  // Closed however the test ends.
  struct StopOnExit {
    pid_t pid;
    ~StopOnExit() { Stop(pid); }
  } stopPage{page};
  const auto pageBox = WaitForWindow(display_, "Scrivlume Wine page fffffe", 60000);
  ASSERT_TRUE(pageBox.has_value());
  StartProgram();
  auto state = State();
  ASSERT_TRUE(state.has_value()) << StateFailure();
  EXPECT_EQ(state->numbers.at("window")[0], 0) << "opens at the primary's corner";
  const int primaryWidth = static_cast<int>(state->numbers.at("screen")[0]);
  const int primaryHeight = static_cast<int>(state->numbers.at("screen")[1]);

  // The pointer on the page, in root-window pixels, below the text as in the other cases.
  const int pointerX = static_cast<int>(pageLeft + (kBelowTextX - kPageX)) + second->rootX;
  const int pointerY = static_cast<int>(pageTop + (kBelowTextY - kPageY)) + second->rootY;
  int captures = 0;
  const auto chordOnPage = [&] {
    Activate(pageBox->window);
    MovePointer(display_, pointerX - 5, pointerY - 5);
    SleepMs(50);
    MovePointer(display_, pointerX, pointerY);
    SleepMs(300);
    PressChord();
    ASSERT_TRUE(WaitForCaptures(++captures)) << Stderr();
    state = State();
    ASSERT_TRUE(state.has_value()) << StateFailure();
    EXPECT_EQ(state->text, kPageText);
  };
  chordOnPage();
  if (HasFatalFailure()) return;
  {
    const Image out(work_ / "out.png");
    ASSERT_NE(out.pix, nullptr);
    EXPECT_EQ(pixGetWidth(out.pix), primaryWidth);
    EXPECT_EQ(pixGetHeight(out.pix), primaryHeight);
  }

  // Move the window onto the second monitor.
  // NOTE: not by the window manager: under Wine 8 the program's window cannot be moved that way.
  // Openbox moved it (seen at its new place on the X screen), and within 100 ms it was back at
  // (0, 0), in 5 of 7 runs of a window-manager move and in all 3 caption drags; with the tick's
  // keep-on-top SetWindowPos (SWP_NOMOVE) left out it stayed, twice out of twice. Wine then
  // applies its own, older idea of the window's place. On Windows the move loop updates the
  // window's place before the next tick. So the window is moved through Windows, as a
  // window-arranging program would.
  ASSERT_EQ(WaitExit(Spawn({launcher, helperExe, "move", std::to_string(second->left + 60),
                            std::to_string(second->top + 20)},
                           work_, work_ / "move.err"),
                     30000),
            std::optional<int>(0));
  SleepMs(500);
  state = State();
  ASSERT_TRUE(state.has_value()) << StateFailure();
  const std::vector<long> moved = state->numbers.at("window");
  ASSERT_GE(moved[0], second->left) << "the window did not reach the second monitor";
  ASSERT_LE(moved[2], second->right) << "the window did not reach the second monitor";

  chordOnPage();
  if (HasFatalFailure()) return;
  const Image out(work_ / "out.png");
  const Image cropped(work_ / "cropped.bmp");
  ASSERT_NE(out.pix, nullptr);
  ASSERT_NE(cropped.pix, nullptr);
  EXPECT_EQ(pixGetWidth(out.pix), second->right - second->left);
  EXPECT_EQ(pixGetHeight(out.pix), second->bottom - second->top);
  // The cut-out is exactly the lens's part of that photograph, at the lens's place less the
  // monitor's corner, and shows the magnified text.
  const std::vector<long> lens = LensOnScreen(*state);
  const int width = static_cast<int>(lens[2] - lens[0]);
  const int height = static_cast<int>(lens[3] - lens[1]);
  ASSERT_EQ(pixGetWidth(cropped.pix), width);
  ASSERT_EQ(pixGetHeight(cropped.pix), height);
  const CutOutCheck check = CompareCutOut(cropped, out, static_cast<int>(lens[0] - second->left),
                                          static_cast<int>(lens[1] - second->top), width, height);
  EXPECT_EQ(check.differing, 0);
  EXPECT_GT(check.dark, 500) << "the lens showed no magnified text";
}

// The Windows form of a Unix path, as Wine shows it to the program (drive Z: is "/").
std::string WindowsPath(const fs::path& path) {
  std::string text = "Z:" + path.string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

TEST_F(WineProgramTest, SecondStartInTheFolderSaysSoInAMessageBoxNamingTheFolderAndEnds) {
  StartProgram();
  const pid_t second = Spawn({launcher, programExe}, work_, work_ / "second.txt");
  const pid_t helper =
      Spawn({launcher, helperExe, "dialog", "dialog.txt"}, work_, work_ / "dialog.err");
  const std::optional<int> found = WaitExit(helper, 60000);
  if (!found) Stop(helper);
  EXPECT_EQ(found, std::optional<int>(0)) << "no message box captioned Scrivlume";
  const std::string said = ReadText(work_ / "dialog.txt");
  EXPECT_EQ(said, "Scrivlume already runs in the folder " + WindowsPath(work_) +
                      ". Use the Scrivlume window that is open, or start Scrivlume from another "
                      "folder.");
  // Closing the box ends the second program with its own status; the first one runs on.
  const std::optional<int> status = WaitExit(second, 30000);
  if (!status) Stop(second);
  EXPECT_EQ(status, std::optional<int>(6));
  EXPECT_FALSE(WaitExit(program_, 0).has_value());
}

// Folder names outside the ANSI code page used to become the same question marks, and the
// second program refused to start.
TEST_F(WineProgramTest, FoldersNamedOutsideTheCodePageEachRunTheirOwnProgram) {
  const fs::path zoe = work_ / "\xce\x96\xcf\x89\xce\xae";  // Ζωή
  const fs::path ili = work_ / "\xce\x97\xce\xbb\xce\xaf";  // Ηλί
  fs::create_directories(zoe);
  fs::create_directories(ili);
  const ChildProcess first(Spawn({launcher, programExe}, zoe, work_ / "first.txt"));
  ASSERT_TRUE(WaitForWindow(display_, "Scrivlume", 60000).has_value());
  const ChildProcess second(Spawn({launcher, programExe}, ili, work_ / "second.txt"));
  // The second runs on (a refusal showed its box and ended within seconds).
  EXPECT_FALSE(WaitExit(second.pid, 15000).has_value()) << ReadText(work_ / "second.txt");
  EXPECT_FALSE(WaitExit(first.pid, 0).has_value());
}

// A folder the program may not write to (a read-only file system here; under Program Files or a
// folder protected by Controlled Folder Access on Windows) leaves the reason in the box.
TEST_F(WineProgramTest, ReadOnlyWorkingFolderLeavesTheWriteNoticeInTheBox) {
  const fs::path folder = work_ / "read-only";
  fs::create_directories(folder);
  // NOTE: root writes to any folder whatever its mode; a read-only mount stops root as well.
  struct Unmount {
    ~Unmount() {
      if (!path.empty()) Shell("umount '" + path + "'");
    }
    std::string path;
  } unmount;
  if (geteuid() == 0) {
    ASSERT_EQ(Shell("mount -t tmpfs -o ro,size=1m tmpfs '" + folder.string() + "'"), 0);
    unmount.path = folder.string();
  } else {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  program_ = Spawn({launcher, programExe}, folder, work_ / "stderr.txt");
  const auto box = WaitForWindow(display_, "Scrivlume", 60000);
  ASSERT_TRUE(box.has_value()) << Stderr();
  window_ = box->window;
  Chord(kBelowTextX, kBelowTextY);
  const std::string expected = "Could not write out.png in " + WindowsPath(folder) + ": ";
  std::string text;
  for (int waited = 0; waited < 30000 && text.rfind(expected, 0) != 0; waited += 500) {
    const auto state = State();
    if (state) text = state->text;
    SleepMs(500);
  }
  EXPECT_EQ(text.rfind(expected, 0), 0U) << text;
  EXPECT_GT(text.size(), expected.size()) << "the reason is missing";
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  RequestClose(display_, window_);
  EXPECT_EQ(WaitExit(program_, 10000), std::optional<int>(0));
  program_ = -1;
}

// A shortcut or a prompt may start the program in any folder: the data beside the exe (as the
// zip lays it out) is found, and the photographs go to the folder it was started in.
TEST_F(WineProgramTest, StartedFromAnotherFolderItReadsWithTheDataBesideTheExe) {
  const fs::path app = work_ / "app";
  const fs::path run = work_ / "run";
  fs::create_directories(app);
  fs::create_directories(run);
  fs::copy_file(programExe, app / "scrivlume.exe");
  fs::create_directory_symlink(tessdataDir, app / "tessdata");
  program_ = Spawn({launcher, (app / "scrivlume.exe").string()}, run, work_ / "stderr.txt");
  const auto box = WaitForWindow(display_, "Scrivlume", 60000);
  ASSERT_TRUE(box.has_value()) << Stderr();
  window_ = box->window;
  const auto before = State();
  ASSERT_TRUE(before.has_value()) << StateFailure();
  EXPECT_EQ(before->text, "EditWindow");
  Chord(kBelowTextX, kBelowTextY);
  for (int waited = 0; waited < 30000 && !fs::exists(run / "cropped.bmp"); waited += 100) {
    SleepMs(100);
  }
  const auto after = State();
  ASSERT_TRUE(after.has_value()) << StateFailure();
  EXPECT_EQ(after->text, kPageText);
  EXPECT_TRUE(fs::exists(run / "out.png"));
  EXPECT_FALSE(fs::exists(app / "out.png"));
  EXPECT_FALSE(fs::exists(app / "cropped.bmp"));
}

// Explorer shows the exe with our icon, and its properties carry the project's version.
TEST_F(WineProgramTest, TheExeCarriesAnIconAndTheProjectVersion) {
  const pid_t helper = Spawn({launcher, helperExe, "resources", programExe, "resources.txt"}, work_,
                             work_ / "resources.err");
  ASSERT_EQ(WaitExit(helper, 30000), std::optional<int>(0));
  const std::string version = SCRIVLUME_PROJECT_VERSION;
  EXPECT_EQ(ReadText(work_ / "resources.txt"),
            "icons 1\nproduct " + version + "\nfile " + version + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 5 || std::getenv("SCRIVLUME_WINEPREFIX") == nullptr) {
    std::fprintf(stderr,
                 "usage: SCRIVLUME_WINEPREFIX=PREFIX %s LAUNCHER SCRIVLUME_EXE HELPER_EXE "
                 "TESSDATA_DIR\n",
                 argv[0]);
    return 2;
  }
  launcher = argv[1];
  programExe = argv[2];
  helperExe = argv[3];
  tessdataDir = argv[4];
  return RUN_ALL_TESTS();
}
