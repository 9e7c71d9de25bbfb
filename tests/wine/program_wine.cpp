// The Windows program under test under Wine, the desktop the suite keeps for it, and main().
//
// Usage (CTest runs it through scripts/with-xvfb):
//   wine_program_test LAUNCHER SCRIVLUME_EXE HELPER_EXE TESSDATA_DIR
// with SCRIVLUME_WINEPREFIX naming a prefix whose system32 holds the stand-in DLL.
// NOTE: GoogleTest comes before the X headers, whose macros (None, Bool) break it otherwise.
#include <gtest/gtest.h>
// The X headers after it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "tests/e2e/program_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/work_folder.h"
#include "tests/wine/program_wine.h"
#include "tools/xdrive.h"

namespace fs = std::filesystem;

namespace {

WineSetup setup;

// One window manager, one wineserver and one text page for the whole run: starting them takes
// seconds, and no case changes them.
class WineDesktop : public ::testing::Environment {
 public:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    Shell("wineserver -k");
    Shell("wineserver -w");
    folder = MakeTempFolder("scrivlume-wine-");
    openbox = Spawn({"/usr/bin/openbox", "--sm-disable"}, folder, folder / "openbox.err");
    WaitForWindowManager();
    // A persistent server and Wine's own background programs, started once, on this display.
    Shell("wineserver -p");
    const pid_t boot = Spawn({setup.launcher, "wineboot"}, folder, folder / "wineboot.err");
    WaitExit(boot, 60000);
    page = Spawn({setup.launcher, setup.helperExe, "page", std::to_string(kPageX),
                  std::to_string(kPageY), "700", "200", "ffffff", kPageLine1, kPageLine2},
                 folder, folder / "page.err");
    if (auto box = WaitForWindow(display, "Scrivlume Wine page ffffff", 60000)) {
      pageWindow = box->window;
    }
  }

  void TearDown() override {
    Stop(page);
    Shell("wineserver -k");
    Shell("wineserver -w");
    Stop(openbox);
    if (display != nullptr) XCloseDisplay(display);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // Waits until a window manager announces itself on the root window.
  void WaitForWindowManager() {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    for (int waited = 0; waited < 10000; waited += 50) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0;
      unsigned long after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data);
      if (data != nullptr) XFree(data);
      if (count == 1) return;
      SleepMs(50);
    }
  }

  Display* display = nullptr;
  fs::path folder;
  pid_t openbox = -1;
  pid_t page = -1;
  Window pageWindow = 0;
};

WineDesktop* desktop = nullptr;

// Windows' screen coordinates of a root-window pixel, and back.
ScreenPoint ScreenFromRoot(int x, int y) {
  const ScreenPoint corner = PrimaryCornerOnRoot();
  return ScreenPoint{x - corner.x, y - corner.y};
}
ScreenBox RootFromScreen(long left, long top, long right, long bottom) {
  const ScreenPoint corner = PrimaryCornerOnRoot();
  return ScreenBox{static_cast<int>(left) + corner.x, static_cast<int>(top) + corner.y,
                   static_cast<int>(right) + corner.x, static_cast<int>(bottom) + corner.y};
}

}  // namespace

const WineSetup& Wine() { return setup; }

std::vector<long> LensOnScreen(const WindowState& state) {
  const std::vector<long>& origin = state.numbers.at("origin");
  std::vector<long> lens = state.numbers.at("lens");
  return {lens[0] + origin[0], lens[1] + origin[1], lens[2] + origin[0], lens[3] + origin[1]};
}

int Shell(const std::string& command) {
  const std::string full = "WINEPREFIX='" + std::string(std::getenv("SCRIVLUME_WINEPREFIX")) +
                           "' " + command + " >/dev/null 2>&1";
  return std::system(full.c_str());
}

std::unique_ptr<ProgramUnderTest> MakeProgramUnderTest() { return std::make_unique<WineProgram>(); }

WineProgram::WineProgram()
    : pageWindow_(desktop->pageWindow), scratch_(MakeTempFolder("scrivlume-wine-scratch-")) {}

WineProgram::~WineProgram() {
  Stop(ownPage_);
  Display* display = XDisplay();
  if (display != nullptr) {
    PressKey(display, XK_Control_L, false);
    PressButton(display, 1, false);
  }
  std::error_code ignored;
  fs::remove_all(scratch_, ignored);
}

Display* WineProgram::XDisplay() const { return desktop->display; }

