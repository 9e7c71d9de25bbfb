// End-to-end cases that only the native program on X can take, against the same program under
// test as the shared cases (program_test.cpp). Each says why it cannot run under Wine:
//   - the pointer's shapes are the X cursor font's, shown by the sample page, and the lens draws
//     the X cursor's own image (under Wine the stand-in draws another program's pointer as a red
//     square: program_wine_test.cpp has that case);
//   - the styled panels, the scrolling menu page and the zoom's text are drawn by the GTK sample
//     page (the Wine page draws black 16 px text on one colour), and so is
//     the menu page of program_x11_press_test.cpp;
//   - the window moved and resized by the X server: under Wine 8 a window moved from X goes back
//     to where Wine thinks it is;
//   - `scrivlume --capture`, the lost X display, FIFOs, the Wayland session notice and the 8K
//     screen are the Linux program's own.
// NOTE: the fixture brings GoogleTest, which must come before the X headers.
#include "tests/e2e/program_fixture.h"
// The X headers after it.
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/program_x11.h"
#include "tests/pipeline/styled_pages.h"
#include "tests/support/image_file.h"
#include "tests/support/work_folder.h"
#include "tools/xdrive.h"

namespace {

namespace fs = std::filesystem;

// The text page's two lines as the sample page takes them, and the pointer on them.
constexpr const char* kPageArg = "The quick brown fox\\njumps over 42 dogs";
constexpr int kPointerX = kPageX + 150;
constexpr int kPointerY = kPageY + 50;

// A styled page: a panel in the middle of a 720 x 340 window painted as the desktop, and a
// pointer on its text that centres the lens on the panel, so the lens shows desktop on every side
// of a panel of up to 480 x 135 and nothing else.
constexpr int kStyledX = 1000;
constexpr int kStyledY = 400;
constexpr int kStyledWidth = 720;
constexpr int kStyledHeight = 340;
constexpr int kStyledPointerX = kStyledX + kStyledWidth / 2;
constexpr int kStyledPointerY = kStyledY + kStyledHeight / 2 + 5;
// Table cells stand this many pixels apart, as on the pipeline's drawn pages.
constexpr int kStyledColumn = 112;

// The style of that name from the styled pages the pipeline's accuracy tests draw.
const TextStyle& StyleNamed(const std::string& name) {
  for (const TextStyle& style : TextStyles()) {
    if (name == style.name) return style;
  }
  ADD_FAILURE() << "no text style " << name;
  return TextStyles().front();
}

// The style's rows as the sample page takes them: cells separated by tabs, lines by "\\n".
std::string PageText(const TextStyle& style) {
  std::string text;
  for (std::size_t row = 0; row < style.rows.size(); ++row) {
    if (row > 0) text += "\\n";
    for (std::size_t cell = 0; cell < style.rows[row].size(); ++cell) {
      if (cell > 0) text += '\t';
      text += style.rows[row][cell];
    }
  }
  return text;
}

// The text with each escaped "\\n" turned into a line break.
std::string WithLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// 0xRRGGBB as six hex digits.
std::string Hex(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFFu);
  return text;
}

// Points the lens at the sample text, presses the chord, and returns cropped.bmp's size once
// the program has written it.
std::optional<std::pair<int, int>> CaptureAndMeasureCrop(ProgramUnderTest& program,
                                                         FileWrites& writes, const fs::path& work) {
  const int before = writes.Count("cropped.bmp");
  program.PointAt(kPointerX, kPointerY);
  SleepMs(100);
  program.PressChord();
  writes.WaitFor("cropped.bmp", before + 1, 15000, 50);
  return ImageFileSize(work / "cropped.bmp");
}

// Captures until cropped.bmp is `expected` in size, at most five times, and returns its last
// size: the program lays its children out when GTK next gives them their sizes after the
// window moved or was resized, which on a loaded machine may come after a capture asked for
// at once.
std::optional<std::pair<int, int>> CropOnceTheWindowSettles(ProgramUnderTest& program,
                                                            FileWrites& writes,
                                                            const fs::path& work,
                                                            std::pair<int, int> expected) {
  std::optional<std::pair<int, int>> crop;
  for (int attempt = 1; attempt <= 5 && crop != expected; ++attempt) {
    program.WaitUntilIdle();
    crop = CaptureAndMeasureCrop(program, writes, work);
  }
  return crop;
}

