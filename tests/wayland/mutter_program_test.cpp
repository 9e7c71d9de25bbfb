// End-to-end on headless mutter (scripts/with-mutter): the program takes its frames and the
// pointer from a PipeWire screen cast with the pointer as metadata, as GNOME's cast gives them.
// The test sets the cast up through Mutter's own D-Bus API (no dialog) and moves Mutter's virtual
// pointer over a page another Wayland client draws; captures are asked for with
// `scrivlume --capture`, as a GNOME custom shortcut runs it.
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

#include "platform/wayland/wayland_pipewire.h"
#include "tests/support/capture_times.h"
#include "tests/support/child_process.h"
#include "tests/support/image_file.h"
#include "tests/support/work_folder.h"
#include "tests/wayland/mutter_remote.h"

namespace {

namespace fs = std::filesystem;

// The page: a desktop-coloured window filling the monitor with an amber panel in its middle.
// Mutter opens the program's window later, near the top-left corner, above the page; the points
// the test looks at lie right of and below it.
constexpr uint32_t kGround = 0x3366CC;
constexpr uint32_t kPanel = 0xFFD27F;
constexpr int kPanelLeft = 700;
constexpr int kPanelTop = 300;
constexpr int kPanelRight = 1920 - kPanelLeft;
constexpr int kPanelBottom = 1080 - kPanelTop;
// The page's line of red text, two columns in: right of the panel, clear of the program.
constexpr uint32_t kInk = 0xCC0000;
constexpr int kTextColumn = 300;

// How many pixels of the monitor, as the test's own cast shows it now, are the text's red ink
// with at most a trace of what lies under it; -1 without a frame.
long InkOnScreen() {
  std::vector<uint8_t> frame;
  if (!WaylandCopyCastFrame(0, 0, 1920, 1080, &frame)) return -1;
  long count = 0;
  for (std::size_t i = 0; i < frame.size(); i += 4) {
    count += frame[i + 2] > 0x80 && frame[i + 1] < 0x40 && frame[i] < 0x30 ? 1 : 0;
  }
  return count;
}

// The middle of the last word of the first line the page's --boxes file lists, in its window's
// pixels ("top bottom|left right word|...").
std::optional<std::pair<int, int>> LastWordMiddle(const fs::path& boxes) {
  const std::string text = ReadText(boxes);
  const std::string line = text.substr(0, text.find('\n'));
  const std::size_t last = line.rfind('|');
  double top = 0;
  double bottom = 0;
  double left = 0;
  double right = 0;
  if (last == std::string::npos || std::sscanf(line.c_str(), "%lf %lf", &top, &bottom) != 2 ||
      std::sscanf(line.c_str() + last + 1, "%lf %lf", &left, &right) != 2) {
    return std::nullopt;
  }
  return std::make_pair(static_cast<int>((left + right) / 2), static_cast<int>((top + bottom) / 2));
}

// How many pixels of the image have exactly `colour`.
long CountColour(const std::vector<uint32_t>& pixels, uint32_t colour) {
  return static_cast<long>(std::count(pixels.begin(), pixels.end(), colour));
}

class MutterProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("WAYLAND_DISPLAY"), nullptr)
        << "these tests run under scripts/with-mutter";
    std::string error;
    ASSERT_TRUE(StartMutterCast(&cast_, &error)) << error;
    // The test's own view of the monitor, a second cast read with the program's PipeWire code:
    // it shows the lens between captures, which repaint the lens themselves.
    ASSERT_TRUE(StartMutterCast(&watch_, &error, false)) << error;
    ASSERT_TRUE(WaylandStartCast(-1, watch_.node, POINT{0, 0}));
    work_ = MakeTempFolder("scrivlume-mutter-");
    // The capture command finds this working folder through its absolute paths.
    fs::permissions(work_, fs::perms::owner_all, fs::perm_options::replace);
    ASSERT_TRUE(LinkEnglishData(work_));
  }

  void TearDown() override {
    for (pid_t* child : {&program_, &page_}) {
      if (*child > 0) {
        kill(*child, SIGTERM);
        if (!WaitExit(*child, 5000)) Stop(*child);
      }
    }
    WaylandStopCast();
    StopMutterCast(&watch_);
    StopMutterCast(&cast_);
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  // Starts the page, then the program on the cast, and waits until the program takes captures.
  void StartPageAndProgram() {
    page_ = Spawn({SCRIVLUME_SAMPLE_PAGE, "0", "0", "1920", "1080", "\t\tThe quick brown fox", "32",
                   "--column=" + std::to_string(kTextColumn), "--ink=" + Hex(kInk),
                   "--scroll-on-usr1", "--ground=" + Hex(kGround),
                   "--panel=" + Hex(kPanel) + "," + std::to_string(kPanelLeft) + "," +
                       std::to_string(kPanelTop),
                   "--boxes=" + (work_ / "boxes.txt").string()},
                  work_, work_ / "page.txt");
    ASSERT_TRUE(WaitUntil([this] { return fs::exists(work_ / "boxes.txt"); }, 30000))
        << ReadText(work_ / "page.txt");
    setenv("SCRIVLUME_TEST_CAST_NODE", std::to_string(cast_.node).c_str(), 1);
    setenv("SCRIVLUME_CAPTURE_TIMES", (work_ / "times.txt").c_str(), 1);
    program_ = Spawn({SCRIVLUME_CAST_PROGRAM}, work_, work_ / "stderr.txt");
    unsetenv("SCRIVLUME_TEST_CAST_NODE");
    unsetenv("SCRIVLUME_CAPTURE_TIMES");
    // The program answers captures once its window and message loop are there.
    ASSERT_TRUE(WaitUntil([&] { return Capture() == 0; }, 60000)) << ReadText(work_ / "stderr.txt");
  }

  // Runs `scrivlume --capture` as a desktop shortcut would; its exit status, its message in
  // `said`.
  int Capture(std::string* said = nullptr) {
    return RunCaptureCommand(SCRIVLUME_PROGRAM, work_ / "command.txt", said);
  }

  // Moves the pointer to (x, y) and captures until the lens's source, as the capture used it, is
  // centred there (the pointer's metadata reaches the program with the cast's next frame) and two
  // photographs in a row agree (the compositor's opening animation of the window is over); the
  // lens and the source, the photograph's pixels in `shot`, or nullopt when that never came.
  std::optional<std::pair<LensRect, LensRect>> CaptureWithPointerAt(int x, int y,
                                                                    std::vector<uint32_t>* shot) {
    if (!MoveMutterPointer(cast_, x, y)) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<uint32_t> before;
    while (std::chrono::steady_clock::now() < deadline) {
      std::string said;
      if (Capture(&said) != 0) {
        ADD_FAILURE() << said << ReadText(work_ / "stderr.txt");
        return std::nullopt;
      }
      const auto area = LastLensArea(work_ / "times.txt");
      if (!area || (area->second.left + area->second.right) / 2 != x ||
          std::abs((area->second.top + area->second.bottom) / 2 - y) > 1) {
        continue;
      }
      *shot = ImageFilePixels(work_ / "out.png").first;
      if (*shot == before) return area;
      before = *shot;
    }
    return std::nullopt;
  }

  // 0xRRGGBB as six hex digits.
  static std::string Hex(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFFu);
    return text;
  }

  MutterCast cast_;
  MutterCast watch_;
  fs::path work_;
  pid_t page_ = -1;
  pid_t program_ = -1;
};