// The suite's page where the cases expect it, else a page of the case's own.
bool WineProgram::ShowTextPage(int x, int y) {
  if (desktop->pageWindow == 0) return false;
  if (x == kPageX && y == kPageY && PrimaryCornerOnRoot().x == 0) return true;
  Stop(ownPage_);
  const ScreenPoint at = ScreenFromRoot(x, y);
  ownPage_ = Helper({"page", std::to_string(at.x), std::to_string(at.y), "700", "200", "fffffe",
                     kPageLine1, kPageLine2});
  const auto box = WaitForWindow(XDisplay(), "Scrivlume Wine page fffffe", 60000);
  if (!box) return false;
  pageWindow_ = box->window;
  return true;
}

// A Wine window (keys and buttons reach the program only over one).
std::vector<DrawnLine> WineProgram::ShowRunningTextPage(const ScreenBox& place,
                                                        const fs::path& boxesFile) {
  Stop(ownPage_);
  fs::remove(boxesFile);
  const ScreenPoint at = ScreenFromRoot(place.left, place.top);
  std::vector<std::string> arguments = {"page",
                                        std::to_string(at.x),
                                        std::to_string(at.y),
                                        std::to_string(place.Width()),
                                        std::to_string(place.Height()),
                                        "fefefe",
                                        "--boxes",
                                        boxesFile.string()};
  for (const std::string& line : RunningTextLines()) arguments.push_back(line);
  ownPage_ = Helper(arguments);
  const auto box = WaitForWindow(XDisplay(), "Scrivlume Wine page fefefe", 60000);
  if (!box) return {};
  pageWindow_ = box->window;
  for (int waited = 0; waited < 30000 && !fs::exists(boxesFile); waited += 100) SleepMs(100);
  return ReadWordBoxes(boxesFile.string(), place.left, place.top);
}

bool WineProgram::LinkRecognitionData(const fs::path& folder) const {
  std::error_code failed;
  fs::create_directory_symlink(setup.tessdataDir, folder / "tessdata", failed);
  return !failed;
}

bool WineProgram::Start(const fs::path& folder, const fs::path& errorFile) {
  return StartExe(setup.programExe, folder, errorFile);
}

bool WineProgram::StartExe(const std::string& exe, const fs::path& folder,
                           const fs::path& errorFile) {
  program_ = Spawn({setup.launcher, exe}, folder, errorFile);
  const auto box = WaitForWindow(XDisplay(), "Scrivlume", 60000);
  if (!box) return false;
  window_ = box->window;
  return State().has_value();
}

pid_t WineProgram::StartAnother(const fs::path& folder, const fs::path& errorFile) const {
  return Spawn({setup.launcher, setup.programExe}, folder, errorFile);
}

pid_t WineProgram::Helper(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv = {setup.launcher, setup.helperExe};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return Spawn(argv, scratch_, scratch_ / (arguments.front() + ".err"));
}