// Width of the dark pixels' horizontal extent in the lens's top rows.
int DarkExtentInLens(Display* display, const ScreenBox& lens, int rows) {
  const ScreenGrab grab(display, ScreenBox{lens.left, lens.top, lens.right, lens.top + rows});
  int left = lens.Width();
  int right = -1;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < lens.Width(); ++col) {
      if (Dark(grab.At(col, row))) {
        left = std::min(left, col);
        right = std::max(right, col);
      }
    }
  }
  return right - left + 1;
}

// Waits until the text box's first line, in the window's left strip, lies below `top` rows
// from the window's top and none of it above: the box starts there. False after 10 s.
bool WaitForBoxTop(Display* display, const WindowBox& window, int top) {
  for (int waited = 0; waited < 10000; waited += 50) {
    const ScreenGrab grab(
        display, ScreenBox{window.x, window.y + top - 30, window.x + 200, window.y + top + 40});
    int above = 0;
    int below = 0;
    for (int y = 0; y < 70; ++y) {
      for (int x = 0; x < 200; ++x) (y < 30 ? above : below) += Dark(grab.At(x, y)) ? 1 : 0;
    }
    if (above == 0 && below > 0) return true;
    SleepMs(50);
  }
  return false;
}

// The pointer sits on the middle of the text, in the middle of the lens, in one shape after the
// other. The photograph must be the same whatever the shape (no pointer pixels in it) and read
// exactly; the live lens in between must still show the pointer.
TEST_F(ProgramTest, PointerOnTheTextIsLeftOutOfThePhotographButShownInTheLiveLens) {
  StartProgram();
  const char* const shapes[] = {nullptr /* the X server's default cross */, "left_ptr", "xterm",
                                "hand2"};
  // Left of and above these lens pixels the lens sees past the page, onto the program's own text
  // box, whose selection the text copying changes: only the page is compared.
  constexpr int kPageLeft = 2 * (kPageX - (kPointerX - 240)) + 10;
  constexpr int kPageTop = 2 * (kPageY - (kPointerY - 135 / 2)) + 10;
  X11Program& x11 = Native(program());
  std::vector<uint32_t> firstPhotograph;
  int captures = 0;
  for (const char* shape : shapes) {
    const std::string name = shape != nullptr ? shape : "default cross";
    ASSERT_TRUE(x11.ShowTextPageWithPointer(shape)) << name;
    MovePointer(display(), kPointerX, kPointerY);
    WaitForSteadyLens();
    program().PressChord();
    ASSERT_TRUE(WaitForCaptures(++captures)) << name << Stderr();
    program().WaitUntilIdle();
    EXPECT_EQ(WaitForText(""), "The quick brown fox\r\njumps over 42 dogs\r\n") << name;

    const auto [photograph, width] = ImageFilePixels(work_ / "cropped.bmp");
    ASSERT_EQ(width, 960) << name;
    ASSERT_EQ(photograph.size(), std::size_t{960} * 270) << name;
    if (firstPhotograph.empty()) {
      firstPhotograph = photograph;
    } else {
      int differing = 0;
      for (int y = kPageTop; y < 270; ++y) {
        for (int x = kPageLeft; x < 960; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * 960 + x;
          differing += photograph[i] != firstPhotograph[i];
        }
      }
      EXPECT_EQ(differing, 0) << name << ": the photograph holds pointer pixels";
    }

    // Copying the text moved the pointer: back onto the text, and the lens catches up.
    MovePointer(display(), kPointerX, kPointerY);
    WaitForSteadyLens();
    const WindowBox window = x11.ProgramWindow();
    XImage* live = XGetImage(display(), DefaultRootWindow(display()), window.x, window.y, 960, 270,
                             AllPlanes, ZPixmap);
    ASSERT_NE(live, nullptr);
    int pointerPixels = 0;
    int changedElsewhere = 0;
    for (int y = kPageTop; y < 270; ++y) {
      for (int x = kPageLeft; x < 960; ++x) {
        const uint32_t pixel = static_cast<uint32_t>(XGetPixel(live, x, y)) & 0xFFFFFF;
        if (pixel == photograph[static_cast<std::size_t>(y) * 960 + x]) continue;
        // The magnified pointer sits around the lens's centre (480, 135).
        if (x >= 380 && x < 600 && y >= 35 && y < 235) {
          ++pointerPixels;
        } else {
          ++changedElsewhere;
        }
      }
    }
    XDestroyImage(live);
    EXPECT_GT(pointerPixels, 50) << name << ": the live lens lost the pointer";
    EXPECT_EQ(changedElsewhere, 0) << name;
  }
}

