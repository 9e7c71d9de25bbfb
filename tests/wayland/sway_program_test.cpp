// End-to-end on a headless sway session: the program's window is a layer surface above a
// fullscreen page another Wayland client draws, at the primary output's corner; the lens follows
// a pointer device (wlr-virtual-pointer, moved with `swaymsg seat - cursor`) across the page, also
// on a second output; `scrivlume --capture`, run the way a sway key binding runs it
// (`swaymsg exec`), photographs the screen and the box, selected and copied as a user does it (a
// click, then Ctrl+A and Ctrl+C typed through a virtual keyboard), reads the page; Alt+F4 closes
// the window. Where the desktop has a GlobalShortcuts portal (the fake one here), its shortcut
// captures too.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/capture_times.h"
#include "tests/support/child_process.h"
#include "tests/support/image_file.h"
#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;

// The desktop colour of the page that fills the screen under the program's window, and the
// amber panel (400 pixels in from the page's sides, 100 from its top and bottom) that holds the
// page's line of text, fifteen lines down and one 300-pixel column in: below the program's window
// and clear of the panel's edge.
constexpr uint32_t kGround = 0x3366CC;
constexpr uint32_t kPanel = 0xFFD27F;
constexpr char kPageLine[] = "The quick brown fox";
// The text box's ground.
constexpr uint32_t kBoxGround = 0xFFFFFF;

// Where the pointer reads the first line with words that the page's --boxes file lists, in its
// window's pixels ("top bottom|left right word|...").
std::optional<std::pair<int, int>> PointerUnderLine(const fs::path& boxes) {
  std::istringstream lines(ReadText(boxes));
  std::string line;
  while (std::getline(lines, line) && line.find('|') == std::string::npos) {
  }
  const std::size_t last = line.rfind('|');
  double top = 0;
  double bottom = 0;
  double ignored = 0;
  double right = 0;
  if (last == std::string::npos || std::sscanf(line.c_str(), "%lf %lf", &top, &bottom) != 2 ||
      std::sscanf(line.c_str() + last + 1, "%lf %lf", &ignored, &right) != 2) {
    return std::nullopt;
  }
  // NOTE: the pointer stands just under the line, clear of its letters: where the compositor
  // draws the pointer in software (headless sway, GPU-less machines) it is in every screen copy,
  // the photograph included, and on the letters it is read as a letter. The lens's source then
  // holds the whole line.
  return std::make_pair(static_cast<int>(right) - 230, static_cast<int>(bottom) + 16);
}

// The share of the image's pixels that have exactly `colour`.
double ShareOf(const std::vector<uint32_t>& pixels, uint32_t colour) {
  if (pixels.empty()) return 0;
  return static_cast<double>(std::count(pixels.begin(), pixels.end(), colour)) /
         static_cast<double>(pixels.size());
}

// The text with its line breaks and surrounding blanks taken away.
std::string Trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \r\n");
  const std::size_t end = text.find_last_not_of(" \r\n");
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// Asks the session bus whether a portal owns its name.
constexpr char kPortalOwned[] =
    "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
    "--method org.freedesktop.DBus.NameHasOwner org.freedesktop.portal.Desktop";

class SwayProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("SWAYSOCK"), nullptr) << "these tests run under scripts/with-sway";
    work_ = MakeTempFolder("scrivlume-sway-");
    // The key binding's command finds this working folder through its absolute paths.
    fs::permissions(work_, fs::perms::owner_all, fs::perm_options::replace);
  }

  void TearDown() override {
    for (pid_t* child : {&program_, &page_, &portal_, &pointer_}) {
      if (*child > 0) {
        kill(*child, SIGTERM);
        if (!WaitExit(*child, 5000)) Stop(*child);
      }
    }
    // A test that made a second output leaves the first one focused for the next, where new
    // windows open.
    CommandOutput("swaymsg focus output HEADLESS-1");
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  // True when sway's tree holds a window named `name`.
  static bool WindowShown(const std::string& name) {
    return CommandOutput("swaymsg -t get_tree").find("\"name\": \"" + name + "\"") !=
           std::string::npos;
  }

  // The page: the desktop colour with the amber panel and its line of text, on `output`, full
  // screen; where the line's middle is on the screen, in `textPointer`.
  void ShowFullscreenPage(const std::string& output, int outputLeft,
                          std::pair<int, int>* textPointer) {
    page_ =
        Spawn({SCRIVLUME_SAMPLE_PAGE, "0", "0", "1920", "1080",
               std::string(15, '\n') + "\t" + kPageLine, "32", "--column=300", "--ground=3366CC",
               "--panel=FFD27F,400,100", "--boxes=" + (work_ / "boxes.txt").string()},
              work_, work_ / "page.txt");
    ASSERT_TRUE(WaitUntil([] { return WindowShown("Scrivlume sample page"); }, 30000))
        << ReadText(work_ / "page.txt");
    const std::string page = "[app_id=scrivlume_sample_page] ";
    CommandOutput("swaymsg '" + page + "move container to output " + output + "'");
    CommandOutput("swaymsg '" + page + "fullscreen enable'");
    // NOTE: the page writes its boxes anew at each draw, so a read may meet the file half written.
    std::optional<std::pair<int, int>> middle;
    ASSERT_TRUE(WaitUntil(
        [&] {
          middle = PointerUnderLine(work_ / "boxes.txt");
          return middle.has_value() &&
                 CommandOutput("swaymsg -t get_tree").find("\"fullscreen_mode\": 1") !=
                     std::string::npos;
        },
        30000))
        << ReadText(work_ / "page.txt");
    // The text's place depends on the panel's insets alone, not on the window's size.
    *textPointer = std::make_pair(outputLeft + middle->first, middle->second);
  }

  // A pointer device on the seat, at (x, y) of the layout.
  void StartPointer(int layoutWidth, int x, int y) {
    pointer_ = Spawn({SCRIVLUME_VIRTUAL_POINTER, std::to_string(layoutWidth), "1080",
                      std::to_string(x), std::to_string(y)},
                     work_, work_ / "pointer.txt");
    ASSERT_TRUE(WaitUntil(
        [] {
          return CommandOutput("swaymsg -t get_seats").find("virtual_pointer") != std::string::npos;
        },
        30000))
        << ReadText(work_ / "pointer.txt");
  }

  // Starts the program, recording its captures' lens areas, and waits until it answers captures.
  void StartProgram() {
    setenv("SCRIVLUME_CAPTURE_TIMES", (work_ / "times.txt").c_str(), 1);
    program_ = Spawn({SCRIVLUME_PROGRAM}, work_, work_ / "stderr.txt");
    unsetenv("SCRIVLUME_CAPTURE_TIMES");
    ASSERT_TRUE(WaitUntil([&] { return Capture() == 0; }, 60000)) << ReadText(work_ / "stderr.txt");
  }

  // Runs `scrivlume --capture`; its exit status, its message in `said`.
  int Capture(std::string* said = nullptr) {
    return RunCaptureCommand(SCRIVLUME_PROGRAM, work_ / "command.txt", said);
  }

  // Moves the pointer to (x, y) of the layout and captures until the lens's source, as the
  // capture used it, is centred there and two cut-outs in a row agree (the photograph shows our
  // window as the tick before drew it); the lens and the source, or nullopt when that never came.
  std::optional<std::pair<LensRect, LensRect>> CaptureWithPointerAt(int x, int y) {
    CommandOutput("swaymsg seat - cursor set " + std::to_string(x) + " " + std::to_string(y));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<uint32_t> before;
    while (std::chrono::steady_clock::now() < deadline) {
      std::string said;
      if (Capture(&said) != 0) {
        ADD_FAILURE() << said << ReadText(work_ / "stderr.txt");
        return std::nullopt;
      }
      const auto area = LastLensArea(work_ / "times.txt");
      if (!area || std::abs((area->second.left + area->second.right) / 2 - x) > 1 ||
          std::abs((area->second.top + area->second.bottom) / 2 - y) > 1) {
        continue;
      }
      std::vector<uint32_t> cut = ImageFilePixels(work_ / "cropped.bmp").first;
      if (cut == before) return area;
      before = std::move(cut);
    }
    return std::nullopt;
  }

  // What the text box holds, selected and copied as a user does it: a click into the box, then
  // Ctrl+A and Ctrl+C (typed through a virtual keyboard); read from the primary selection.
  // NOTE: Ctrl+C puts nothing on the clipboard that wl-paste sees, neither from the layer surface
  // nor from an ordinary window (sway 1.7, GTK 3.24.38, keys from wtype), and the selection
  // reaches the primary selection only with the keys that follow it: the selection is what this
  // rig can read back.
  std::string BoxText(const LensRect& lens) {
    const long x = (lens.left + lens.right) / 2;
    const long y = lens.bottom + (lens.bottom - lens.top) / 2;
    CommandOutput("swaymsg seat - cursor set " + std::to_string(x) + " " + std::to_string(y) +
                  " && swaymsg seat - cursor press button1 && swaymsg seat - cursor release "
                  "button1");
    // NOTE: a new virtual keyboard's first key reaches the window before its key map does, and is
    // lost (seen on sway 1.7), so the keys wait a moment.
    CommandOutput("wtype -s 300 -M ctrl a c -m ctrl && wtype -M ctrl c -m ctrl");
    std::string text;
    WaitUntil(
        [&] {
          text = CommandOutput("wl-paste -p -n 2>/dev/null");
          return !text.empty();
        },
        5000);
    return text;
  }

  fs::path work_;
  pid_t page_ = -1;
  pid_t program_ = -1;
  pid_t portal_ = -1;
  pid_t pointer_ = -1;
};

