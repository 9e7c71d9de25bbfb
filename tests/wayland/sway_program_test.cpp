// End-to-end on a headless sway session: the program opens a native Wayland window, says at
// start what this desktop lets it see, and `scrivlume --capture`, run the way a sway key binding
// runs it (`swaymsg exec`), photographs the screen drawn by another Wayland client; where the
// desktop has a GlobalShortcuts portal (the fake one here), its shortcut captures too.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/image_file.h"
#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;

// The desktop colour of the page that fills the screen under the program's window.
constexpr uint32_t kGround = 0x3366CC;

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
    for (pid_t* child : {&program_, &page_, &portal_}) {
      if (*child > 0) {
        kill(*child, SIGTERM);
        if (!WaitExit(*child, 5000)) Stop(*child);
      }
    }
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  // True when sway's tree holds a window named `name`.
  static bool WindowShown(const std::string& name) {
    return CommandOutput("swaymsg -t get_tree").find("\"name\": \"" + name + "\"") !=
           std::string::npos;
  }

  fs::path work_;
  pid_t page_ = -1;
  pid_t program_ = -1;
  pid_t portal_ = -1;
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
  ASSERT_TRUE(WaitUntil([] { return WindowShown("Scrivlume"); }, 30000))
      << ReadText(work_ / "stderr.txt");
  // A native Wayland window, not an XWayland one (sway here has no XWayland at all).
  EXPECT_NE(CommandOutput("swaymsg -t get_tree").find("\"shell\": \"xdg_shell\""),
            std::string::npos);
  const std::string said = ReadText(work_ / "stderr.txt");
  EXPECT_NE(said.find("On this Wayland desktop Scrivlume photographs the screen, but it is not "
                      "told where the pointer is"),
            std::string::npos)
      << said;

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

}  // namespace
