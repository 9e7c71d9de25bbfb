// End-to-end on a headless GNOME session (scripts/with-gnome): gnome-shell with the real
// xdg-desktop-portal and its GNOME backend. The program asks the ScreenCast portal for the
// monitor, and GNOME shows its "Screen Share" dialog, which the test answers as a person would:
// it reads the dialog's words off the screen (through a cast of its own, with Tesseract) and
// clicks them with Mutter's virtual pointer. The page is another Wayland client's window of
// running text; captures are asked for with `scrivlume --capture`, as a GNOME custom shortcut
// runs it, and the text box is read through the accessibility bus, as a screen reader reads it.
// The cases run in order in one session, and the last in a later session with the same data
// and state folders (tests/wayland/CMakeLists.txt).
#include <atspi/atspi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/wayland/wayland_pipewire.h"
#include "tests/pipeline/running_text.h"
#include "tests/pipeline/styled_pages.h"
#include "tests/support/capture_times.h"
#include "tests/support/child_process.h"
#include "tests/support/image_file.h"
#include "tests/support/work_folder.h"
#include "tests/wayland/mutter_remote.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The page's paper, a colour nothing else on GNOME's screen has.
constexpr uint32_t kPaper = 0xFFFDF0;
constexpr uint32_t kEscape = 0xff1b;

// A rectangle on the screen, right and bottom outside.
struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The monitor as the test's own cast shows it now, 0xRRGGBB per pixel; empty without a frame.
std::vector<uint32_t> ScreenNow() {
  WaylandWaitForCastFrame(WaylandCastFrameCount(), 200);
  std::vector<uint8_t> frame;
  if (!WaylandCopyCastFrame(0, 0, kWidth, kHeight, &frame)) return {};
  std::vector<uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<uint32_t>(frame[i * 4 + 2]) << 16 |
                static_cast<uint32_t>(frame[i * 4 + 1]) << 8 | frame[i * 4];
  }
  return pixels;
}

// The bounding box of the pixels where two screens differ; empty when they agree.
Box Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  Box box{kWidth, kHeight, 0, 0};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
      if (a[i] == b[i]) continue;
      box = Box{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                std::max(box.bottom, y + 1)};
    }
  }
  return box.right > box.left ? box : Box{};
}

// The bounding box of the pixels of `colour`.
Box ColourBox(const std::vector<uint32_t>& pixels, uint32_t colour) {
  Box box{kWidth, kHeight, 0, 0};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (pixels[static_cast<std::size_t>(y) * kWidth + x] != colour) continue;
      box = Box{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                std::max(box.bottom, y + 1)};
    }
  }
  return box.right > box.left ? box : Box{};
}

// A word read off the screen and its middle.
struct ScreenWord {
  std::string text;
  int x = 0;
  int y = 0;
};

// The words in `box` of the screen, read by Tesseract from the pixels doubled (the dialog's
// text is small); `tessdata` holds eng.traineddata.
std::vector<ScreenWord> WordsOnScreen(const std::vector<uint32_t>& pixels, const Box& box,
                                      const fs::path& tessdata) {
  std::vector<ScreenWord> words;
  tesseract::TessBaseAPI engine;
  if (pixels.empty() || box.right <= box.left || engine.Init(tessdata.c_str(), "eng") != 0) {
    return words;
  }
  engine.SetVariable("user_defined_dpi", "192");
  const int width = (box.right - box.left) * 2;
  const int height = (box.bottom - box.top) * 2;
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p =
          pixels[static_cast<std::size_t>(box.top + y / 2) * kWidth + box.left + x / 2];
      unsigned char* out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      out[0] = static_cast<unsigned char>(p >> 16);
      out[1] = static_cast<unsigned char>(p >> 8);
      out[2] = static_cast<unsigned char>(p);
    }
  }
  engine.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
  engine.SetImage(rgb.data(), width, height, 3, width * 3);
  if (engine.Recognize(nullptr) != 0) return words;
  std::unique_ptr<tesseract::ResultIterator> it(engine.GetIterator());
  if (!it) return words;
  do {
    std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    if (text && it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
      words.push_back(
          ScreenWord{text.get(), box.left + (left + right) / 4, box.top + (top + bottom) / 4});
    }
  } while (it->Next(tesseract::RIL_WORD));
  engine.End();
  return words;
}