TEST_F(SwayProgramTest, CaptureCommandPhotographsTheScreenOtherClientsDraw) {
  ASSERT_TRUE(LinkEnglishData(work_));
  // The page fills the screen, as sway tiles it; --boxes is written once it has drawn.
  page_ = Spawn(
      {SCRIVLUME_SAMPLE_PAGE, "0", "0", "1920", "1080", "The quick brown fox\\njumps over 42 dogs",
       "24", "--ground=3366CC", "--boxes=" + (work_ / "boxes.txt").string()},
      work_, work_ / "page.txt");
  ASSERT_TRUE(WaitUntil([this] { return fs::exists(work_ / "boxes.txt"); }, 30000))
      << ReadText(work_ / "page.txt");
  program_ = Spawn({SCRIVLUME_PROGRAM}, work_, work_ / "stderr.txt");
  const std::string notice =
      "On this Wayland desktop Scrivlume photographs the screen and finds the pointer in it, but "
      "it is not told when left Ctrl + click is pressed";
  ASSERT_TRUE(WaitUntil(
      [&] { return ReadText(work_ / "stderr.txt").find(notice) != std::string::npos; }, 30000))
      << ReadText(work_ / "stderr.txt");
  // The program answers captures once its message loop runs.
  ASSERT_TRUE(WaitUntil([&] { return Capture() == 0; }, 60000)) << ReadText(work_ / "stderr.txt");
  std::filesystem::remove(work_ / "out.png");

  // What a `bindsym ... exec scrivlume --capture` runs, with its status kept.
  const fs::path status = work_ / "status.txt";
  const std::string command = "sh -c '" + std::string(SCRIVLUME_PROGRAM) + " --capture 2>" +
                              (work_ / "command.txt").string() + "; echo \\$? >" + status.string() +
                              "'";
  ASSERT_NE(CommandOutput("swaymsg exec \"" + command + "\"").find("\"success\": true"),
            std::string::npos);
  ASSERT_TRUE(WaitUntil([&] { return !ReadText(status).empty(); }, 60000));
  EXPECT_EQ(ReadText(status), "0\n") << ReadText(work_ / "command.txt");

  // The photograph is the screen as the compositor shows it: the page's desktop colour wherever
  // the program's window is not, the page's text at the top-left corner of its window.
  ASSERT_EQ(ImageFileSize(work_ / "out.png"), std::make_pair(1920, 1080));
  const auto [pixels, width] = ImageFilePixels(work_ / "out.png");
  ASSERT_EQ(width, 1920);
  for (const auto& [x, y] : {std::pair{1900, 20}, std::pair{1500, 800}, std::pair{20, 1060}}) {
    EXPECT_EQ(pixels[static_cast<std::size_t>(y) * 1920 + x], kGround) << x << "," << y;
  }
}

