// End-to-end: the real program on a private Xvfb, driven with XTest like a user would.
// NOTE: GoogleTest comes before the X headers, whose macros (None, Bool) break it otherwise.
#include <gtest/gtest.h>
// The X headers after it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tests/pipeline/styled_pages.h"
#include "tests/support/child_process.h"
#include "tests/support/image_file.h"
#include "tests/support/work_folder.h"
#include "tools/xdrive.h"

namespace {

namespace fs = std::filesystem;

// Where the sample page shows its two lines, and a pointer position that puts them in the lens.
constexpr int kPageX = 1000;
constexpr int kPageY = 300;
constexpr int kPointerX = 1150;
constexpr int kPointerY = 350;
constexpr const char* kPageText = "The quick brown fox\\njumps over 42 dogs";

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

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "these tests run under scripts/with-xvfb";
    work_ = MakeTempFolder("scrivlume-e2e-");
    writes_ = std::make_unique<FileWrites>(work_);
    ASSERT_TRUE(writes_->Watching());
  }

  void TearDown() override {
    if (program_ > 0) {
      if (const auto box = WaitForWindow(display_, "Scrivlume", 0))
        RequestClose(display_, box->window);
      if (!WaitExit(program_, 5000)) Stop(program_);
    }
    if (page_ > 0) {
      kill(page_, SIGTERM);
      WaitExit(page_, 2000);
    }
    for (int key : {XK_Control_L, XK_Control_R}) PressKey(display_, key, false);
    PressButton(display_, 1, false);
    writes_.reset();
    XCloseDisplay(display_);
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  // Shows the sample page with its two known lines, under the X server's default pointer or the
  // named shape of the X cursor font.
  void StartPage(const char* pointer = nullptr) {
    std::vector<std::string> argv = {SCRIVLUME_SAMPLE_PAGE,
                                     std::to_string(kPageX),
                                     std::to_string(kPageY),
                                     "800",
                                     "400",
                                     kPageText,
                                     "24"};
    if (pointer != nullptr) argv.emplace_back(pointer);
    ShowPage(argv);
  }

  // Starts the sample page with `argv` and returns once it is on the screen, drawn.
  void ShowPage(const std::vector<std::string>& argv) {
    page_ = Spawn(argv, work_, work_ / "page.err");
    const auto page = WaitForWindow(display_, "Scrivlume sample page", 10000);
    ASSERT_TRUE(page.has_value());
    // NOTE: a mapped window is not yet a drawn one: under the sanitizers on a busy machine the
    // page was seen blank for over a second after mapping, and a chord then photographed no page.
    ASSERT_TRUE(WaitUntilDrawn(display_, *page, 30000)) << "the sample page never drew";
  }

  // Starts the program in the working folder, with or without recognition data.
  void StartProgram(bool withTessdata = true) {
    if (withTessdata) {
      ASSERT_TRUE(LinkEnglishData(work_));
    }
    program_ = Spawn({SCRIVLUME_PROGRAM}, work_, work_ / "stderr.txt");
    const auto box = WaitForWindow(display_, "Scrivlume", 30000);
    ASSERT_TRUE(box.has_value()) << Stderr();
    window_ = *box;
    SleepMs(200);
  }

  // Everything the program printed on its standard error stream so far.
  std::string Stderr() const { return ReadText(work_ / "stderr.txt"); }

  // Waits until out.png has been written `count` times in all; false on timeout.
  bool WaitForCaptures(int count, int timeoutMs = 15000) {
    return writes_->WaitFor("out.png", count, timeoutMs);
  }

  // Waits until the text box's contents, copied to the clipboard, are neither empty nor
  // `previous`; returns the last contents seen then, which are empty for a box that stayed empty
  // (an empty reading is looked at again: the program may still be busy with a capture and not
  // have copied yet).
  std::string WaitForText(const std::string& previous, int timeoutMs = 15000) {
    std::string text = previous;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&start] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now() - start)
          .count();
    };
    do {
      SelectAllAndCopy(display_, window_.x + window_.width / 2, window_.y + window_.height * 3 / 4);
      text = ReadClipboard(display_, 2000).value_or(previous);
    } while ((text.empty() || text == previous) && elapsed() < timeoutMs);
    return text;
  }

  // Captures until cropped.bmp is `expected` in size, at most five times, and returns its last
  // size: the program lays its children out when GTK next gives them their sizes after the
  // window moved or was resized, which on a loaded machine may come after a capture asked for
  // at once.
  std::optional<std::pair<int, int>> CropOnceTheWindowSettles(std::pair<int, int> expected) {
    std::optional<std::pair<int, int>> crop;
    const int before = writes_->Count("cropped.bmp");
    for (int attempt = 1; attempt <= 5 && crop != expected; ++attempt) {
      WaitUntilIdle();
      MovePointer(display_, kPointerX, kPointerY);
      SleepMs(100);
      ClickChord(display_);
      writes_->WaitFor("cropped.bmp", before + attempt, 15000, 50);
      crop = ImageFileSize(work_ / "cropped.bmp");
    }
    return crop;
  }

  // With left Ctrl already held: presses the left button, holds it 120 ms (moving the pointer to
  // `releaseAt` first when given), lets it go, then left Ctrl.
  void ClickAndLetGoOfCtrl(std::optional<std::pair<int, int>> releaseAt = std::nullopt) {
    PressButton(display_, 1, true);
    SleepMs(120);
    if (releaseAt) MovePointer(display_, releaseAt->first, releaseAt->second);
    SleepMs(releaseAt ? 60 : 0);
    PressButton(display_, 1, false);
    SleepMs(60);
    PressKey(display_, XK_Control_L, false);
  }

  // Returns once the program answers again: copying from its text box needs its event loop, so
  // a capture still running holds this up. A tick then sees the keys as they are now.
  void WaitUntilIdle() {
    SelectAllAndCopy(display_, window_.x + window_.width / 2, window_.y + window_.height * 3 / 4);
    ReadClipboard(display_, 30000);
    SleepMs(100);
  }

  // Waits until two grabs of the lens 100 ms apart agree: a freshly started page and the lens
  // following the pointer take several frames to settle on a busy machine (under the sanitizers
  // a fixed 300 ms was seen to be too short).
  void WaitForSteadyLens() {
    std::vector<unsigned long> previous;
    for (int attempt = 0; attempt < 100; ++attempt) {
      XImage* image = XGetImage(display_, DefaultRootWindow(display_), window_.x, window_.y,
                                window_.width, window_.height / 2, AllPlanes, ZPixmap);
      if (image == nullptr) return;
      std::vector<unsigned long> pixels;
      pixels.reserve(static_cast<std::size_t>(image->width) * image->height);
      for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) pixels.push_back(XGetPixel(image, x, y));
      }
      XDestroyImage(image);
      if (pixels == previous) return;
      previous = std::move(pixels);
      SleepMs(100);
    }
  }

  // Dark pixels inside the rectangle, read from the screen.
  int DarkPixels(int x, int y, int width, int height) {
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), x, y, width, height, AllPlanes, ZPixmap);
    int dark = 0;
    for (int row = 0; row < height; ++row) {
      for (int col = 0; col < width; ++col) {
        const unsigned long p = XGetPixel(image, col, row);
        if (((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) < 200) ++dark;
      }
    }
    XDestroyImage(image);
    return dark;
  }

  // Width of the dark pixels' horizontal extent in the lens's top rows.
  int DarkExtentInLens(int rows) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), window_.x, window_.y,
                              window_.width, rows, AllPlanes, ZPixmap);
    int left = window_.width;
    int right = -1;
    for (int row = 0; row < rows; ++row) {
      for (int col = 0; col < window_.width; ++col) {
        const unsigned long p = XGetPixel(image, col, row);
        if (((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) < 200) {
          left = std::min(left, col);
          right = std::max(right, col);
        }
      }
    }
    XDestroyImage(image);
    return right - left + 1;
  }

  // The names in `folder`, sorted.
  static std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The number of mapped top-level windows named `name` (these tests run without a window
  // manager, so they are the root window's children).
  int CountWindows(const char* name) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    int found = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      return 0;
    }
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(display_, children[i], &attributes) ||
          attributes.map_state != IsViewable) {
        continue;
      }
      char* windowName = nullptr;
      if (XFetchName(display_, children[i], &windowName) && windowName != nullptr) {
        if (std::strcmp(windowName, name) == 0) ++found;
        XFree(windowName);
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  Display* display_ = nullptr;
  fs::path work_;
  std::unique_ptr<FileWrites> writes_;
  pid_t page_ = -1;
  pid_t program_ = -1;
  WindowBox window_{};
};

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
  std::vector<uint32_t> firstPhotograph;
  int captures = 0;
  for (const char* shape : shapes) {
    const std::string name = shape != nullptr ? shape : "default cross";
    if (page_ > 0) {
      kill(page_, SIGTERM);
      WaitExit(page_, 2000);
    }
    StartPage(shape);
    MovePointer(display_, kPointerX, kPointerY);
    WaitForSteadyLens();
    ClickChord(display_);
    ASSERT_TRUE(WaitForCaptures(++captures)) << name << Stderr();
    WaitUntilIdle();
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
    MovePointer(display_, kPointerX, kPointerY);
    WaitForSteadyLens();
    XImage* live = XGetImage(display_, DefaultRootWindow(display_), window_.x, window_.y, 960, 270,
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
    if (page_ > 0) {
      kill(page_, SIGTERM);
      WaitExit(page_, 2000);
    }
    std::vector<std::string> argv = {SCRIVLUME_SAMPLE_PAGE,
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
    ShowPage(argv);
    MovePointer(display_, kStyledPointerX, kStyledPointerY);
    SleepMs(300);
    ClickChord(display_);
    ASSERT_TRUE(WaitForCaptures(++captures)) << name << Stderr();
    WaitUntilIdle();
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

TEST_F(ProgramTest, OpensTopLeftAtHalfTheScreenAndReadsTheTextUnderTheLens) {
  StartPage();
  StartProgram();
  EXPECT_EQ(window_.x, 0);
  EXPECT_EQ(window_.y, 0);
  EXPECT_EQ(window_.width, 960);
  EXPECT_EQ(window_.height, 540);
  const std::string before = WaitForText("");
  EXPECT_EQ(before, "EditWindow");

  MovePointer(display_, kPointerX, kPointerY);
  SleepMs(300);
  ClickChord(display_);
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  EXPECT_EQ(WaitForText(before), "The quick brown fox\r\njumps over 42 dogs\r\n");
  EXPECT_EQ(ImageFileSize(work_ / "out.png"), std::make_pair(1920, 1080));
  // The cut-out is the lens: the upper half of the 960 x 540 client area.
  EXPECT_EQ(ImageFileSize(work_ / "cropped.bmp"), std::make_pair(960, 270));
}

struct ChordCase {
  const char* name;
  unsigned long key;
  bool buttonFirst;
  bool tap;      // the button pressed and released at once, as a touchpad tap
  bool swapped;  // left-handed pointer mapping: the chord's button is the physical right one
  int captures;
};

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

TEST_F(ProgramTest, ChordTriggersOncePerPressWithLeftCtrlOnly) {
  StartPage();
  StartProgram();
  MovePointer(display_, kPointerX, kPointerY);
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
    WaitUntilIdle();
    SwapButtons(display_, c.swapped);
    MovePointer(display_, kPointerX, kPointerY);
    const int start = writes_->Count("out.png");
    const unsigned int button = c.swapped && c.tap ? 3 : 1;
    if (c.tap) {
      TapChord(display_, c.key, button);
    } else {
      if (c.buttonFirst) PressButton(display_, button, true);
      if (!c.buttonFirst) PressKey(display_, c.key, true);
      SleepMs(100);
      if (c.buttonFirst) PressKey(display_, c.key, true);
      if (!c.buttonFirst) PressButton(display_, button, true);
      // Held across many ticks (and through the recognition).
      SleepMs(1500);
      PressButton(display_, button, false);
      PressKey(display_, c.key, false);
    }
    WaitUntilIdle();
    SwapButtons(display_, false);
    EXPECT_EQ(writes_->Count("out.png") - start, c.captures) << c.name;
  }
}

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
    if (page_ > 0) {
      kill(page_, SIGTERM);
      WaitExit(page_, 2000);
    }
    ShowPage({SCRIVLUME_SAMPLE_PAGE, std::to_string(kPageX), std::to_string(kPageY), "800", "400",
              kScrollingPage, "24", "left_ptr", "--menu-on-ctrl-click", "--scroll-on-usr1"});
    MovePointer(display_, kPressPointerX, kPointerY);
    WaitForSteadyLens();
    PressKey(display_, XK_Control_L, true);
    SleepMs(c.ctrlLeadMs);
    if (c.scrollWhileHeld) {
      kill(page_, SIGUSR1);
      SleepMs(300);
    }
    ClickAndLetGoOfCtrl();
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
  page_ = Spawn({"/usr/bin/xterm", "-fa", "DejaVu Sans Mono", "-fs", "11", "-geometry",
                 "80x34+1000+200", "-T", "Scrivlume terminal", "-e", "sh", "-c",
                 std::string("sed -n 8,40p ") + licence + "; exec sleep 600"},
                work_, work_ / "xterm.err");
  const auto terminal = WaitForWindow(display_, "Scrivlume terminal", 10000);
  ASSERT_TRUE(terminal.has_value());
  ASSERT_TRUE(WaitUntilDrawn(display_, *terminal, 30000));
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
    MovePointer(display_, x, y);
    WaitForSteadyLens();
    PressKey(display_, XK_Control_L, true);
    SleepMs(300);
    // The menu opens under the pointer, and a release over one of its items would carry it out
    // (one is "Quit"): the button is let go beside the menu, where it chooses nothing.
    ClickAndLetGoOfCtrl(std::pair{x - 150, y - 100});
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

// On an 8K screen (7680 x 4320 x 4 bytes, more than a 64 MiB frame buffer holds) the photograph is
// the whole screen, and text at its bottom edge is read. Runs on an 8K display alone.
TEST_F(ProgramTest, EightKScreenIsPhotographedWholeAndReadAtItsBottomEdge) {
  if (DisplayWidth(display_, DefaultScreen(display_)) != 7680) {
    GTEST_SKIP() << "runs on a 7680 x 4320 display (program_8k_test)";
  }
  ShowPage({SCRIVLUME_SAMPLE_PAGE, "5000", "4020", "800", "300", kPageText, "24"});
  StartProgram();
  MovePointer(display_, 5150, 4315);
  WaitForSteadyLens();
  // NOTE: a photograph of the whole 8K screen is kept as soon as left Ctrl goes down, and on a
  // loaded machine it can take longer than ClickChord's 60 ms before the press; a chord whose
  // press and release both fall into that photograph, with Ctrl let go before it ends, cannot be
  // told from a click after Ctrl, and is not taken. A user's chord leaves Ctrl down longer first.
  PressKey(display_, XK_Control_L, true);
  SleepMs(300);
  ClickAndLetGoOfCtrl();
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  EXPECT_EQ(ImageFileSize(work_ / "out.png"), std::make_pair(7680, 4320));
  const std::string text = WaitForText("EditWindow");
  EXPECT_NE(text.find("The quick brown fox"), std::string::npos) << text;
  EXPECT_NE(text.find("jumps over 42 dogs"), std::string::npos) << text;
}

// The two-monitor rig's layout (scripts/with-two-monitors sets SCRIVLUME_MONITORS): the
// monitors in root-window pixels, primary first; empty on a one-monitor display.
std::vector<WindowBox> RootMonitors() {
  std::vector<WindowBox> monitors;
  const char* layout = std::getenv("SCRIVLUME_MONITORS");
  int left = 0;
  int top = 0;
  while (layout != nullptr && *layout != '\0') {
    WindowBox m{};
    int used = 0;
    if (std::sscanf(layout, "%dx%d%d%d%n", &m.width, &m.height, &m.x, &m.y, &used) != 4) break;
    monitors.push_back(m);
    left = std::min(left, m.x);
    top = std::min(top, m.y);
    layout += used;
    if (*layout == ',') ++layout;
  }
  // Screen coordinates put the primary at (0, 0); the root window starts at the leftmost and
  // topmost monitor.
  for (WindowBox& m : monitors) {
    m.x -= left;
    m.y -= top;
  }
  return monitors;
}

// Text on the second monitor, right of or left of the primary, read through the lens while our
// window stays where it opens, at the primary's corner; the photograph is the primary.
TEST_F(ProgramTest, TextOnTheSecondMonitorReadsExactly) {
  const std::vector<WindowBox> monitors = RootMonitors();
  if (monitors.size() < 2) GTEST_SKIP() << "runs under scripts/with-two-monitors";
  const WindowBox& primary = monitors[0];
  const WindowBox& second = monitors[1];
  ShowPage({SCRIVLUME_SAMPLE_PAGE, std::to_string(second.x + 200), "300", "800", "400", kPageText,
            "24"});
  const auto page = WaitForWindow(display_, "Scrivlume sample page", 1000);
  ASSERT_TRUE(page.has_value());
  ASSERT_GE(page->x, second.x) << "the page is not on the second monitor";
  StartProgram();
  EXPECT_GE(window_.x, primary.x);
  EXPECT_LT(window_.x, primary.x + 50) << "the window opens at the primary's corner";

  MovePointer(display_, page->x + 150, page->y + 50);
  WaitForSteadyLens();
  ClickChord(display_);
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  EXPECT_EQ(WaitForText("EditWindow"), "The quick brown fox\r\njumps over 42 dogs\r\n");
  EXPECT_EQ(ImageFileSize(work_ / "out.png"), std::make_pair(primary.width, primary.height));
  // The window manager's frame has taken its share of the window by now.
  window_ = WindowGeometry(display_, window_.window);
  EXPECT_EQ(ImageFileSize(work_ / "cropped.bmp"),
            std::make_pair(window_.width, window_.height / 2));
}

// The user drags the window by its title bar onto the second monitor: the photograph is then that
// monitor, and the box gets what the lens shows there.
TEST_F(ProgramTest, WindowDraggedToTheSecondMonitorStillReadsWhatItsLensShows) {
  const std::vector<WindowBox> monitors = RootMonitors();
  if (monitors.size() < 2) GTEST_SKIP() << "runs under scripts/with-two-monitors";
  const WindowBox& second = monitors[1];
  ShowPage({SCRIVLUME_SAMPLE_PAGE, std::to_string(second.x + 300), "660", "800", "340", kPageText,
            "24"});
  const auto page = WaitForWindow(display_, "Scrivlume sample page", 1000);
  ASSERT_TRUE(page.has_value());
  StartProgram();
  // Press on the title bar, just above the client area, and drag in steps as a hand does.
  int x = window_.x + 300;
  int y = window_.y - 8;
  MovePointer(display_, x, y);
  SleepMs(100);
  PressButton(display_, 1, true);
  const int targetX = second.x + 100 + 300;
  const int targetY = 40;
  for (int step = 1; step <= 20; ++step) {
    MovePointer(display_, x + (targetX - x) * step / 20, y + (targetY - y) * step / 20);
    SleepMs(20);
  }
  PressButton(display_, 1, false);
  SleepMs(300);
  window_ = WindowGeometry(display_, window_.window);
  ASSERT_GE(window_.x, second.x) << "the window did not reach the second monitor";
  ASSERT_LE(window_.x + window_.width, second.x + second.width);

  MovePointer(display_, page->x + 150, page->y + 50);
  WaitForSteadyLens();
  ClickChord(display_);
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  EXPECT_EQ(WaitForText("EditWindow"), "The quick brown fox\r\njumps over 42 dogs\r\n");
  EXPECT_EQ(ImageFileSize(work_ / "out.png"), std::make_pair(second.width, second.height));
  EXPECT_EQ(ImageFileSize(work_ / "cropped.bmp"),
            std::make_pair(window_.width, window_.height / 2));
}

TEST_F(ProgramTest, ChordPressedAgainDuringRecognitionIsNotQueued) {
  StartPage();
  StartProgram();
  MovePointer(display_, kPointerX, kPointerY);
  SleepMs(200);
  PressKey(display_, XK_Control_L, true);
  PressButton(display_, 1, true);
  // cropped.bmp is written just before the engine starts: release and press while it works.
  writes_->WaitFor("cropped.bmp", 1, 15000, 2);
  ASSERT_EQ(writes_->Count("cropped.bmp"), 1) << Stderr();
  PressButton(display_, 1, false);
  PressButton(display_, 1, true);
  SleepMs(1500);
  PressButton(display_, 1, false);
  PressKey(display_, XK_Control_L, false);
  SleepMs(200);
  EXPECT_EQ(writes_->Count("out.png"), 1);
}

// A loaded machine may give the program no time for a moment (here it is stopped by a signal):
// a plain click made then, with left Ctrl pressed after it for a Ctrl + C, is no chord; a tap
// made then with left Ctrl held from before is one.
TEST_F(ProgramTest, ClickMadeWhileTheProgramWaitsIsAChordOnlyWithCtrlHeldBeforeIt) {
  StartPage();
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
  for (const Case& c : cases) {
    WaitUntilIdle();
    MovePointer(display_, kPointerX, kPointerY);
    SleepMs(100);
    const int start = writes_->Count("out.png");
    if (c.ctrlBefore) {
      PressKey(display_, XK_Control_L, true);
      SleepMs(150);
    }
    ASSERT_EQ(kill(program_, SIGSTOP), 0);
    TapButton(display_, 1);
    SleepMs(50);
    if (!c.ctrlBefore) PressKey(display_, XK_Control_L, true);
    SleepMs(50);
    ASSERT_EQ(kill(program_, SIGCONT), 0);
    SleepMs(300);
    PressKey(display_, XK_Control_L, false);
    WaitUntilIdle();
    EXPECT_EQ(writes_->Count("out.png") - start, c.captures) << c.name;
  }
}

TEST_F(ProgramTest, WheelNotchOverTheWindowZoomsTheLens) {
  // One line of text just above the pointer, so the magnified pointer stays below the rows
  // measured.
  ShowPage({SCRIVLUME_SAMPLE_PAGE, "1000", "300", "800", "400", "Zoom me please", "32"});
  StartProgram();
  const int pointerY = 300 + 20 + 40 + 30;
  MovePointer(display_, 1150, pointerY);
  SleepMs(300);
  const int before = DarkExtentInLens(95);
  MovePointer(display_, 480, 400);
  PressButton(display_, 4, true);
  PressButton(display_, 4, false);
  SleepMs(100);
  MovePointer(display_, 1150, pointerY);
  SleepMs(300);
  const int after = DarkExtentInLens(95);
  ASSERT_GT(before, 100);
  EXPECT_NEAR(static_cast<double>(after) / before, 2.1 / 2.0, 0.02);
}

TEST_F(ProgramTest, ClosingEndsWithExitCodeZero) {
  StartProgram();
  RequestClose(display_, window_.window);
  EXPECT_EQ(WaitExit(program_, 5000), std::optional<int>(0));
  program_ = -1;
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
    prefix.emplace_back(SCRIVLUME_PROGRAM);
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

  StartPage();
  StartProgram();
  const std::string before = WaitForText("");
  MovePointer(display_, kPointerX, kPointerY);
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
  RequestClose(display_, window_.window);
  EXPECT_EQ(WaitExit(program_, 10000), std::optional<int>(0));
  program_ = -1;
  const auto ended = ask({});
  EXPECT_EQ(ended.first, std::optional<int>(1));
  EXPECT_EQ(ended.second, "scrivlume: no Scrivlume of yours runs on this display");
  unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(ProgramTest, WithoutRecognitionDataTheTextBoxSaysWhyBeforeAndAfterACapture) {
  StartPage();
  StartProgram(/*withTessdata=*/false);
  EXPECT_NE(Stderr().find("Could not initialize tesseract.\n"), std::string::npos);
  const std::string notice =
      "Could not initialize tesseract.\r\nThe English recognition data (eng.traineddata) could "
      "not be loaded from " +
      (work_ / "tessdata").string() + " or " +
      (fs::path(SCRIVLUME_PROGRAM).parent_path() / "tessdata").string() + ".";
  EXPECT_EQ(WaitForText(""), notice);
  MovePointer(display_, kPointerX, kPointerY);
  ClickChord(display_);
  ASSERT_TRUE(WaitForCaptures(1));
  WaitUntilIdle();
  EXPECT_EQ(WaitForText(""), notice);
  EXPECT_EQ(writes_->Count("cropped.bmp"), 0);
  EXPECT_EQ(ImageFileSize(work_ / "out.png"), std::make_pair(1920, 1080));
}

TEST_F(ProgramTest, OneProgramPerFolderAndSideBySideInTwoFolders) {
  StartPage();
  StartProgram();
  const auto before = FolderEntries(work_);

  // A second start in the same folder says so on stderr and in a dialog that names the folder;
  // once the user closes the dialog it ends with its own status.
  const pid_t second = Spawn({SCRIVLUME_PROGRAM}, work_, work_ / "second.txt");
  const auto dialog = WaitForWindowOf(display_, "Scrivlume", second, 30000);
  ASSERT_TRUE(dialog.has_value()) << "no dialog: " << ReadText(work_ / "second.txt");
  EXPECT_FALSE(WaitExit(second, 500).has_value()) << "it must wait for the user to read it";
  RequestClose(display_, dialog->window);
  const std::optional<int> secondStatus = WaitExit(second, 10000);
  // Its first line is the program's; a sanitizer build may add its own report after it.
  const std::string said = ReadText(work_ / "second.txt");
  EXPECT_EQ(secondStatus, std::optional<int>(6)) << said;
  EXPECT_EQ(said.substr(0, said.find('\n') + 1),
            "scrivlume: Scrivlume already runs in the folder " + work_.string() +
                ". Use the Scrivlume window that is open, or start Scrivlume from another "
                "folder.\n");
  EXPECT_EQ(said.find("Scrivlume already"), said.rfind("Scrivlume already")) << said;
  fs::remove(work_ / "second.txt");
  // Nothing was left behind for the claim.
  EXPECT_EQ(FolderEntries(work_), before);
  EXPECT_FALSE(WaitExit(program_, 0).has_value()) << "the first program must keep running";

  // A start in another folder runs beside the first, and both capture into their own folders.
  const fs::path other = MakeTempFolder("scrivlume-e2e-other-");
  ASSERT_TRUE(LinkEnglishData(other));
  const pid_t beside = Spawn({SCRIVLUME_PROGRAM}, other, other / "stderr.txt");
  for (int waited = 0; waited < 30000 && CountWindows("Scrivlume") < 2; waited += 100) SleepMs(100);
  EXPECT_EQ(CountWindows("Scrivlume"), 2);
  SleepMs(500);
  MovePointer(display_, kPointerX, kPointerY);
  SleepMs(100);
  ClickChord(display_);
  EXPECT_TRUE(WaitForCaptures(1)) << Stderr();
  for (int waited = 0; waited < 15000 && !fs::exists(other / "out.png"); waited += 100) {
    SleepMs(100);
  }
  EXPECT_TRUE(fs::exists(other / "out.png"));
  EXPECT_FALSE(WaitExit(beside, 0).has_value());
  kill(beside, SIGTERM);
  WaitExit(beside, 5000);
  std::error_code ignored;
  fs::remove_all(other, ignored);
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
      Spawn({"/usr/bin/env", "DISPLAY=" + name, SCRIVLUME_PROGRAM}, work_, work_ / "stderr.txt");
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

TEST_F(ProgramTest, UnwritableSnapshotIsReportedInTheBoxAndTheProgramGoesOn) {
  // A folder in the way makes out.png unwritable even for root.
  fs::create_directory(work_ / "out.png");
  StartPage();
  StartProgram();
  const std::string before = WaitForText("");
  MovePointer(display_, kPointerX, kPointerY);
  ClickChord(display_);
  for (int waited = 0; waited < 10000; waited += 100) {
    if (Stderr().find("Error opening out.png for writing\n") != std::string::npos) break;
    SleepMs(100);
  }
  EXPECT_NE(Stderr().find("Error opening out.png for writing\n"), std::string::npos);
  EXPECT_EQ(WaitForText(before),
            "Could not write out.png in " + work_.string() + ": it is a folder");
  EXPECT_FALSE(fs::exists(work_ / "cropped.bmp"));
  EXPECT_FALSE(WaitExit(program_, 0).has_value()) << "the program must keep running";
  RequestClose(display_, window_.window);
  EXPECT_EQ(WaitExit(program_, 5000), std::optional<int>(0));
  program_ = -1;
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
  StartPage();
  for (const FifoCase& c : cases) {
    fs::remove(work_ / "out.png");
    fs::remove(work_ / "cropped.bmp");
    ASSERT_EQ(mkfifo((work_ / c.file).c_str(), 0644), 0) << c.file;
    fs::remove_all(work_ / "tessdata");
    StartProgram();
    const std::string before = WaitForText("");
    MovePointer(display_, kPointerX, kPointerY);
    SleepMs(300);
    ClickChord(display_);
    EXPECT_EQ(WaitForText(before), c.expected) << c.file;
    RequestClose(display_, window_.window);
    EXPECT_EQ(WaitExit(program_, 5000), std::optional<int>(0)) << c.file;
    program_ = -1;
    fs::remove(work_ / c.file);
  }
}

TEST_F(ProgramTest, WindowPartlyOffScreenRecognizesOnlyTheVisiblePart) {
  StartPage();
  StartProgram();
  XMoveWindow(display_, window_.window, -480, 0);
  XSync(display_, False);
  window_ = WindowGeometry(display_, window_.window);
  EXPECT_EQ(CropOnceTheWindowSettles({480, 270}), std::make_pair(480, 270));
}

TEST_F(ProgramTest, ResizedWindowKeepsTheLensInTheUpperHalf) {
  StartPage();
  StartProgram();
  XResizeWindow(display_, window_.window, 800, 601);
  XSync(display_, False);
  window_ = WindowGeometry(display_, window_.window);
  ASSERT_EQ(window_.width, 800);
  ASSERT_EQ(window_.height, 601);
  // The lens takes the upper half, rounded down; the text box gets the odd row.
  EXPECT_EQ(CropOnceTheWindowSettles({800, 300}), std::make_pair(800, 300));
}

TEST_F(ProgramTest, ZoomAtTheFloorKeepsTheProgramRunning) {
  StartPage();
  StartProgram();
  MovePointer(display_, 480, 400);
  // Past the floor of 1.0, then five up and six down: the floor again, never a zoom below it.
  for (int i = 0; i < 25; ++i) {
    PressButton(display_, 5, true);
    PressButton(display_, 5, false);
  }
  SleepMs(200);
  for (int i = 0; i < 5; ++i) {
    PressButton(display_, 4, true);
    PressButton(display_, 4, false);
  }
  for (int i = 0; i < 6; ++i) {
    PressButton(display_, 5, true);
    PressButton(display_, 5, false);
  }
  SleepMs(500);
  ASSERT_FALSE(WaitExit(program_, 0).has_value()) << Stderr();
  MovePointer(display_, kPointerX, kPointerY);
  ClickChord(display_);
  EXPECT_TRUE(WaitForCaptures(1)) << Stderr();
  EXPECT_FALSE(WaitExit(program_, 300).has_value()) << Stderr();
}

struct SessionCase {
  const char* variable;
  const char* value;
};

class WaylandSessionTest : public ProgramTest, public ::testing::WithParamInterface<SessionCase> {};

// The display is Xvfb, so the screen can be seen; the program still goes by what the session says
// it is, tells the user, and then works as usual.
TEST_P(WaylandSessionTest, NoticeInTheTextBoxAndOnStandardErrorThenCapturesAsUsual) {
  StartPage();
  setenv(GetParam().variable, GetParam().value, 1);
  StartProgram();
  unsetenv(GetParam().variable);
  const std::string notice = WaitForText("");
  EXPECT_NE(notice.find("only see the screen in an X11 session"), std::string::npos) << notice;
  EXPECT_NE(notice.find("choose an Xorg/X11 session at the login screen"), std::string::npos)
      << notice;
  EXPECT_NE(Stderr().find("scrivlume: " + notice + "\n"), std::string::npos) << Stderr();

  MovePointer(display_, kPointerX, kPointerY);
  SleepMs(300);
  ClickChord(display_);
  ASSERT_TRUE(WaitForCaptures(1)) << Stderr();
  EXPECT_EQ(WaitForText(notice), "The quick brown fox\r\njumps over 42 dogs\r\n");
}

INSTANTIATE_TEST_SUITE_P(Sessions, WaylandSessionTest,
                         ::testing::Values(SessionCase{"WAYLAND_DISPLAY", "wayland-0"},
                                           SessionCase{"XDG_SESSION_TYPE", "wayland"}));

}  // namespace
