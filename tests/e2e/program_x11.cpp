// The native program under test on X: the Linux build, the sample page, XTest and the clipboard.
#include "tests/e2e/program_x11.h"

#include <X11/keysym.h>
#include <signal.h>

#include <cstdlib>

#include "tests/support/child_process.h"
#include "tests/support/work_folder.h"

namespace fs = std::filesystem;

void ClickAndLetGoOfCtrl(Display* display, std::optional<std::pair<int, int>> releaseAt) {
  PressButton(display, 1, true);
  SleepMs(120);
  if (releaseAt) MovePointer(display, releaseAt->first, releaseAt->second);
  SleepMs(releaseAt ? 60 : 0);
  PressButton(display, 1, false);
  SleepMs(60);
  PressKey(display, XK_Control_L, false);
}

std::unique_ptr<ProgramUnderTest> MakeProgramUnderTest() { return std::make_unique<X11Program>(); }

X11Program::X11Program() : display_(XOpenDisplay(nullptr)) {}

X11Program::~X11Program() {
  ClosePage();
  if (display_ == nullptr) return;
  for (unsigned long key : {XK_Control_L, XK_Control_R}) PressKey(display_, key, false);
  PressButton(display_, 1, false);
  XCloseDisplay(display_);
}

bool X11Program::ShowPage(const std::vector<std::string>& argv) {
  ClosePage();
  page_ = Spawn(argv, fs::temp_directory_path(), "/dev/null");
  const auto page = WaitForWindow(display_, "Scrivlume sample page", 10000);
  if (!page) return false;
  // NOTE: a mapped window is not yet a drawn one: under the sanitizers on a busy machine the
  // page was seen blank for over a second after mapping, and a chord then photographed no page.
  return WaitUntilDrawn(display_, *page, 30000);
}

bool X11Program::ShowTextPage(int x, int y) {
  return ShowPage({kSamplePage, std::to_string(x), std::to_string(y), "800", "400",
                   "The quick brown fox\\njumps over 42 dogs", "24"});
}

bool X11Program::ShowTextPageWithPointer(const char* shape) {
  std::vector<std::string> argv = {kSamplePage,
                                   std::to_string(kPageX),
                                   std::to_string(kPageY),
                                   "800",
                                   "400",
                                   "The quick brown fox\\njumps over 42 dogs",
                                   "24"};
  if (shape != nullptr) argv.emplace_back(shape);
  return ShowPage(argv);
}

std::vector<DrawnLine> X11Program::ShowRunningTextPage(const ScreenBox& place,
                                                       const fs::path& boxesFile) {
  ClosePage();
  fs::remove(boxesFile);
  page_ = Spawn({kSamplePage, std::to_string(place.left), std::to_string(place.top),
                 std::to_string(place.Width()), std::to_string(place.Height()), kRunningTextPage,
                 "16", "left_ptr", "--boxes=" + boxesFile.string()},
                fs::temp_directory_path(), "/dev/null");
  const auto pageBox = WaitForWindowOf(display_, "Scrivlume sample page", page_, 10000);
  if (!pageBox || !WaitUntilDrawn(display_, *pageBox, 30000)) return {};
  const WindowBox placed = WindowGeometry(display_, pageBox->window);
  // The page writes its boxes as it draws; under the sanitizers that can come after the drawing
  // is seen on the screen.
  std::vector<DrawnLine> lines;
  for (int waited = 0; waited <= 30000 && lines.size() < 7; waited += 100) {
    lines = ReadWordBoxes(boxesFile.string(), placed.x, placed.y);
    if (lines.size() < 7) SleepMs(100);
  }
  return lines;
}

void X11Program::ClosePage() {
  if (page_ <= 0) return;
  kill(page_, SIGTERM);
  if (!WaitExit(page_, 2000)) Stop(page_);
  page_ = -1;
}

bool X11Program::LinkRecognitionData(const fs::path& folder) const {
  return LinkEnglishData(folder);
}

bool X11Program::Start(const fs::path& folder, const fs::path& errorFile) {
  program_ = Spawn({kProgram}, folder, errorFile);
  const auto box = WaitForWindow(display_, "Scrivlume", 30000);
  if (!box) return false;
  window_ = *box;
  SleepMs(200);
  return true;
}

pid_t X11Program::StartAnother(const fs::path& folder, const fs::path& errorFile) const {
  return Spawn({kProgram}, folder, errorFile);
}

WindowBox X11Program::ProgramWindow() {
  window_ = WindowGeometry(display_, window_.window);
  return window_;
}