TEST_F(SwayProgramTest, TheDesktopsShortcutPortalBindsTheCaptureAndItsActivationCaptures) {
  // A desktop with the GlobalShortcuts portal (KDE Plasma, GNOME 48+), stood in for by the fake
  // portal on this session's bus; the user grants the shortcut in its dialog.
  portal_ = Spawn({SCRIVLUME_FAKE_PORTAL}, work_, work_ / "portal.txt");
  ASSERT_TRUE(WaitUntil(
      [] { return CommandOutput(kPortalOwned).find("true") != std::string::npos; }, 30000))
      << ReadText(work_ / "portal.txt");
  ASSERT_TRUE(LinkEnglishData(work_));
  page_ = Spawn({SCRIVLUME_SAMPLE_PAGE, "0", "0", "1920", "1080", "Shortcut", "24",
                 "--ground=3366CC", "--boxes=" + (work_ / "boxes.txt").string()},
                work_, work_ / "page.txt");
  ASSERT_TRUE(WaitUntil([this] { return fs::exists(work_ / "boxes.txt"); }, 30000))
      << ReadText(work_ / "page.txt");
  program_ = Spawn({SCRIVLUME_PROGRAM}, work_, work_ / "stderr.txt");
  const std::string bound = "The desktop's shortcut Ctrl+Alt+R reads the text under the lens.";
  ASSERT_TRUE(WaitUntil(
      [&] { return ReadText(work_ / "stderr.txt").find(bound) != std::string::npos; }, 30000))
      << ReadText(work_ / "stderr.txt");
  EXPECT_FALSE(fs::exists(work_ / "out.png"));

  // The user presses the shortcut: the desktop activates it, and the program captures.
  ASSERT_EQ(
      CommandOutput("gdbus call --session --dest org.freedesktop.portal.Desktop --object-path "
                    "/org/scrivlume/FakePortal --method org.scrivlume.FakePortal.Activate capture"),
      "()\n");
  ASSERT_TRUE(WaitUntil([this] { return ImageFileSize(work_ / "out.png").has_value(); }, 60000))
      << ReadText(work_ / "stderr.txt");
  EXPECT_EQ(ImageFileSize(work_ / "out.png"), std::make_pair(1920, 1080));
}

// The program's window over a fullscreen page: a layer surface above it, at the primary output's
// corner, where the program takes it to be; the capture's cut-out is the lens showing the page's
// panel, and the box, selected and copied, reads the page's line.
TEST_F(SwayProgramTest, OnTopOfAFullscreenPageAtItsCornerTheBoxReadsThePage) {
  ASSERT_TRUE(LinkEnglishData(work_));
  std::pair<int, int> text;
  ASSERT_NO_FATAL_FAILURE(ShowFullscreenPage("HEADLESS-1", 0, &text));
  ASSERT_NO_FATAL_FAILURE(StartPointer(1920, text.first, text.second));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // A layer surface is no window of sway's tree; the page is still full screen.
  EXPECT_FALSE(WindowShown("Scrivlume"));
  EXPECT_NE(CommandOutput("swaymsg -t get_tree").find("\"fullscreen_mode\": 1"), std::string::npos);

  const auto area = CaptureWithPointerAt(text.first, text.second);
  ASSERT_TRUE(area) << ReadText(work_ / "stderr.txt") << ReadText(work_ / "times.txt");
  const LensRect& lens = area->first;
  EXPECT_EQ(lens.left, 0);
  EXPECT_EQ(lens.top, 0);
  ASSERT_EQ(ImageFileSize(work_ / "out.png"), std::make_pair(1920, 1080));
  const auto [pixels, width] = ImageFilePixels(work_ / "out.png");
  const auto at = [&, &pixels = pixels](long x, long y) {
    return pixels[static_cast<std::size_t>(y) * 1920 + static_cast<std::size_t>(x)];
  };
  // The window is drawn above the page, at the corner: the box's ground inside its right and
  // bottom edges, the page's desktop colour just outside; the page everywhere else.
  const long windowBottom = lens.bottom + (lens.bottom - lens.top);
  EXPECT_EQ(at(lens.right - 4, lens.bottom + 60), kBoxGround);
  EXPECT_EQ(at(lens.right + 4, 50), kGround);
  EXPECT_EQ(at(100, windowBottom - 4), kBoxGround);
  EXPECT_EQ(at(100, windowBottom + 4), kGround);
  for (const auto& [x, y] : {std::pair{1900, 20}, std::pair{1900, 1060}, std::pair{20, 1060}}) {
    EXPECT_EQ(at(x, y), kGround) << x << "," << y;
  }
  // The cut-out is the lens: the magnified panel (amber most of it), not the page's desktop
  // colour that lies under the window's place.
  ASSERT_EQ(ImageFileSize(work_ / "cropped.bmp"),
            std::make_pair(static_cast<int>(lens.right - lens.left),
                           static_cast<int>(lens.bottom - lens.top)));
  // (The source reaches a little above the panel; at the window's place the page is two thirds
  // desktop colour.)
  const std::vector<uint32_t> cropped = ImageFilePixels(work_ / "cropped.bmp").first;
  EXPECT_GT(ShareOf(cropped, kPanel), 0.5);
  EXPECT_LT(ShareOf(cropped, kGround), 0.35);
  EXPECT_EQ(Trimmed(BoxText(lens)), kPageLine) << ReadText(work_ / "stderr.txt");

  // No window manager frames a layer surface: Alt+F4 in it closes it, as on Windows (pressed
  // again, as a user would, when a busy machine let the first press reach the window before the
  // new keyboard's key map did).
  std::optional<int> status;
  for (int press = 0; press < 3 && !status; ++press) {
    CommandOutput("wtype -s 300 -M alt -k F4 -m alt");
    status = WaitExit(program_, 5000);
  }
  EXPECT_EQ(status, std::optional<int>(0)) << ReadText(work_ / "stderr.txt");
  if (status) program_ = -1;
}