struct StyledCase {
  const char* style;  // one of the pipeline's styled pages: its colours, font size and text
  uint32_t desktop;   // 0xRRGGBB around the panel
  const char* title;  // the dialog's title strip, or null for a plain panel
  const char* text;   // lines separated by "\\n" in place of the style's, or null
  int panelWidth;
  int panelHeight;
  double tolerance;  // the character error rate allowed
};

// Everyday UI text on panels that the desktop surrounds, shown by a real window and read through
// the real program with the pointer on the text: white text on a dark-blue dialog on a dark
// desktop (a large one, and a small one that leaves mostly desktop in the lens, which the engine
// alone read as an empty box), a table of figures on pale yellow on a mid-gray desktop, and
// link-blue text on light gray on a dark desktop. Each reads its text with at most a character or
// two wrong, and never comes back empty.
TEST_F(ProgramTest, StyledPanelsOnDesktopsReadTheirText) {
  const StyledCase cases[] = {
      {"DarkDialog", 0x202020, "Unsaved changes", nullptr, 400, 100, 0.02},
      {"DarkDialog", 0x202020, "Confirm", "Delete this file?\\nThis cannot be undone.", 240, 80,
       0.02},
      {"TintedTable", 0x808080, nullptr, nullptr, 400, 100, 0.02},
      {"LinkText", 0x202020, nullptr, nullptr, 400, 100, 0.02},
  };
  StartProgram();
  std::string previous = WaitForText("");
  int captures = 0;
  for (const StyledCase& c : cases) {
    const TextStyle& style = StyleNamed(c.style);
    const std::string name = std::string(c.style) + " " + std::to_string(c.panelWidth) + "x" +
                             std::to_string(c.panelHeight) + " on " + Hex(c.desktop);
    const std::string pageText = c.text != nullptr ? c.text : PageText(style);
    std::vector<std::string> argv = {kSamplePage,
                                     std::to_string(kStyledX),
                                     std::to_string(kStyledY),
                                     std::to_string(kStyledWidth),
                                     std::to_string(kStyledHeight),
                                     pageText,
                                     std::to_string(static_cast<int>(style.size)),
                                     "--ground=" + Hex(c.desktop),
                                     "--panel=" + Hex(style.panel) + "," +
                                         std::to_string((kStyledWidth - c.panelWidth) / 2) + "," +
                                         std::to_string((kStyledHeight - c.panelHeight) / 2),
                                     "--ink=" + Hex(style.text),
                                     "--column=" + std::to_string(kStyledColumn)};
    if (c.title != nullptr) argv.push_back(std::string("--title=") + c.title);
    ASSERT_TRUE(Native(program()).ShowPage(argv)) << name;
    MovePointer(display(), kStyledPointerX, kStyledPointerY);
    WaitForSteadyLens();
    program().PressChord();
    ASSERT_TRUE(WaitForCaptures(++captures)) << name << Stderr();
    program().WaitUntilIdle();
    const std::string read = WaitForText(previous);
    EXPECT_FALSE(read.empty()) << name << ": the box came back empty";
    EXPECT_NE(read, previous) << name << ": the box still shows the previous case's text";
    previous = read;
    const std::string body = WithLineBreaks(c.text != nullptr ? c.text : ExpectedText(style));
    const std::string expected =
        (c.title != nullptr ? std::string(c.title) + "\n" : std::string()) + body;
    const double rate = CharacterErrorRate(expected, read);
    std::printf("%s: CER %.1f %%, read:\n%s\n", name.c_str(), 100 * rate,
                CollapseWhitespace(read).c_str());
    EXPECT_LE(rate, c.tolerance) << name << "\nexpected:\n" << expected << "read:\n" << read;
  }
}