// The window manager's frame when there is one (the root window's child that holds the
// program's window), else the program's X window itself.
std::optional<ScreenBox> X11Program::WindowRect() {
  const VanishedWindowsIgnored gone(display_);
  Window current = window_.window;
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, current, &root, &parent, &children, &count) == 0) return std::nullopt;
    if (children != nullptr) XFree(children);
    if (parent == root) break;
    current = parent;
  }
  const WindowBox w = WindowGeometry(display_, current);
  return ScreenBox{w.x, w.y, w.x + w.width, w.y + w.height};
}

std::optional<ScreenBox> X11Program::ClientArea() {
  const WindowBox w = ProgramWindow();
  return ScreenBox{w.x, w.y, w.x + w.width, w.y + w.height};
}

// The lens is the upper half of the client area, rounded down.
std::optional<ScreenBox> X11Program::Lens() {
  const WindowBox w = ProgramWindow();
  return ScreenBox{w.x, w.y, w.x + w.width, w.y + w.height / 2};
}

// Copies the box out as a user would: a click in it, Ctrl+A, Ctrl+C.
std::optional<std::string> X11Program::BoxText() {
  SelectAllAndCopy(display_, window_.x + window_.width / 2, window_.y + window_.height * 3 / 4);
  return ReadClipboard(display_, 2000);
}

// Copying from the text box needs the program's event loop, so a capture still running holds it
// up.
void X11Program::WaitUntilIdle() {
  SelectAllAndCopy(display_, window_.x + window_.width / 2, window_.y + window_.height * 3 / 4);
  ReadClipboard(display_, 30000);
  SleepMs(100);
}

void X11Program::PointAt(int x, int y) { MovePointer(display_, x, y); }

void X11Program::PressChord() { ClickChord(display_); }

void X11Program::HoldChord(int holdMs) {
  PressKey(display_, XK_Control_L, true);
  SleepMs(60);
  PressButton(display_, 1, true);
  SleepMs(holdMs);
  PressButton(display_, 1, false);
  SleepMs(60);
  PressKey(display_, XK_Control_L, false);
}

// Over the text box, where the window takes the wheel whichever window has the focus.
void X11Program::Wheel(int notches) {
  MovePointer(display_, window_.x + window_.width / 2, window_.y + 400);
  for (int i = 0; i < std::abs(notches); ++i) {
    PressButton(display_, notches > 0 ? 4 : 5, true);
    PressButton(display_, notches > 0 ? 4 : 5, false);
  }
}

// By its title bar, just above the client area, dragged in steps as a hand does; the window
// manager moves it.
bool X11Program::MoveWindow(int x, int y) {
  const WindowBox before = ProgramWindow();
  const int grabX = before.x + 300;
  const int grabY = before.y - 8;
  MovePointer(display_, grabX, grabY);
  SleepMs(100);
  PressButton(display_, 1, true);
  const int targetX = x + 300;
  const int targetY = y;
  for (int step = 1; step <= 20; ++step) {
    MovePointer(display_, grabX + (targetX - grabX) * step / 20,
                grabY + (targetY - grabY) * step / 20);
    SleepMs(20);
  }
  PressButton(display_, 1, false);
  // The window manager has let go of the window once its place stays the same.
  WindowBox previous = before;
  for (int waited = 0; waited < 10000; waited += 100) {
    SleepMs(100);
    const WindowBox now = ProgramWindow();
    if (now.x != before.x && now.x == previous.x && now.y == previous.y) return true;
    previous = now;
  }
  return false;
}

void X11Program::RequestClose() {
  if (window_.window != 0) ::RequestClose(display_, window_.window);
}

// The refusal is a GTK dialog of the second program's, found by its process and closed as its
// close button would.
SecondStart X11Program::AnswerSecondStart(pid_t second, const fs::path& /*errorFile*/) {
  SecondStart answer;
  const auto dialog = WaitForWindowOf(display_, "Scrivlume", second, 30000);
  answer.shown = dialog.has_value();
  if (!dialog) return answer;
  answer.waitedForTheUser = !WaitExit(second, 500).has_value();
  ::RequestClose(display_, dialog->window);
  answer.status = WaitExit(second, 10000);
  return answer;
}

std::string X11Program::ReadStream(const fs::path& file) const { return ReadText(file); }

std::string X11Program::ShownPath(const fs::path& folder) const { return folder.string(); }

fs::path X11Program::ProgramFolder() const { return fs::path(kProgram).parent_path(); }