// The lens follows the pointer across the page: its source centred where the pointer is, showing
// what lies there (the panel, the desktop colour around it), wherever on the output.
TEST_F(SwayProgramTest, TheLensFollowsThePointerAcrossThePage) {
  ASSERT_TRUE(LinkEnglishData(work_));
  std::pair<int, int> text;
  ASSERT_NO_FATAL_FAILURE(ShowFullscreenPage("HEADLESS-1", 0, &text));
  ASSERT_NO_FATAL_FAILURE(StartPointer(1920, 1680, 1010));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  struct Place {
    int x;
    int y;
    uint32_t shown;  // what most of the lens shows there
  };
  // Clear of the program's window; the source stays whole on the output, so it is centred on
  // the pointer only where the pointer is half a source away from the output's edges.
  const Place places[] = {{1680, 1010, kGround},
                          {1000, 600, kPanel},
                          {300, 1000, kGround},
                          {1200, 400, kPanel},
                          {1680, 1010, kGround}};
  for (const Place& place : places) {
    const auto area = CaptureWithPointerAt(place.x, place.y);
    ASSERT_TRUE(area) << place.x << "," << place.y << " " << ReadText(work_ / "times.txt");
    const std::vector<uint32_t> cropped = ImageFilePixels(work_ / "cropped.bmp").first;
    EXPECT_GT(ShareOf(cropped, place.shown), 0.8) << place.x << "," << place.y;
  }
}

// A second output right of the first: the page full screen there reads through the lens as on
// the first, while the window stays at the primary's corner and the photograph is the primary.
TEST_F(SwayProgramTest, APageOnASecondOutputReads) {
  ASSERT_TRUE(LinkEnglishData(work_));
  ASSERT_NE(CommandOutput("swaymsg create_output").find("\"success\": true"), std::string::npos);
  ASSERT_NE(CommandOutput("swaymsg output HEADLESS-2 resolution 1920x1080 position 1920 0")
                .find("\"success\": true"),
            std::string::npos);
  std::pair<int, int> text;
  ASSERT_NO_FATAL_FAILURE(ShowFullscreenPage("HEADLESS-2", 1920, &text));
  ASSERT_NO_FATAL_FAILURE(StartPointer(3840, text.first, text.second));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // The photograph is the primary, where the window is, and the source on the second output is
  // not on it: the capture reads the lens's cut-out, once the lens shows the panel's line.
  CommandOutput("swaymsg seat - cursor set " + std::to_string(text.first) + " " +
                std::to_string(text.second));
  double amber = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        std::string said;
        if (Capture(&said) != 0) return false;
        amber = ShareOf(ImageFilePixels(work_ / "cropped.bmp").first, kPanel);
        return amber > 0.5;
      },
      30000))
      << amber << " of the lens amber; " << ReadText(work_ / "stderr.txt");
  const auto area = LastLensArea(work_ / "times.txt");
  ASSERT_TRUE(area);
  const LensRect& lens = area->first;
  EXPECT_EQ(lens.left, 0);
  EXPECT_EQ(lens.top, 0);
  EXPECT_EQ(ImageFileSize(work_ / "out.png"), std::make_pair(1920, 1080));
  EXPECT_EQ(Trimmed(BoxText(lens)), kPageLine) << ReadText(work_ / "stderr.txt");
}

}  // namespace