TEST_F(MutterProgramTest, LensFollowsThePointerAndTheCaptureIsTheMonitorAsDrawn) {
  ASSERT_NO_FATAL_FAILURE(StartPageAndProgram());
  EXPECT_NE(ReadText(work_ / "stderr.txt").find("sees the screen through a screen cast"),
            std::string::npos)
      << ReadText(work_ / "stderr.txt");

  // The pointer on the panel's lower part, away from its text and from the program's window.
  constexpr int kOnPanelX = 1150;
  constexpr int kOnPanelY = 720;
  std::vector<uint32_t> panelShot;
  const auto onPanel = CaptureWithPointerAt(kOnPanelX, kOnPanelY, &panelShot);
  ASSERT_TRUE(onPanel) << ReadText(work_ / "stderr.txt");
  ASSERT_EQ(ImageFileSize(work_ / "out.png"), std::make_pair(1920, 1080));
  const auto at = [&](int x, int y) { return panelShot[static_cast<std::size_t>(y) * 1920 + x]; };
  // The photograph is the monitor as the page draws it, exactly, wherever the program is not.
  for (const auto& [x, y] : {std::pair{1900, 20}, std::pair{1500, 1000}, std::pair{20, 1060}}) {
    EXPECT_EQ(at(x, y), kGround) << x << "," << y;
  }
  for (const auto& [x, y] : {std::pair{kPanelRight - 2, kPanelBottom - 2}, std::pair{1100, 700}}) {
    EXPECT_EQ(at(x, y), kPanel) << x << "," << y;
  }
  // The cast sends the pointer beside the frames, so none is drawn into the photograph.
  for (int y = kOnPanelY - 4; y < kOnPanelY + 24; ++y) {
    for (int x = kOnPanelX - 4; x < kOnPanelX + 16; ++x)
      ASSERT_EQ(at(x, y), kPanel) << x << "," << y;
  }

  // The pointer on the desktop colour far from the panel: the lens shows no amber any more. What
  // the lens showed of the panel is the difference, as much of the lens as the source covered of
  // the panel.
  std::vector<uint32_t> groundShot;
  ASSERT_TRUE(CaptureWithPointerAt(1500, 950, &groundShot)) << ReadText(work_ / "stderr.txt");
  const LensRect& lens = onPanel->first;
  const LensRect& source = onPanel->second;
  const long lensPixels = (lens.right - lens.left) * (lens.bottom - lens.top);
  const double covered =
      static_cast<double>((std::min<long>(source.right, kPanelRight) - source.left) *
                          (std::min<long>(source.bottom, kPanelBottom) - source.top)) /
      static_cast<double>((source.right - source.left) * (source.bottom - source.top));
  const long lensAmber = CountColour(panelShot, kPanel) - CountColour(groundShot, kPanel);
  EXPECT_GT(lensAmber, static_cast<long>(0.9 * covered * lensPixels))
      << "covered " << covered << " of a lens of " << lensPixels;
  EXPECT_LT(lensAmber, static_cast<long>(1.1 * covered * lensPixels) + 1);

  // Between captures (which repaint the lens themselves) the lens shows what the page shows under
  // the still pointer: its text, then nothing once the page has scrolled its line away.
  const long pageInk = InkOnScreen();
  ASSERT_GT(pageInk, 0);
  const auto text = LastWordMiddle(work_ / "boxes.txt");
  ASSERT_TRUE(text) << ReadText(work_ / "boxes.txt");
  ASSERT_TRUE(MoveMutterPointer(cast_, text->first, text->second));
  EXPECT_TRUE(WaitUntil([&] { return InkOnScreen() > 2 * pageInk; }, 30000))
      << InkOnScreen() << " red pixels, the page alone " << pageInk;
  kill(page_, SIGUSR1);
  EXPECT_TRUE(WaitUntil([] { return InkOnScreen() == 0; }, 30000))
      << InkOnScreen() << " red pixels left on the screen; pointer " << text->first << ","
      << text->second << " boxes " << ReadText(work_ / "boxes.txt");
}

TEST_F(MutterProgramTest, AnEndedCastIsSaidAndTheProgramKeepsRunning) {
  ASSERT_NO_FATAL_FAILURE(StartPageAndProgram());
  // The desktop ends the cast (as when the user revokes the sharing).
  StopMutterCast(&cast_);
  ASSERT_TRUE(WaitUntil(
      [this] {
        return ReadText(work_ / "stderr.txt").find("the screen cast ended") != std::string::npos;
      },
      30000))
      << ReadText(work_ / "stderr.txt");
  // No picture: the next capture fails and says so, and asks the desktop for a new cast (no
  // portal answers on this bus, which is said too); the program still runs.
  std::string said;
  EXPECT_NE(Capture(&said), 0);
  EXPECT_NE(said.find("the capture failed"), std::string::npos) << said;
  EXPECT_TRUE(WaitUntil(
      [this] {
        return ReadText(work_ / "stderr.txt").find("Screen sharing ended") != std::string::npos;
      },
      30000))
      << ReadText(work_ / "stderr.txt");
  EXPECT_FALSE(WaitExit(program_, 0).has_value());
}

}  // namespace