// On an 8K screen (7680 x 4320 x 4 bytes, more than a 64 MiB frame buffer holds) the photograph is
// the whole screen, and text at its bottom edge is read. Runs on an 8K display alone.
TEST_F(ProgramTest, EightKScreenIsPhotographedWholeAndReadAtItsBottomEdge) {
  if (DisplayWidth(display(), DefaultScreen(display())) != 7680) {
    GTEST_SKIP() << "runs on a 7680 x 4320 display (program_8k_test)";
  }
  ASSERT_TRUE(
      Native(program()).ShowPage({kSamplePage, "5000", "4020", "800", "300", kPageArg, "24"}));
  StartProgram();
  MovePointer(display(), 5150, 4315);
  WaitForSteadyLens();
  // NOTE: a photograph of the whole 8K screen is kept as soon as left Ctrl goes down, and on a
  // loaded machine it can take longer than ClickChord's 60 ms before the press; a chord whose
  // press and release both fall into that photograph, with Ctrl let go before it ends, cannot be
  // told from a click after Ctrl, and is not taken. A user's chord leaves Ctrl down longer first.
  PressKey(display(), XK_Control_L, true);
  SleepMs(300);
  ClickAndLetGoOfCtrl(display());
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  EXPECT_EQ(ImageFileSize(work_ / "out.png"), std::make_pair(7680, 4320));
  const std::string text = WaitForText("EditWindow");
  EXPECT_NE(text.find("The quick brown fox"), std::string::npos) << text;
  EXPECT_NE(text.find("jumps over 42 dogs"), std::string::npos) << text;
}

TEST_F(ProgramTest, WheelNotchOverTheWindowZoomsTheLens) {
  // One line of text just above the pointer, so the magnified pointer stays below the rows
  // measured.
  ASSERT_TRUE(Native(program()).ShowPage(
      {kSamplePage, "1000", "300", "800", "400", "Zoom me please", "32"}));
  StartProgram();
  const int pointerY = 300 + 20 + 40 + 30;
  MovePointer(display(), 1150, pointerY);
  WaitForSteadyLens();
  const int before = DarkExtentInLens(display(), LensBox(), 95);
  MovePointer(display(), 480, 400);
  PressButton(display(), 4, true);
  PressButton(display(), 4, false);
  SleepMs(100);
  MovePointer(display(), 1150, pointerY);
  WaitForSteadyLens();
  const int after = DarkExtentInLens(display(), LensBox(), 95);
  ASSERT_GT(before, 100);
  EXPECT_NEAR(static_cast<double>(after) / before, 2.1 / 2.0, 0.02);
}