// The words as one line, for failure messages.
std::string Said(const std::vector<ScreenWord>& words) {
  std::string line;
  for (const ScreenWord& w : words)
    line += w.text + "@" + std::to_string(w.x) + "," + std::to_string(w.y) + " ";
  return line;
}

// The first word that contains `part`, the rightmost one when `rightmost`.
std::optional<ScreenWord> FindWord(const std::vector<ScreenWord>& words, const std::string& part,
                                   bool rightmost = false) {
  std::optional<ScreenWord> found;
  for (const ScreenWord& w : words) {
    if (w.text.find(part) == std::string::npos) continue;
    if (!found || (rightmost && w.x > found->x)) found = w;
    if (!rightmost) break;
  }
  return found;
}

// The program's text box as the accessibility bus shows it: the text of the first text object
// of the application named "scrivlume"; nullopt when there is none.
std::optional<std::string> FindBoxText(AtspiAccessible* node, int depth) {
  if (node == nullptr || depth > 20) return std::nullopt;
  if (atspi_accessible_get_role(node, nullptr) == ATSPI_ROLE_TEXT) {
    AtspiText* text = atspi_accessible_get_text_iface(node);
    if (text != nullptr) {
      gchar* content = atspi_text_get_text(text, 0, -1, nullptr);
      g_object_unref(text);
      if (content != nullptr) {
        std::string result = content;
        g_free(content);
        return result;
      }
    }
  }
  const int children = atspi_accessible_get_child_count(node, nullptr);
  for (int i = 0; i < children; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
    std::optional<std::string> found = FindBoxText(child, depth + 1);
    if (child != nullptr) g_object_unref(child);
    if (found) return found;
  }
  return std::nullopt;
}

// The program's text box, read through the accessibility bus.
std::optional<std::string> BoxText() {
  AtspiAccessible* desktop = atspi_get_desktop(0);
  std::optional<std::string> text;
  const int apps = atspi_accessible_get_child_count(desktop, nullptr);
  for (int i = 0; i < apps && !text; ++i) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
    if (app == nullptr) continue;
    gchar* name = atspi_accessible_get_name(app, nullptr);
    if (name != nullptr && std::string(name) == "scrivlume") text = FindBoxText(app, 0);
    g_free(name);
    g_object_unref(app);
  }
  g_object_unref(desktop);
  return text;
}

// The lens, its source and our window from the last "area" line of the capture times file.
struct Area {
  Box shown;
  Box source;
  Box window;
};

// The last "area" line of the capture times file.
std::optional<Area> LastArea(const fs::path& times) {
  std::istringstream lines(ReadText(times));
  std::optional<Area> last;
  std::string line;
  while (std::getline(lines, line)) {
    Area a;
    if (std::sscanf(line.c_str(), "area %d %d %d %d %d %d %d %d %d %d %d %d", &a.shown.left,
                    &a.shown.top, &a.shown.right, &a.shown.bottom, &a.source.left, &a.source.top,
                    &a.source.right, &a.source.bottom, &a.window.left, &a.window.top,
                    &a.window.right, &a.window.bottom) == 12) {
      last = a;
    }
  }
  return last;
}

class GnomeProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("WAYLAND_DISPLAY"), nullptr)
        << "these tests run under scripts/with-gnome";
    std::string error;
    ASSERT_TRUE(StartMutterCast(&remote_, &error)) << error;
    ASSERT_TRUE(StartMutterCast(&watch_, &error, false)) << error;
    ASSERT_TRUE(WaylandStartCast(-1, watch_.node, POINT{0, 0}));
    ASSERT_TRUE(WaylandWaitForCastFrame(0, 10000));
    ASSERT_EQ(atspi_init() >= 0, true);
    work_ = MakeTempFolder("scrivlume-gnome-");
    fs::permissions(work_, fs::perms::owner_all, fs::perm_options::replace);
    ASSERT_TRUE(LinkEnglishData(work_));
    ASSERT_NO_FATAL_FAILURE(ShowPage());
  }

  void TearDown() override {
    for (pid_t* child : {&program_, &page_}) StopChild(child);
    WaylandStopCast();
    StopMutterCast(&watch_);
    StopMutterCast(&remote_);
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  static void StopChild(pid_t* child) {
    if (*child <= 0) return;
    kill(*child, SIGTERM);
    if (!WaitExit(*child, 5000)) Stop(*child);
    *child = -1;
  }

  // Shows the page of running text over the whole monitor, its lines from 920 pixels in (GNOME
  // opens our window near the top-left corner, so they run on under its right part), and leaves
  // GNOME's overview (where a session starts), as a person would with Escape; keeps where GNOME
  // put the page and the screen as it is with the page alone.
  void ShowPage() {
    std::string text;
    for (const std::string& line : RunningTextLines()) {
      text += (text.empty() ? "" : "\\n") + std::string("\t\t\t") + line;
    }
    page_ = Spawn(
        {SCRIVLUME_SAMPLE_PAGE, "0", "0", std::to_string(kWidth), std::to_string(kHeight), text,
         "16", "--column=300", "--ground=FFFDF0", "--boxes=" + (work_ / "boxes.txt").string()},
        work_, work_ / "page.txt");
    ASSERT_TRUE(WaitUntil([this] { return fs::exists(work_ / "boxes.txt"); }, 30000))
        << ReadText(work_ / "page.txt");
    const auto pageShown = [] {
      const Box paper = ColourBox(ScreenNow(), kPaper);
      return paper.right - paper.left > kWidth * 9 / 10 &&
             paper.bottom - paper.top > kHeight * 8 / 10;
    };
    ASSERT_TRUE(WaitUntil(
        [&] {
          if (pageShown()) return true;
          PressMutterKey(remote_, kEscape, true);
          PressMutterKey(remote_, kEscape, false);
          return WaitUntil(pageShown, 2000);
        },
        30000));
    // The window's opening animation is over once two screens agree.
    ASSERT_TRUE(WaitUntil(
        [this] {
          std::vector<uint32_t> now = ScreenNow();
          const bool same = !now.empty() && now == pageAlone_;
          pageAlone_ = std::move(now);
          return same;
        },
        30000));
    const Box paper = ColourBox(pageAlone_, kPaper);
    lines_ = ReadWordBoxes((work_ / "boxes.txt").string(), paper.left, paper.top);
    ASSERT_EQ(lines_.size(), 7U);
  }

  // Starts the program in the working folder.
  void StartProgram() {
    setenv("SCRIVLUME_CAPTURE_TIMES", (work_ / "times.txt").c_str(), 1);
    program_ = Spawn({SCRIVLUME_PROGRAM}, work_, work_ / "stderr.txt");
    unsetenv("SCRIVLUME_CAPTURE_TIMES");
  }

  std::string Stderr() const { return ReadText(work_ / "stderr.txt"); }

  // Runs `scrivlume --capture`; its exit status, its message in `said`.
  int Capture(std::string* said = nullptr) {
    return RunCaptureCommand(SCRIVLUME_PROGRAM, work_ / "command.txt", said);
  }

  // Clicks the left button at (x, y).
  void ClickAt(int x, int y) {
    ASSERT_TRUE(MoveMutterPointer(remote_, x, y));
    WaylandWaitForCastFrame(WaylandCastFrameCount(), 300);
    ASSERT_TRUE(PressMutterButton(remote_, true));
    ASSERT_TRUE(PressMutterButton(remote_, false));
  }

  // The words where the screen differs from the page alone: our window and any dialog.
  std::vector<ScreenWord> WordsOverThePage() {
    const std::vector<uint32_t> now = ScreenNow();
    if (now.empty()) return {};
    return WordsOnScreen(now, Difference(pageAlone_, now), work_ / "tessdata");
  }

  // Waits for GNOME's share dialog: its words once its title and Cancel button show.
  std::vector<ScreenWord> WaitForDialog() {
    std::vector<ScreenWord> words;
    WaitUntil(
        [&] {
          words = WordsOverThePage();
          return FindWord(words, "Cancel") && FindWord(words, "Screen") && FindWord(words, "Share");
        },
        60000);
    return words;
  }

  // Answers the share dialog: the monitor, then Share; or Cancel.
  void AnswerDialog(bool share) {
    const std::vector<ScreenWord> words = WaitForDialog();
    const auto cancel = FindWord(words, "Cancel");
    std::optional<ScreenWord> screen;
    std::optional<ScreenWord> title;
    for (const ScreenWord& w : words) {
      if (!cancel || std::abs(w.y - cancel->y) > 8 || w.x < cancel->x) continue;
      if (w.text == "Screen" && !screen) screen = w;
      if (w.text == "Share" && screen && !title && w.x > screen->x) title = w;
    }
    ASSERT_TRUE(cancel && screen && title) << "no share dialog: " << Said(words) << Stderr();
    // NOTE: the Share button's white-on-blue word is not read reliably; it stands in the header
    // bar as far right of the centred title as Cancel stands left of it.
    const ScreenWord button{"Share", screen->x + title->x - cancel->x, cancel->y};
    if (!share) {
      ASSERT_NO_FATAL_FAILURE(ClickAt(cancel->x, cancel->y));
      return;
    }
    // The monitor's row is the only list entry, under the dialog's explanation.
    const auto monitor = FindWord(words, "Meta");
    ASSERT_TRUE(monitor) << "no monitor in the dialog: " << Said(words);
    ASSERT_NO_FATAL_FAILURE(ClickAt(monitor->x, monitor->y));
    WaylandWaitForCastFrame(WaylandCastFrameCount(), 500);
    ASSERT_NO_FATAL_FAILURE(ClickAt(button.x, button.y));
  }

  // Moves the pointer to (x, y) and captures until the lens's source is centred there (the
  // pointer reaches the program with the cast's metadata) and two photographs in a row agree;
  // the area the capture used, or nullopt when that never came.
  std::optional<Area> CaptureWithPointerAt(int x, int y) {
    if (!MoveMutterPointer(remote_, x, y)) return std::nullopt;
    std::vector<uint32_t> before;
    for (int attempt = 0; attempt < 40; ++attempt) {
      std::string said;
      if (Capture(&said) != 0) {
        ADD_FAILURE() << said << Stderr();
        return std::nullopt;
      }
      const auto area = LastArea(work_ / "times.txt");
      if (!area || (area->source.left + area->source.right) / 2 != x ||
          std::abs((area->source.top + area->source.bottom) / 2 - y) > 1) {
        continue;
      }
      std::vector<uint32_t> shot = ImageFilePixels(work_ / "out.png").first;
      if (shot == before) return area;
      before = std::move(shot);
    }
    return std::nullopt;
  }

  // Waits until the box shows text other than `previous`; that text.
  std::string WaitForBox(const std::string& previous) {
    std::string text;
    WaitUntil(
        [&] {
          const auto now = BoxText();
          text = now.value_or("");
          return now && !now->empty() && *now != previous;
        },
        30000);
    return text;
  }

  // Our window as the screen shows it: the columns and rows below GNOME's top bar (whose labels
  // follow the focus) where at least a tenth of the screen's height or width differs from the
  // page alone (a window's worth, not a stray repaint of a word), its shadow included.
  Box OurWindow(const std::vector<uint32_t>& now) const {
    const int top = ColourBox(pageAlone_, kPaper).top;
    std::vector<int> columns(kWidth, 0);
    std::vector<int> rows(kHeight, 0);
    for (int y = top; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
        if (now[i] == pageAlone_[i]) continue;
        ++columns[static_cast<std::size_t>(x)];
        ++rows[static_cast<std::size_t>(y)];
      }
    }
    Box box{kWidth, kHeight, 0, 0};
    for (int x = 0; x < kWidth; ++x) {
      if (columns[static_cast<std::size_t>(x)] < kHeight / 10) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x + 1);
    }
    for (int y = 0; y < kHeight; ++y) {
      if (rows[static_cast<std::size_t>(y)] < kWidth / 10) continue;
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y + 1);
    }
    return box.right > box.left && box.bottom > box.top ? box : Box{};
  }

  // Captures with the pointer on the page's text right of our window, where GNOME put it: the
  // lens's source 60 pixels right of the window's shadow, so that the reading widens into what
  // the window leaves of the lines beside it, then further right; each pointer moved off a line
  // or word edge the lens would cut within a pixel or two.
  void ReadBesideOurWindow(int places) {
    const Box window = OurWindow(ScreenNow());
    ASSERT_GT(window.right, window.left);
    const DrawnLine& first = lines_[1];
    const auto rough =
        CaptureWithPointerAt(window.right + 400, static_cast<int>((first.top + first.bottom) / 2));
    ASSERT_TRUE(rough) << Stderr();
    const int lensWidth = rough->shown.right - rough->shown.left;
    const int lensHeight = rough->shown.bottom - rough->shown.top;
    const int sourceWidth = rough->source.right - rough->source.left;
    const float zoom = static_cast<float>(lensWidth) / static_cast<float>(sourceWidth);
    const int lefts[] = {window.right + 60, window.right + 300};
    for (int i = 0; i < places; ++i) {
      const DrawnLine& line = lines_[i == 0 ? 1 : 4];
      int x = std::min(kWidth - sourceWidth / 2 - 1, lefts[i] + sourceWidth / 2);
      int y = static_cast<int>((line.top + line.bottom) / 2);
      SourceOffEdges(lines_, zoom, &x, &y, lensWidth, lensHeight, kWidth, kHeight);
      CaptureAndRead(x, y);
    }
  }

  // The checks of a capture with the pointer at (x, y): the photograph is the screen exactly
  // where our window is not, the cut-out is the lens's rectangle as the screen shows it, and
  // the box reads what the lens shows.
  void CaptureAndRead(int x, int y) {
    SCOPED_TRACE("pointer at " + std::to_string(x) + "," + std::to_string(y));
    const std::string previous = BoxText().value_or("");
    const auto area = CaptureWithPointerAt(x, y);
    ASSERT_TRUE(area) << Stderr();
    SCOPED_TRACE("the program's window " + std::to_string(area->window.left) + "," +
                 std::to_string(area->window.top) + "-" + std::to_string(area->window.right) + "," +
                 std::to_string(area->window.bottom));
    const auto [shot, shotWidth] = ImageFilePixels(work_ / "out.png");
    ASSERT_EQ(shotWidth, kWidth);
    ASSERT_EQ(shot.size(), static_cast<std::size_t>(kWidth) * kHeight);
    // Our window is where the screen differs from the page alone (its shadow included).
    const std::vector<uint32_t> now = ScreenNow();
    const Box window = OurWindow(now);
    ASSERT_GT(window.right, window.left);
    long outside = 0;
    long wrong = 0;
    Box wrongBox{kWidth, kHeight, 0, 0};
    for (int py = 0; py < kHeight; ++py) {
      for (int px = 0; px < kWidth; ++px) {
        if (window.Holds(px, py)) continue;
        const std::size_t i = static_cast<std::size_t>(py) * kWidth + px;
        ++outside;
        if (shot[i] == now[i]) continue;
        ++wrong;
        wrongBox = Box{std::min(wrongBox.left, px), std::min(wrongBox.top, py),
                       std::max(wrongBox.right, px + 1), std::max(wrongBox.bottom, py + 1)};
      }
    }
    EXPECT_GT(outside, static_cast<long>(kWidth) * kHeight / 2);
    EXPECT_EQ(wrong, 0) << "pixels other than the screen's outside our window " << window.left
                        << "," << window.top << "-" << window.right << "," << window.bottom
                        << "; they lie in " << wrongBox.left << "," << wrongBox.top << "-"
                        << wrongBox.right << "," << wrongBox.bottom;
    // The cut-out is the lens as the photograph shows it, inside our window, and the lens is
    // where the program says: its rectangle on the screen now shows what the cut-out shows.
    const Box& lens = area->shown;
    const auto [cut, cutWidth] = ImageFilePixels(work_ / "cropped.bmp");
    ASSERT_EQ(cutWidth, lens.right - lens.left);
    ASSERT_EQ(cut.size(), static_cast<std::size_t>(cutWidth) * (lens.bottom - lens.top));
    EXPECT_TRUE(window.Holds(lens.left, lens.top) && window.Holds(lens.right - 1, lens.bottom - 1))
        << "lens " << lens.left << "," << lens.top << "-" << lens.right << "," << lens.bottom;
    long unlike = 0;
    for (int py = lens.top; py < lens.bottom; ++py) {
      for (int px = lens.left; px < lens.right; ++px) {
        const uint32_t c = cut[static_cast<std::size_t>(py - lens.top) * cutWidth + px - lens.left];
        unlike += c != shot[static_cast<std::size_t>(py) * kWidth + px] ? 1 : 0;
      }
    }
    EXPECT_EQ(unlike, 0);
    // The lens shows the page magnified: mostly paper, not our window's title bar or box.
    long paper = 0;
    for (uint32_t c : cut) paper += c == kPaper ? 1 : 0;
    EXPECT_GT(paper, static_cast<long>(cut.size()) / 2) << "of " << cut.size();
    const bool noCut[4] = {false, false, false, false};
    const ScreenRect source{area->source.left, area->source.top, area->source.right,
                            area->source.bottom};
    const ScreenRect ours{window.left, window.top, window.right, window.bottom};
    const std::string meant = MeantText(lines_, source, noCut, ours);
    ASSERT_FALSE(CollapseWhitespace(meant).empty());
    const std::string read = WaitForBox(previous);
    EXPECT_LE(CharacterErrorRate(meant, read), 0.02) << "meant:\n"
                                                     << CollapseWhitespace(meant) << "\nread:\n"
                                                     << CollapseWhitespace(read);
  }

  MutterCast remote_;
  MutterCast watch_;
  fs::path work_;
  pid_t page_ = -1;
  pid_t program_ = -1;
  std::vector<uint32_t> pageAlone_;
  std::vector<DrawnLine> lines_;
};

