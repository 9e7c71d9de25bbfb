// End-to-end cases of the chord's click that also reaches the program under the pointer, which
// opens its menu at once, against the native program (program_test's program_press_test entry,
// under a window manager). They run on X alone: the menus are the GTK sample page's (which can
// scroll its page by a signal) and a real terminal's (xterm); under Wine, keys and buttons reach
// the program only over Wine's own windows, and program_wine_test.cpp has that case with a
// TrackPopupMenu menu.
// NOTE: the fixture brings GoogleTest, which must come before the X headers.
#include "tests/e2e/program_fixture.h"
// The X headers after it.
#include <X11/keysym.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/program_x11.h"
#include "tests/support/image_file.h"
#include "tools/xdrive.h"

namespace {

namespace fs = std::filesystem;

// The text page's pointer row.
constexpr int kPointerY = kPageY + 50;

// The menu the sample page opens at once in answer to Ctrl + click, as a terminal's does: its
// ground colour and words that are not on the page.
constexpr uint32_t kMenuGround = 0xFFD27F;
constexpr const char* kMenuWords[] = {"Secure", "Keyboard", "Redraw", "Signal"};
// A page whose first line leaves when it scrolls by a line, and a pointer on it that keeps the
// lens's source clear of our window (which the lens would otherwise show, and the reading read).
constexpr int kPressPointerX = 1300;
constexpr const char* kScrollingPage =
    "Ridge one alpha\\nRiver two bravo\\nMeadow three charlie\\nForest four delta\\n"
    "Valley five echo\\nHarbor six golf";

// How many pixels of the image file are exactly `rgb`.
int PixelsOfColour(const fs::path& path, uint32_t rgb) {
  const auto [pixels, width] = ImageFilePixels(path);
  return static_cast<int>(std::count(pixels.begin(), pixels.end(), rgb));
}

struct PressCase {
  const char* name;
  int ctrlLeadMs;        // left Ctrl goes down this long before the button
  bool scrollWhileHeld;  // the page scrolls by a line while Ctrl is held, before the press
  bool beforeTheMenu;    // the photograph must be the page without the menu
};

// The chord's click also reaches the page under the pointer, which opens its menu over the text at
// once; the photograph, out.png and the box hold the page as it was when the button went down,
// and when the page scrolled while Ctrl was held, as it was after the scroll.
TEST_F(ProgramTest, PressPhotographLeavesOutTheMenuTheClickOpened) {
  X11Program& x11 = Native(program());
  StartProgram();
  const PressCase cases[] = {
      {"Ctrl held 300 ms before the press", 300, false, true},
      {"the page scrolled while Ctrl was held", 300, true, true},
      // Nothing was photographed before the press: the chord photographs the screen at the tick
      // that sees it, as it always did, and the menu may be in it.
      {"Ctrl and the press 5 ms apart", 5, false, false},
  };
  std::string previous = WaitForText("");
  int captures = 0;
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(x11.ShowPage({kSamplePage, std::to_string(kPageX), std::to_string(kPageY), "800",
                              "400", kScrollingPage, "24", "left_ptr", "--menu-on-ctrl-click",
                              "--scroll-on-usr1"}));
    MovePointer(display(), kPressPointerX, kPointerY);
    WaitForSteadyLens();
    PressKey(display(), XK_Control_L, true);
    SleepMs(c.ctrlLeadMs);
    if (c.scrollWhileHeld) {
      kill(x11.Page(), SIGUSR1);
      SleepMs(300);
    }
    ClickAndLetGoOfCtrl(display());
    ASSERT_TRUE(WaitForCaptures(++captures)) << Stderr();
    const std::string text = WaitForText(previous);
    previous = text;
    ASSERT_FALSE(text.empty());
    if (!c.beforeTheMenu) continue;
    for (const char* word : kMenuWords) EXPECT_EQ(text.find(word), std::string::npos) << text;
    EXPECT_EQ(PixelsOfColour(work_ / "out.png", kMenuGround), 0) << "the menu is in out.png";
    EXPECT_EQ(PixelsOfColour(work_ / "cropped.bmp", kMenuGround), 0);
    if (c.scrollWhileHeld) {
      EXPECT_EQ(text.find("alpha"), std::string::npos) << text;
      EXPECT_NE(text.find("two bravo"), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find("one alpha"), std::string::npos) << text;
    }
    // The menu stays open a second; the next case starts without it.
    SleepMs(1100);
  }
}

// The words of `text` of at least four letters, lower case, punctuation dropped.
std::vector<std::string> LongWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char ch : text + ' ') {
    if (std::isalpha(static_cast<unsigned char>(ch)) != 0) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    } else {
      if (word.size() >= 4) words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// A real terminal answers Ctrl + left click with its menu ("Main Options": "Secure Keyboard",
// "Redraw Window", "Send STOP Signal", ...) at once. At three places on a licence text, the box
// holds the text's words and none of the menu's.
TEST_F(ProgramTest, PressPhotographLeavesOutTheTerminalsMenu) {
  const char* licence = "/usr/share/common-licenses/Apache-2.0";
  ASSERT_TRUE(fs::exists(licence));
  ASSERT_TRUE(fs::exists("/usr/bin/xterm")) << "scripts/setup installs xterm";
  const ChildProcess xterm(
      Spawn({"/usr/bin/xterm", "-fa", "DejaVu Sans Mono", "-fs", "11", "-geometry",
             "80x34+1000+200", "-T", "Scrivlume terminal", "-e", "sh", "-c",
             std::string("sed -n 8,40p ") + licence + "; exec sleep 600"},
            work_, work_ / "xterm.err"));
  const auto terminal = WaitForWindow(display(), "Scrivlume terminal", 10000);
  ASSERT_TRUE(terminal.has_value());
  ASSERT_TRUE(WaitUntilDrawn(display(), *terminal, 30000));
  StartProgram();
  std::string licenceText;
  {
    std::ifstream file(licence);
    licenceText.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  const std::vector<std::string> licenceWords = LongWords(licenceText);
  std::string previous = WaitForText("");
  int captures = 0;
  for (const auto& [x, y] : {std::pair{1300, 330}, std::pair{1500, 470}, std::pair{1400, 600}}) {
    SCOPED_TRACE("pointer at " + std::to_string(x) + ", " + std::to_string(y));
    MovePointer(display(), x, y);
    WaitForSteadyLens();
    PressKey(display(), XK_Control_L, true);
    SleepMs(300);
    // The menu opens under the pointer, and a release over one of its items would carry it out
    // (one is "Quit"): the button is let go beside the menu, where it chooses nothing.
    ClickAndLetGoOfCtrl(display(), std::pair{x - 150, y - 100});
    ASSERT_TRUE(WaitForCaptures(++captures)) << Stderr();
    const std::string text = WaitForText(previous);
    previous = text;
    for (const char* word : {"Secure", "Keyboard", "Redraw", "Signal", "Options"}) {
      EXPECT_EQ(text.find(word), std::string::npos) << text;
    }
    const std::vector<std::string> read = LongWords(text);
    ASSERT_GE(read.size(), 10U) << "[" << text << "]";
    const auto known = std::count_if(read.begin(), read.end(), [&](const std::string& w) {
      return std::find(licenceWords.begin(), licenceWords.end(), w) != licenceWords.end();
    });
    EXPECT_GE(static_cast<double>(known) / static_cast<double>(read.size()), 0.9) << text;
    SleepMs(300);
  }
}

}  // namespace
