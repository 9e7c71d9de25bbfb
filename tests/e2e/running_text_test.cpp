// End-to-end: the real program under a window manager, its lens on a page of running text larger
// than the lens, the pointer visible; the box holds the whole lines and the whole words.
// NOTE: GoogleTest comes before the X headers, whose macros (None, Bool) break it otherwise.
#include <gtest/gtest.h>
// The X headers after it.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "lens/lens.h"
#include "tests/pipeline/running_text.h"
#include "tests/pipeline/styled_pages.h"
#include "tests/support/child_process.h"
#include "tests/support/work_folder.h"
#include "tools/xdrive.h"

namespace {

namespace fs = std::filesystem;

// A page of running text on the screen, and where the lens is pointed on it.
struct PagePlace {
  const char* name;
  int x, y, width, height;
  std::vector<std::pair<int, int>> pointers;
};

TEST(RunningTextProgramTest, BoxHoldsTheWholeLinesAndWordsTheLensShows) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "this test runs under scripts/with-xvfb --wm";
  const fs::path work = MakeTempFolder("scrivlume-running-");
  ASSERT_TRUE(LinkEnglishData(work));
  FileWrites writes(work);
  ASSERT_TRUE(writes.Watching());
  const pid_t program = Spawn({SCRIVLUME_PROGRAM}, work, work / "stderr.txt");
  const auto box = WaitForWindow(display, "Scrivlume", 30000);
  ASSERT_TRUE(box.has_value());
  SleepMs(300);
  // The lens is the upper half of the program's client area, whatever size the manager gave it.
  const WindowBox client = WindowGeometry(display, box->window);
  const int lensWidth = client.width;
  const int lensHeight = client.height / 2;
  // Our window covers whatever of the page lies under it.
  const ScreenRect ourWindow{client.x, client.y, client.x + client.width, client.y + client.height};

  // Pointers over the page's middle, its left part near the lines' starts, and its right part
  // low on the page; then a page that runs on under our window, the lens's source 60 pixels right
  // of our window's edge, so that the reading widens into what our window leaves of the strip
  // beside it. Each pointer is moved off a line or word edge the lens would cut within a pixel or
  // two.
  const PagePlace pages[] = {
      {"beside our window", 980, 560, 900, 400, {{1420, 640}, {1230, 615}, {1650, 690}}},
      {"running on under our window",
       client.x + client.width - 400,
       150,
       1000,
       400,
       {{client.x + client.width + 60 + lensWidth / 4, 240}}},
  };
  std::string previous = "EditWindow";
  const bool noCut[4] = {false, false, false, false};
  int captures = 0;
  for (const PagePlace& place : pages) {
    SCOPED_TRACE(place.name);
    const fs::path boxes = work / "boxes.txt";
    fs::remove(boxes);
    const pid_t page =
        Spawn({SCRIVLUME_SAMPLE_PAGE, std::to_string(place.x), std::to_string(place.y),
               std::to_string(place.width), std::to_string(place.height), kRunningTextPage, "16",
               "left_ptr", "--boxes=" + boxes.string()},
              work, work / "page.err");
    const auto pageBox = WaitForWindowOf(display, "Scrivlume sample page", page, 10000);
    ASSERT_TRUE(pageBox.has_value());
    ASSERT_TRUE(WaitUntilDrawn(display, *pageBox, 30000));
    const WindowBox placed = WindowGeometry(display, pageBox->window);
    // The page writes its boxes as it draws; under the sanitizers that can come after the drawing
    // is seen on the screen.
    std::vector<DrawnLine> lines;
    for (int waited = 0; waited <= 30000 && lines.size() < 7; waited += 100) {
      lines = ReadWordBoxes(boxes.string(), placed.x, placed.y);
      if (lines.size() < 7) SleepMs(100);
    }
    ASSERT_EQ(lines.size(), 7U);
    ASSERT_GT(lines.back().bottom, lines.front().top + 100);
    for (auto [x, y] : place.pointers) {
      const LensState zoom;
      const ScreenRect source =
          SourceOffEdges(lines, zoom.zoom, &x, &y, lensWidth, lensHeight, 1920, 1080);
      SCOPED_TRACE("pointer at " + std::to_string(x) + ", " + std::to_string(y) + ", lens " +
                   std::to_string(lensWidth) + " x " + std::to_string(lensHeight));
      MovePointer(display, x, y);
      SleepMs(300);
      ClickChord(display);
      // The box is read once the capture's cut-out is written; an empty reading is looked at
      // again, as the program may still be busy putting the text in the box and not copy yet.
      ASSERT_TRUE(writes.WaitFor("cropped.bmp", ++captures, 60000, 50));
      std::string text = previous;
      for (int waited = 0; waited <= 20000 && (text.empty() || text == previous); waited += 300) {
        SelectAllAndCopy(display, box->x + box->width / 2, box->y + box->height * 3 / 4);
        text = ReadClipboard(display, 2000).value_or(previous);
      }
      const std::string meant = MeantText(lines, source, noCut, ourWindow);
      EXPECT_LE(CharacterErrorRate(meant, text), 0.05) << "meant:\n"
                                                       << CollapseWhitespace(meant) << "read:\n"
                                                       << CollapseWhitespace(text);
      previous = text;
    }
    kill(page, SIGTERM);
    WaitExit(page, 2000);
  }
  RequestClose(display, box->window);
  if (!WaitExit(program, 5000)) Stop(program);
  XCloseDisplay(display);
  std::error_code ignored;
  fs::remove_all(work, ignored);
}

}  // namespace