// A person's first start: the dialog refused, then granted at the next capture.
TEST_F(GnomeProgramTest, AFirstStartAnswersTheDialogOnceAndTheLensReadsThePage) {
  StartProgram();
  // Refused: the notice, and the program goes on.
  ASSERT_NO_FATAL_FAILURE(AnswerDialog(false));
  ASSERT_TRUE(WaitUntil(
      [this] { return Stderr().find("Screen sharing was refused") != std::string::npos; }, 30000))
      << Stderr();
  EXPECT_FALSE(WaitExit(program_, 0).has_value());
  // The next capture has no picture, says so in this desktop's words, and asks again; this time
  // the monitor is shared.
  std::string said;
  EXPECT_NE(Capture(&said), 0);
  EXPECT_NE(Stderr().find("Could not capture the screen: the desktop shares no screen"),
            std::string::npos)
      << Stderr();
  EXPECT_EQ(Stderr().find("BitBlt"), std::string::npos) << Stderr();
  ASSERT_NO_FATAL_FAILURE(AnswerDialog(true));
  ASSERT_TRUE(WaitUntil([this] { return Capture() == 0; }, 60000)) << Stderr();
  ReadBesideOurWindow(2);
  // The grant is kept where the desktop keeps screen-cast permissions.
  const char* data = std::getenv("XDG_DATA_HOME");
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(fs::exists(fs::path(data) / "flatpak/db/screencast"));
}

// A second start in the same session asks nothing: the kept permission stands.
TEST_F(GnomeProgramTest, ASecondStartShowsNoDialog) {
  StartProgram();
  ASSERT_TRUE(WaitUntil([this] { return Capture() == 0; }, 60000)) << Stderr();
  ReadBesideOurWindow(1);
  EXPECT_FALSE(FindWord(WordsOverThePage(), "Cancel"));
}

// Run in a new session with the same data and state folders (a later login).
TEST_F(GnomeProgramTest, ALaterSessionShowsNoDialog) {
  StartProgram();
  ASSERT_TRUE(WaitUntil([this] { return Capture() == 0; }, 60000)) << Stderr();
  ReadBesideOurWindow(2);
  EXPECT_FALSE(FindWord(WordsOverThePage(), "Cancel"));
}

}  // namespace