std::optional<WindowState> WineProgram::State() {
  const fs::path file = scratch_ / "state.txt";
  fs::remove(file);
  stateStatus_ = WaitExit(Helper({"state", "state.txt"}), 30000);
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

std::string WineProgram::StateFailure(const std::string& programStderr) const {
  return "state helper exit " + (stateStatus_ ? std::to_string(*stateStatus_) : "(timeout)") +
         "; program stderr: " + programStderr;
}

std::optional<ScreenBox> WineProgram::WindowRect() {
  const std::optional<WindowState> state = State();
  if (!state) return std::nullopt;
  const std::vector<long>& w = state->numbers.at("window");
  return RootFromScreen(w[0], w[1], w[2], w[3]);
}

std::optional<ScreenBox> WineProgram::ClientArea() {
  const std::optional<WindowState> state = State();
  if (!state) return std::nullopt;
  const std::vector<long>& origin = state->numbers.at("origin");
  const std::vector<long>& client = state->numbers.at("client");
  return RootFromScreen(origin[0], origin[1], origin[0] + client[0], origin[1] + client[1]);
}

std::optional<ScreenBox> WineProgram::Lens() {
  const std::optional<WindowState> state = State();
  if (!state) return std::nullopt;
  const std::vector<long> lens = LensOnScreen(*state);
  return RootFromScreen(lens[0], lens[1], lens[2], lens[3]);
}

// Wine's edit box ignores Ctrl+A, so the text cannot be copied out like a user would: it is read
// with WM_GETTEXT.
std::optional<std::string> WineProgram::BoxText() {
  const std::optional<WindowState> state = State();
  if (!state) return std::nullopt;
  return state->text;
}

void WineProgram::WaitUntilIdle() {
  State();
  SleepMs(300);
}

bool WineProgram::Activate(Window window) {
  return Shell("xdotool windowactivate --sync " + std::to_string(window)) == 0;
}

// The page gets the focus, as a user's first click would, and the pointer comes from a little
// aside so that the page sees it arrive.
void WineProgram::PointAt(int x, int y) {
  EXPECT_TRUE(Activate(pageWindow_));
  MovePointer(XDisplay(), x - 5, y - 5);
  SleepMs(50);
  MovePointer(XDisplay(), x, y);
  SleepMs(100);
}

// A press shorter than one 16 ms tick could fall between two polls.
void WineProgram::HoldChord(int holdMs) {
  PressKey(XDisplay(), XK_Control_L, true);
  SleepMs(50);
  PressButton(XDisplay(), 1, true);
  SleepMs(holdMs);
  PressButton(XDisplay(), 1, false);
  PressKey(XDisplay(), XK_Control_L, false);
}

// Over the lens of the program's window, which has the focus: Windows sends the wheel to the
// focus window.
void WineProgram::Wheel(int notches) {
  EXPECT_TRUE(Activate(window_));
  MovePointer(XDisplay(), 480, 130);
  SleepMs(100);
  for (int i = 0; i < std::abs(notches); ++i) {
    PressButton(XDisplay(), notches > 0 ? 4 : 5, true);
    PressButton(XDisplay(), notches > 0 ? 4 : 5, false);
    SleepMs(30);
  }
  SleepMs(100);
}

// NOTE: not by the window manager: under Wine 8 the program's window cannot be moved that way.
// Openbox moved it (seen at its new place on the X screen), and within 100 ms it was back at
// (0, 0), in 5 of 7 runs of a window-manager move and in all 3 caption drags; with the tick's
// keep-on-top SetWindowPos (SWP_NOMOVE) left out it stayed, twice out of twice. Wine then
// applies its own, older idea of the window's place. On Windows the move loop updates the
// window's place before the next tick. So the window is moved through Windows, as a
// window-arranging program would.
bool WineProgram::MoveWindow(int x, int y) {
  const ScreenPoint to = ScreenFromRoot(x, y);
  if (WaitExit(Helper({"move", std::to_string(to.x), std::to_string(to.y)}), 30000) !=
      std::optional<int>(0)) {
    return false;
  }
  for (int waited = 0; waited < 10000; waited += 100) {
    const std::optional<ScreenBox> now = WindowRect();
    if (now && now->left == x && now->top == y) return true;
    SleepMs(100);
  }
  return false;
}

void WineProgram::RequestClose() {
  if (window_ != 0) ::RequestClose(XDisplay(), window_);
}

// The refusal is a message box captioned Scrivlume: the helper finds it with FindWindow, reads it
// and presses OK.
SecondStart WineProgram::AnswerSecondStart(pid_t second, const fs::path& /*errorFile*/) {
  SecondStart answer;
  const pid_t helper = Helper({"dialog", "dialog.txt", "how.txt"});
  const std::optional<int> found = WaitExit(helper, 60000);
  if (!found) Stop(helper);
  answer.shown = found == std::optional<int>(0);
  if (!answer.shown) return answer;
  answer.words = ReadText(scratch_ / "dialog.txt");
  answer.standing = ReadText(scratch_ / "how.txt");
  answer.status = WaitExit(second, 30000);
  return answer;
}

std::string WineProgram::ReadStream(const fs::path& file) const {
  std::string text = ReadText(file);
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  return text;
}

// Wine shows the Unix file system to the program as drive Z:.
std::string WineProgram::ShownPath(const fs::path& folder) const {
  std::string text = "Z:" + folder.string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

fs::path WineProgram::ProgramFolder() const { return fs::path(setup.programExe).parent_path(); }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 5 || std::getenv("SCRIVLUME_WINEPREFIX") == nullptr) {
    std::fprintf(stderr,
                 "usage: SCRIVLUME_WINEPREFIX=PREFIX %s LAUNCHER SCRIVLUME_EXE HELPER_EXE "
                 "TESSDATA_DIR\n",
                 argv[0]);
    return 2;
  }
  setup = WineSetup{argv[1], argv[2], argv[3], argv[4]};
  desktop = new WineDesktop;
  // GoogleTest owns the environment from here on.
  ::testing::AddGlobalTestEnvironment(desktop);
  return RUN_ALL_TESTS();
}