// `scrivlume --capture` asks the running program to capture as the chord would, and ends with 0
// only once the capture is done; with no program running, or when another user asks, it ends
// non-zero with one line of reason, and nothing is captured.
TEST_F(ProgramTest, CaptureCommandCapturesLikeTheChordForThisUserOnly) {
  const fs::path runtime = work_ / "run";
  ASSERT_TRUE(fs::create_directory(runtime));
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // Runs the command as `prefix` says (nothing: as this user) and returns its status and the
  // first line it printed.
  const auto ask = [this](std::vector<std::string> prefix) {
    prefix.emplace_back(kProgram);
    prefix.emplace_back("--capture");
    const pid_t command = Spawn(prefix, work_, work_ / "command.txt");
    const std::optional<int> status = WaitExit(command, 60000);
    if (!status.has_value()) Stop(command);
    const std::string said = ReadText(work_ / "command.txt");
    fs::remove(work_ / "command.txt");
    return std::make_pair(status, said.substr(0, said.find('\n')));
  };

  const auto none = ask({});
  EXPECT_EQ(none.first, std::optional<int>(1));
  EXPECT_EQ(none.second, "scrivlume: no Scrivlume of yours runs on this display");

  ASSERT_TRUE(program().ShowTextPage(kPageX, kPageY));
  StartProgram();
  const std::string before = WaitForText("");
  MovePointer(display(), kPointerX, kPointerY);
  WaitForSteadyLens();
  const auto asked = ask({});
  EXPECT_EQ(asked.first, std::optional<int>(0)) << asked.second;
  EXPECT_EQ(asked.second, "");
  // The capture was done when the command ended: the photograph is already written.
  EXPECT_TRUE(WaitForCaptures(1, 2000)) << Stderr();
  EXPECT_EQ(WaitForText(before), "The quick brown fox\r\njumps over 42 dogs\r\n");
  EXPECT_EQ(ImageFileSize(work_ / "out.png"), std::make_pair(1920, 1080));

  // Another user, with this user's runtime folder named, reaches nothing.
  if (getuid() == 0) {
    const auto stranger =
        ask({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    EXPECT_EQ(stranger.first, std::optional<int>(1));
    EXPECT_EQ(stranger.second,
              "scrivlume: no Scrivlume to ask: the runtime folder " + runtime.string() +
                  " is not private to this user (it must be yours, with mode 700)");
    EXPECT_FALSE(WaitForCaptures(2, 2000)) << "another user's request captured";
  }

  // Once the program has ended, nobody answers.
  program().RequestClose();
  EXPECT_EQ(WaitExit(program().Process(), 10000), std::optional<int>(0));
  program().Ended();
  const auto ended = ask({});
  EXPECT_EQ(ended.first, std::optional<int>(1));
  EXPECT_EQ(ended.second, "scrivlume: no Scrivlume of yours runs on this display");
  unsetenv("XDG_RUNTIME_DIR");
}

// Everything in `folder` and below it, as paths relative to it, sorted.
std::vector<std::string> EntriesBelow(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.push_back(entry.path().lexically_relative(folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// How the program is asked to end: 0 for its close button, else the signal sent to it.
struct EndSignalCase {
  const char* name;
  int signal;
};

// SIGTERM (a logout, `kill`, a service manager), SIGINT (Ctrl+C in its terminal) and SIGHUP (its
// terminal closed) end the program as its close button does, with status 0: the spares its
// captures keep, its capture channel's socket (and anything else a close removes) are gone, and
// both folders hold exactly what a close leaves.
TEST_F(ProgramTest, StopSignalsEndTheProgramAsItsCloseButtonDoes) {
  const fs::path runtime = MakeTempFolder("scrivlume-e2e-run-");
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const char* display = std::getenv("DISPLAY");
  ASSERT_NE(display, nullptr);
  const fs::path socket = runtime / (std::string("scrivlume-capture-x11-") + display);
  ASSERT_TRUE(program().ShowTextPage(kPageX, kPageY));
  const EndSignalCase cases[] = {
      {"close button", 0}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
  std::optional<std::pair<std::vector<std::string>, std::vector<std::string>>> afterClose;
  int captures = 0;
  for (const EndSignalCase& c : cases) {
    // The recognition data, linked at the first start, stays for the others.
    StartProgram(&c == &cases[0]);
    // Two captures: the second leaves the files the first wrote as the next ones' spares.
    for (int i = 0; i < 2; ++i) {
      ChordAt(OnTextPage());
      ASSERT_TRUE(WaitForCaptures(++captures)) << c.name << Stderr();
      program().WaitUntilIdle();
    }
    EXPECT_TRUE(fs::exists(work_ / ".out.png.tmp")) << c.name;
    EXPECT_TRUE(fs::exists(work_ / ".cropped.bmp.tmp")) << c.name;
    EXPECT_TRUE(fs::exists(fs::symlink_status(socket))) << c.name << ": no capture channel";
    std::optional<int> status;
    if (c.signal == 0) {
      status = CloseAndWait();
    } else {
      const pid_t process = program().Process();
      ASSERT_EQ(kill(process, c.signal), 0) << c.name;
      status = WaitExit(process, 10000);
      if (status) program().Ended();
    }
    ASSERT_TRUE(status.has_value()) << c.name << ": the program did not end";
    EXPECT_EQ(*status, 0) << c.name << Stderr();
    EXPECT_FALSE(fs::exists(fs::symlink_status(work_ / ".out.png.tmp"))) << c.name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(work_ / ".cropped.bmp.tmp"))) << c.name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(socket))) << c.name;
    const auto left = std::make_pair(EntriesBelow(work_), EntriesBelow(runtime));
    if (!afterClose) {
      afterClose = left;
    } else {
      EXPECT_EQ(left, *afterClose) << c.name << ": it left other files than a close";
    }
  }
  unsetenv("XDG_RUNTIME_DIR");
  fs::remove_all(runtime);
}

struct ArgumentsCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  const char* stderrText;
  const char* stdoutText;
};

// Arguments the program does not take are refused with one line of usage and status 2, before any
// window opens; `--help` prints the usage and `--capture` still asks as it always does.
TEST_F(ProgramTest, ArgumentsItDoesNotTakeAreRefusedWithAUsageLine) {
  const fs::path runtime = work_ / "run";
  ASSERT_TRUE(fs::create_directory(runtime));
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const std::string usage = "usage: scrivlume [--capture | --help]";
  const ArgumentsCase cases[] = {
      {"unknown option", {"--bogus"}, 2, "unknown option --bogus", ""},
      {"unknown short option", {"-c"}, 2, "unknown option -c", ""},
      {"an argument", {"notes.txt"}, 2, "unexpected argument notes.txt", ""},
      {"an argument after --capture", {"--capture", "now"}, 2, "unexpected argument now", ""},
      {"two options", {"--help", "--capture"}, 2, "unexpected argument --capture", ""},
      {"--help", {"--help"}, 0, nullptr, "usage: scrivlume [--capture | --help]\n"},
      {"--capture with nothing running", {"--capture"}, 1, nullptr, ""},
  };
  const Window root = DefaultRootWindow(display());
  for (const ArgumentsCase& c : cases) {
    std::string command = "exec '" + std::string(kProgram) + "'";
    for (const std::string& argument : c.arguments) command += " '" + argument + "'";
    command += " >'" + (work_ / "stdout.txt").string() + "'";
    const pid_t program = Spawn({"/bin/sh", "-c", command}, work_, work_ / "stderr.txt");
    const std::optional<int> status = WaitExit(program, 20000);
    if (!status) {
      ADD_FAILURE() << c.name << ": still running, with "
                    << CountWindows(display(), root, "Scrivlume") << " window(s)";
      Stop(program);
      continue;
    }
    EXPECT_EQ(*status, c.status) << c.name;
    const std::string said = ReadText(work_ / "stderr.txt");
    if (c.stderrText != nullptr) {
      EXPECT_EQ(said, "scrivlume: " + std::string(c.stderrText) + "; " + usage + "\n") << c.name;
    } else if (c.status == 1) {
      EXPECT_EQ(said, "scrivlume: no Scrivlume of yours runs on this display\n") << c.name;
    } else {
      EXPECT_EQ(said, "") << c.name;
    }
    EXPECT_EQ(ReadText(work_ / "stdout.txt"), c.stdoutText) << c.name;
  }
  unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(ProgramTest, LosingTheDisplayPrintsOneLineAndEndsNonZero) {
  // A display of the test's own, which it can take away.
  const fs::path numberFile = work_ / "display";
  const pid_t server = Spawn(
      {"/bin/sh", "-c",
       "exec Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>'" + numberFile.string() + "'"},
      work_, work_ / "xvfb.txt");
  std::string number;
  for (int waited = 0; waited < 10000 && number.empty(); waited += 50) {
    SleepMs(50);
    std::ifstream file(numberFile);
    std::getline(file, number);
  }
  ASSERT_FALSE(number.empty());
  const std::string name = ":" + number;
  Display* own = XOpenDisplay(name.c_str());
  ASSERT_NE(own, nullptr);
  ASSERT_TRUE(LinkEnglishData(work_));
  const pid_t program =
      Spawn({"/usr/bin/env", "DISPLAY=" + name, kProgram}, work_, work_ / "stderr.txt");
  const bool shown = WaitForWindow(own, "Scrivlume", 30000).has_value();
  XCloseDisplay(own);
  kill(server, SIGTERM);
  WaitExit(server, 5000);
  ASSERT_TRUE(shown) << Stderr();
  const std::optional<int> status = WaitExit(program, 10000);
  if (!status) kill(program, SIGKILL);
  ASSERT_TRUE(status.has_value()) << "the program must end without its display";
  EXPECT_NE(*status, 0);
  EXPECT_LT(*status, 128) << "it must end by itself, not by a signal";
  EXPECT_EQ(Stderr(), "scrivlume: lost the connection to the X display\n");
}

// A FIFO named out.png would block the program on its open until a reader came (the window hung
// for good): the capture refuses it, says so in the box, and the program answers as before.
// A FIFO named like either file used to hang the window for good. The photograph's is refused with
// its notice alone (nothing to read); the cut-out's gets its notice above the text, still read.
TEST_F(ProgramTest, FifoNamedLikeEitherFileIsRefusedAndTheWindowKeepsAnswering) {
  struct FifoCase {
    const char* file;
    std::string expected;
  };
  const std::string reason = ": it is a named pipe (FIFO), not a regular file";
  const FifoCase cases[] = {
      {"out.png", "Could not write out.png in " + work_.string() + reason},
      {"cropped.bmp", "Could not write cropped.bmp in " + work_.string() + reason +
                          "\r\nThe quick brown fox\r\njumps over 42 dogs\r\n"},
  };
  ASSERT_TRUE(program().ShowTextPage(kPageX, kPageY));
  for (const FifoCase& c : cases) {
    fs::remove(work_ / "out.png");
    fs::remove(work_ / "cropped.bmp");
    ASSERT_EQ(mkfifo((work_ / c.file).c_str(), 0644), 0) << c.file;
    fs::remove_all(work_ / "tessdata");
    StartProgram();
    const std::string before = WaitForText("");
    MovePointer(display(), kPointerX, kPointerY);
    WaitForSteadyLens();
    program().PressChord();
    EXPECT_EQ(WaitForText(before), c.expected) << c.file;
    program().RequestClose();
    EXPECT_EQ(WaitExit(program().Process(), 5000), std::optional<int>(0)) << c.file;
    program().Ended();
    fs::remove(work_ / c.file);
  }
}

// Moved by the X server (as a window manager would move it) half off the screen's left edge.
TEST_F(ProgramTest, WindowPartlyOffScreenRecognizesOnlyTheVisiblePart) {
  ASSERT_TRUE(program().ShowTextPage(kPageX, kPageY));
  StartProgram();
  X11Program& x11 = Native(program());
  XMoveWindow(display(), x11.ProgramWindow().window, -480, 0);
  XSync(display(), False);
  for (int waited = 0; waited < 10000 && x11.ProgramWindow().x != -480; waited += 50) SleepMs(50);
  ASSERT_EQ(x11.ProgramWindow().x, -480);
  EXPECT_EQ(CropOnceTheWindowSettles(program(), *writes_, work_, {480, 270}),
            std::make_pair(480, 270));
}

// Resized by the X server (as a window manager would resize it) to an odd height.
TEST_F(ProgramTest, ResizedWindowKeepsTheLensInTheUpperHalf) {
  ASSERT_TRUE(program().ShowTextPage(kPageX, kPageY));
  StartProgram();
  X11Program& x11 = Native(program());
  XResizeWindow(display(), x11.ProgramWindow().window, 800, 601);
  XSync(display(), False);
  for (int waited = 0; waited < 10000 && x11.ProgramWindow().height != 601; waited += 50) {
    SleepMs(50);
  }
  const WindowBox window = x11.ProgramWindow();
  ASSERT_EQ(window.width, 800);
  ASSERT_EQ(window.height, 601);
  // NOTE: the X server resizes the window at once, the program lays out its lens and box when it
  // hears of it; a capture before that cuts out the old lens. The box's first line moving below
  // the new middle shows the layout done (a fixed 400 ms was seen too short under load).
  const ScreenPoint at = OnTextPage();
  program().PointAt(at.x, at.y);
  ASSERT_TRUE(WaitForBoxTop(display(), window, 300)) << "the program never laid out its new size";
  // The lens takes the upper half, rounded down; the text box gets the odd row.
  EXPECT_EQ(CaptureAndMeasureCrop(program(), *writes_, work_), std::make_pair(800, 300));
}

struct SessionCase {
  const char* variable;
  const char* value;
};

class WaylandSessionTest : public ProgramTest, public ::testing::WithParamInterface<SessionCase> {};

// The display is Xvfb, so the screen can be seen; the program still goes by what the session says
// it is, tells the user, and then works as usual.
TEST_P(WaylandSessionTest, NoticeInTheTextBoxAndOnStandardErrorThenCapturesAsUsual) {
  ASSERT_TRUE(program().ShowTextPage(kPageX, kPageY));
  setenv(GetParam().variable, GetParam().value, 1);
  StartProgram();
  unsetenv(GetParam().variable);
  const std::string notice = WaitForText("");
  EXPECT_NE(notice.find("only see the screen in an X11 session"), std::string::npos) << notice;
  EXPECT_NE(notice.find("choose an Xorg/X11 session at the login screen"), std::string::npos)
      << notice;
  EXPECT_NE(Stderr().find("scrivlume: " + notice + "\n"), std::string::npos) << Stderr();

  MovePointer(display(), kPointerX, kPointerY);
  WaitForSteadyLens();
  program().PressChord();
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  EXPECT_EQ(WaitForText(notice), "The quick brown fox\r\njumps over 42 dogs\r\n");
}

INSTANTIATE_TEST_SUITE_P(Sessions, WaylandSessionTest,
                         ::testing::Values(SessionCase{"WAYLAND_DISPLAY", "wayland-0"},
                                           SessionCase{"XDG_SESSION_TYPE", "wayland"}));

}  // namespace
