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
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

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

// Waits up to `timeoutMs` for the child to end; its exit status, or nullopt if it still runs.
std::optional<int> WaitExit(pid_t pid, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 20) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    SleepMs(20);
  }
  return std::nullopt;
}

// Ends a child that is still running.
void Stop(pid_t pid) {
  if (pid <= 0 || WaitExit(pid, 0)) return;
  kill(pid, SIGKILL);
  WaitExit(pid, 5000);
}

// A child process that is ended when the holder goes.
struct ChildProcess {
  explicit ChildProcess(pid_t id) : pid(id) {}
  ~ChildProcess() { Stop(pid); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  pid_t pid;
};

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
    watch_ = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch_, 0);
    inotify_add_watch(watch_, work_.c_str(), IN_CLOSE_WRITE);
  }

  void TearDown() override {
    if (program_ > 0) {
      if (window_ != 0) RequestClose(display_, window_);
      if (!WaitExit(program_, 5000)) Stop(program_);
    }
    PressKey(display_, XK_Control_L, false);
    PressButton(display_, 1, false);
    close(watch_);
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
    if (WaitExit(helper, 30000) != std::optional<int>(0)) return std::nullopt;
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

  // The screen rectangle of the lens control: {left, top, right, bottom}.
  std::vector<long> LensOnScreen(const WindowState& state) {
    const std::vector<long>& origin = state.numbers.at("origin");
    std::vector<long> lens = state.numbers.at("lens");
    return {lens[0] + origin[0], lens[1] + origin[1], lens[2] + origin[0], lens[3] + origin[1]};
  }

  // Everything the program printed on its standard error stream so far.
  std::string Stderr() const {
    std::ifstream file(work_ / "stderr.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // Counts the snapshot files the program finished writing since the last call.
  void CollectWrites() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = read(watch_, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t i = 0; i < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + i);
        if (event->len > 0 && std::strcmp(event->name, "out.png") == 0) ++outWrites_;
        i += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  // Waits until out.png has been written `count` times in all; false on timeout.
  bool WaitForCaptures(int count, int timeoutMs = 30000) {
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
      CollectWrites();
      if (outWrites_ >= count) return true;
      SleepMs(20);
    }
    return false;
  }

  // Gives a Wine window the focus through the window manager, as a click would.
  void Activate(Window window) {
    ASSERT_EQ(Shell("xdotool windowactivate --sync " + std::to_string(window)), 0);
  }

  // Left Ctrl and the left button over the page, the button held `holdMs` (a press shorter than
  // one 16 ms tick could fall between two polls).
  void Chord(int x, int y, int holdMs = 150) {
    Activate(pageWindow_);
    MovePointer(display_, x, y);
    SleepMs(100);
    PressKey(display_, XK_Control_L, true);
    SleepMs(50);
    PressButton(display_, 1, true);
    SleepMs(holdMs);
    PressButton(display_, 1, false);
    PressKey(display_, XK_Control_L, false);
  }

  // Turns the wheel `notches` times (up when positive) over the program's focused window.
  void Wheel(int notches) {
    Activate(window_);
    MovePointer(display_, 480, 400);
    SleepMs(100);
    for (int i = 0; i < std::abs(notches); ++i) {
      PressButton(display_, notches > 0 ? 4 : 5, true);
      PressButton(display_, notches > 0 ? 4 : 5, false);
      SleepMs(30);
    }
    SleepMs(200);
  }

  // The horizontal extent of the dark pixels in the lens's rows above its centre, where the
  // pointer (its tip at the centre) never is.
  int DarkExtentAboveLensCentre(const std::vector<long>& lens) {
    const int width = static_cast<int>(lens[2] - lens[0]);
    const int rows = static_cast<int>(lens[3] - lens[1]) / 2 - 4;
    ScreenGrab grab(display_, static_cast<int>(lens[0]), static_cast<int>(lens[1]), width, rows);
    int left = width;
    int right = -1;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < width; ++x) {
        if (Dark(grab.At(x, y))) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    return right - left + 1;
  }

  static Display* display_;
  static fs::path suiteDir_;
  static pid_t openbox_;
  static pid_t page_;
  static Window pageWindow_;
  fs::path work_;
  int watch_ = -1;
  pid_t program_ = -1;
  Window window_ = 0;
  int outWrites_ = 0;
};

Display* WineProgramTest::display_ = nullptr;
fs::path WineProgramTest::suiteDir_;
pid_t WineProgramTest::openbox_ = -1;
pid_t WineProgramTest::page_ = -1;
Window WineProgramTest::pageWindow_ = 0;

TEST_F(WineProgramTest, OpensTopmostAtTheTopLeftWithTheLensAboveTheTextBox) {
  StartProgram();
  const auto state = State();
  ASSERT_TRUE(state.has_value());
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
  ASSERT_TRUE(state.has_value());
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
  ASSERT_TRUE(state.has_value());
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
  int differing = 0;
  int dark = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb a = cropped.At(x, y);
      const Rgb b = out.At(static_cast<int>(lens[0]) + x, static_cast<int>(lens[1]) + y);
      if (a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
      dark += Dark(a) ? 1 : 0;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(dark, 500) << "the lens showed no magnified text";
}

TEST_F(WineProgramTest, PointerOnTheTextIsNotRead) {
  StartProgram();
  Chord(kOnTextX, kOnTextY);
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  const auto state = State();
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->text, kPageText);
  // In the photograph, the lens around its centre (where the pointer's tip is) must be the page
  // magnified, nothing else: each pixel matches one of the page's pixels it was scaled from.
  const Image out(work_ / "out.png");
  ASSERT_NE(out.pix, nullptr);
  const std::vector<long> lens = LensOnScreen(*state);
  const int centreX = static_cast<int>(lens[0] + lens[2]) / 2;
  const int centreY = static_cast<int>(lens[1] + lens[3]) / 2;
  constexpr int kZoom = 2;
  int foreign = 0;
  for (int dy = 0; dy < 64; ++dy) {
    for (int dx = 0; dx < 48; ++dx) {
      const Rgb p = out.At(centreX + dx, centreY + dy);
      bool matches = false;
      for (int sy = -1; sy <= 1 && !matches; ++sy) {
        for (int sx = -1; sx <= 1 && !matches; ++sx) {
          const Rgb s = out.At(kOnTextX + dx / kZoom + sx, kOnTextY + dy / kZoom + sy);
          matches = std::abs(p.r - s.r) + std::abs(p.g - s.g) + std::abs(p.b - s.b) < 150;
        }
      }
      foreign += matches ? 0 : 1;
    }
  }
  EXPECT_LT(foreign, 20) << "pixels in the lens that are not the page's: the pointer";
}

TEST_F(WineProgramTest, HeldChordCapturesOnceAndTheNextPressAgain) {
  StartProgram();
  Chord(kBelowTextX, kBelowTextY, /*holdMs=*/1500);
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  ASSERT_TRUE(State().has_value());  // the capture has ended
  SleepMs(300);
  CollectWrites();
  EXPECT_EQ(outWrites_, 1);
  Chord(kBelowTextX, kBelowTextY);
  EXPECT_TRUE(WaitForCaptures(2));
  ASSERT_TRUE(State().has_value());
  SleepMs(300);
  CollectWrites();
  EXPECT_EQ(outWrites_, 2);
}

TEST_F(WineProgramTest, WheelNotchesChangeTheLensZoom) {
  StartProgram();
  const auto state = State();
  ASSERT_TRUE(state.has_value());
  const std::vector<long> lens = LensOnScreen(*state);
  MovePointer(display_, kBelowTextX, kBelowTextY);
  SleepMs(300);
  const int atTwo = DarkExtentAboveLensCentre(lens);
  ASSERT_GT(atTwo, 200);
  // Each notch is a tenth; the cases follow each other from 2.0.
  struct Case {
    int notches;
    double zoom;
  };
  for (const Case& c : {Case{5, 2.5}, Case{-10, 1.5}, Case{3, 1.8}}) {
    Wheel(c.notches);
    MovePointer(display_, kBelowTextX, kBelowTextY);
    SleepMs(300);
    EXPECT_NEAR(static_cast<double>(DarkExtentAboveLensCentre(lens)) / atTwo, c.zoom / 2.0, 0.03)
        << c.notches << " notches to " << c.zoom;
  }
}

TEST_F(WineProgramTest, WithoutRecognitionDataTheBoxSaysSoAfterACapture) {
  StartProgram(/*withTessdata=*/false);
  EXPECT_NE(Stderr().find("Could not initialize tesseract."), std::string::npos) << Stderr();
  Chord(kBelowTextX, kBelowTextY);
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  const auto state = State();
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->text.rfind("Could not initialize tesseract.", 0), 0u) << state->text;
}

TEST_F(WineProgramTest, ClosingTheWindowEndsWithExitCodeZero) {
  StartProgram();
  RequestClose(display_, window_);
  EXPECT_EQ(WaitExit(program_, 10000), std::optional<int>(0)) << Stderr();
  program_ = -1;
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
