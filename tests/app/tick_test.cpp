// The tick: the lens follows the pointer, the window stays on top, and the left Ctrl + left
// button chord triggers exactly one capture per press, on the fake platform.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "pipeline/snapshot_png.h"
#include "platform/fake/fake_platform.h"
#include "tests/app/app_test_support.h"
#include "tests/support/image_file.h"

namespace {

using TickTest = AppTest;

// The calls in `calls` that begin with none of `prefixes`.
std::vector<std::string> CallsBesides(const std::vector<std::string>& calls,
                                      const std::vector<std::string>& prefixes) {
  std::vector<std::string> others;
  for (const std::string& call : calls) {
    const bool listed = std::any_of(prefixes.begin(), prefixes.end(),
                                    [&](const std::string& p) { return call.rfind(p, 0) == 0; });
    if (!listed) others.push_back(call);
  }
  return others;
}

// An idle tick (left Ctrl up, no other window above ours: tests/app/on_top) makes each of these
// calls once, with these arguments, and no other: it neither restacks, nor photographs, nor asks
// about the buttons. Their order is free (the lens repaints later, from the message loop), so it
// is not checked.
TEST_F(TickTest, IdleTickPointsTheLensWithoutRestackingOrCapturing) {
  std::vector<std::string> tick;
  std::optional<RECT> source;
  RunProgram(
      100,
      [&] {
        FakeSetCursorPos(10, 10);
        FakeClearCalls();
        FakeAdvance(16);
        FakePumpFor(1);
        tick = FakeCalls();
        source = FakeMagSource(LensWindow());
      },
      200);
  const std::vector<std::string> expected = {
      "GetCursorPos()",
      "GetClientRect(Magnifier)",
      "MonitorFromPoint({10,10},2)",  // the pointer's monitor, MONITOR_DEFAULTTONEAREST
      "GetMonitorInfoA(",
      "MagSetWindowTransform(Magnifier,{2,0,0;0,2,0;0,0,1})",  // the zoom a new lens starts at
      "MagSetWindowSource(Magnifier,{0,0,480,135})",
      "GetWindow(LoupewiseWindow,3)",  // GW_HWNDPREV: does anything lie above our window?
      "InvalidateRect(Magnifier,null,1)",
      "GetAsyncKeyState(0xA2)",  // VK_LCONTROL
  };
  for (const std::string& call : expected) {
    EXPECT_EQ(std::count_if(tick.begin(), tick.end(),
                            [&](const std::string& c) { return c.rfind(call, 0) == 0; }),
              1)
        << call;
  }
  EXPECT_EQ(CallsBesides(tick, expected), std::vector<std::string>{});
  // Lens client 960 x 270 at zoom 2 around (10, 10): clamped into the top-left corner.
  ASSERT_TRUE(source.has_value());
  EXPECT_EQ(source->left, 0);
  EXPECT_EQ(source->top, 0);
  EXPECT_EQ(source->right, 480);
  EXPECT_EQ(source->bottom, 135);
  EXPECT_EQ(Captures(), 0);
}

// The pointer on the lens's text: the chord's capture takes the pointer style off the lens, has it
// repaint at once and the repaint reach the screen, and photographs, in that order; the
// photograph holds the screen without the pointer. The style stays off while left Ctrl is held
// and comes back when it is let go. Minimized, there is nothing to repaint and the capture goes
// on.
TEST_F(TickTest, CaptureHidesThePointerRepaintsCapturesAndRestoresInThatOrder) {
  struct Case {
    const char* name;
    bool minimized;
  };
  for (const Case c : {Case{"shown", false}, Case{"minimized", true}}) {
    StartAfresh();
    std::vector<std::string> calls;
    std::vector<FakePaint> paints;
    DWORD styleWhileHeld = 0;
    DWORD styleAfter = 0;
    bool pointerShownBefore = false;
    FakeAt(100, [&] {
      if (c.minimized) FakeUserMinimize(MainWindow());
      FakeSetCursorPos(480, 135);  // the lens (960 x 270 at the top-left) shows it at its centre
      FakePumpFor(40);
      // Between captures the message loop paints the lens with the pointer.
      pointerShownBefore = !FakePaints().empty() && FakePaints().back().pointer;
      FakeClearCalls();
      FakeSetKeyDown(VK_LCONTROL, true);
      FakeSetKeyDown(VK_LBUTTON, true);
      FakePumpFor(40);
      calls = FakeCalls();
      paints = FakePaints();
      styleWhileHeld = FakeStyle(LensWindow());
      FakeSetKeyDown(VK_LBUTTON, false);
      FakeSetKeyDown(VK_LCONTROL, false);
      FakePumpFor(40);
      styleAfter = FakeStyle(LensWindow());
    });
    FakeAt(600, [] { FakeUserClose(MainWindow()); });
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 0) << c.name;
    ASSERT_EQ(Captures(), 1) << c.name;
    EXPECT_TRUE(c.minimized || pointerShownBefore) << "the live lens shows the pointer";
    const auto at = [&](const std::string& prefix) {
      return std::find_if(calls.begin(), calls.end(),
                          [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }) -
             calls.begin();
    };
    const auto hide = at("SetWindowLongA(Magnifier,-16,0x50000000)");
    const auto update = at("UpdateWindow(Magnifier)");
    // The repaint is pushed to the screen before the photograph: a wait that takes and dispatches
    // no message (no time, no wake mask), and the compositor's next present.
    const auto wait = at("MsgWaitForMultipleObjects(0,null,0,0,0x0)");
    const auto present = at("DwmFlush()");
    const auto blit = at("BitBlt(");
    EXPECT_LT(hide, update) << c.name;
    EXPECT_LT(update, wait) << c.name;
    EXPECT_LT(update, present) << c.name;
    EXPECT_LT(wait, blit) << c.name;
    EXPECT_LT(present, blit) << c.name;
    EXPECT_EQ(FakeCallsOf("MsgWaitForMultipleObjects").size(), 1u) << c.name;
    EXPECT_EQ(FakeCallsOf("DwmFlush").size(), 1u) << c.name;
    EXPECT_LT(blit, static_cast<long>(calls.size())) << c.name;
    EXPECT_EQ(styleWhileHeld & MS_SHOWMAGNIFIEDCURSOR, 0U) << c.name;
    EXPECT_EQ(styleAfter & MS_SHOWMAGNIFIEDCURSOR, static_cast<DWORD>(MS_SHOWMAGNIFIEDCURSOR));
    // The repaint that UpdateWindow ran, before the photograph, left the pointer out.
    const auto synchronous = std::find_if(paints.begin(), paints.end(),
                                          [](const FakePaint& p) { return p.synchronous; });
    if (c.minimized) {
      EXPECT_EQ(synchronous, paints.end()) << "nothing on the screen to repaint";
    } else {
      ASSERT_NE(synchronous, paints.end());
      EXPECT_FALSE(synchronous->pointer);
      EXPECT_EQ(static_cast<long>(synchronous->callIndex), update + 1);
      // No pointer pixel in the photograph: the lens's centre holds the screen's own pixel.
      const std::size_t centre = (std::size_t{1079 - 140} * 1920 + 490) * 4;
      const uint32_t want = FakeDefaultPixel(490, 140);
      const unsigned char* photo = App.photos.latest.pixels.data();
      EXPECT_EQ(photo[centre], want & 0xFF);
      EXPECT_EQ(photo[centre + 1], (want >> 8) & 0xFF);
      EXPECT_EQ(photo[centre + 2], (want >> 16) & 0xFF);
    }
  }
}

// One key or button change, at a virtual time in milliseconds after start.
struct KeyEvent {
  uint64_t at;
  int key;
  bool down;
};

struct ChordCase {
  const char* name;
  bool swapped;  // left-handed: the physical right button is the primary one
  std::vector<KeyEvent> events;
  int captures;
};

// Ticks come at 16, 32, ... ms: events at 120 and 121 fall between the ticks at 112 and 128, so a
// press and release there is a tap that no tick sees down.
TEST_F(TickTest, ChordCapturesOncePerPressOfThePrimaryButtonWithLeftCtrl) {
  const ChordCase cases[] = {
      {"held across many ticks", false, {{100, VK_LCONTROL, true}, {120, VK_LBUTTON, true}}, 1},
      {"held before the first tick", false, {{0, VK_LCONTROL, true}, {0, VK_LBUTTON, true}}, 1},
      {"tap between two ticks",
       false,
       {{100, VK_LCONTROL, true}, {120, VK_LBUTTON, true}, {121, VK_LBUTTON, false}},
       1},
      {"tap, and Ctrl let go before the next tick",
       false,
       {{100, VK_LCONTROL, true},
        {120, VK_LBUTTON, true},
        {121, VK_LBUTTON, false},
        {122, VK_LCONTROL, false}},
       1},
      {"tap before Ctrl",
       false,
       {{120, VK_LBUTTON, true}, {121, VK_LBUTTON, false}, {122, VK_LCONTROL, true}},
       0},
      {"right Ctrl never", false, {{100, VK_RCONTROL, true}, {120, VK_LBUTTON, true}}, 0},
      {"right Ctrl tap never",
       false,
       {{100, VK_RCONTROL, true}, {120, VK_LBUTTON, true}, {121, VK_LBUTTON, false}},
       0},
      {"AltGr (left Ctrl with right Alt) held never",
       false,
       {{100, VK_LCONTROL, true}, {100, VK_RMENU, true}, {120, VK_LBUTTON, true}},
       0},
      {"AltGr tap never",
       false,
       {{100, VK_LCONTROL, true},
        {100, VK_RMENU, true},
        {120, VK_LBUTTON, true},
        {121, VK_LBUTTON, false}},
       0},
      {"swapped: the right button held",
       true,
       {{100, VK_LCONTROL, true}, {120, VK_RBUTTON, true}},
       1},
      {"swapped: a tap of the right button",
       true,
       {{100, VK_LCONTROL, true}, {120, VK_RBUTTON, true}, {121, VK_RBUTTON, false}},
       1},
      {"swapped: the left button held never",
       true,
       {{100, VK_LCONTROL, true}, {120, VK_LBUTTON, true}},
       0},
      {"swapped: a tap of the left button never",
       true,
       {{100, VK_LCONTROL, true}, {120, VK_LBUTTON, true}, {121, VK_LBUTTON, false}},
       0},
      {"unswapped: the right button never",
       false,
       {{100, VK_LCONTROL, true}, {120, VK_RBUTTON, true}, {121, VK_RBUTTON, false}},
       0},
      {"button first, then left Ctrl",
       false,
       {{100, VK_LBUTTON, true}, {300, VK_LCONTROL, true}},
       1},
      {"Ctrl alone", false, {{100, VK_LCONTROL, true}}, 0},
      {"button again while Ctrl held",
       false,
       {{100, VK_LCONTROL, true},
        {120, VK_LBUTTON, true},
        {200, VK_LBUTTON, false},
        {300, VK_LBUTTON, true}},
       2},
      {"Ctrl again while button held",
       false,
       {{100, VK_LCONTROL, true},
        {120, VK_LBUTTON, true},
        {200, VK_LCONTROL, false},
        {300, VK_LCONTROL, true}},
       2},
      {"released and pressed again between two ticks",
       false,
       {{100, VK_LCONTROL, true},
        {120, VK_LBUTTON, true},
        {200, VK_LBUTTON, false},
        {201, VK_LBUTTON, true}},
       2},
  };
  for (const ChordCase& c : cases) {
    StartAfresh();
    FakeSetButtonsSwapped(c.swapped);
    for (const KeyEvent& e : c.events) {
      FakeAt(e.at, [e] { FakeSetKeyDown(e.key, e.down); });
    }
    FakeAt(600, [] { FakeUserClose(MainWindow()); });
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 0) << c.name;
    EXPECT_EQ(Captures(), c.captures) << c.name;
  }
}

// The tick asks about left Ctrl and the button one after the other; the user may act in between.
// Ctrl let go and a click a moment later (a plain click after a shortcut) is no chord, even when
// the click lands between the two questions; with Ctrl still held it is one.
TEST_F(TickTest, AClickAsLeftCtrlIsLetGoBetweenThePollsQuestionsIsNoChord) {
  struct Case {
    const char* name;
    bool ctrlLetGo;
    int captures;
  };
  const Case cases[] = {
      {"Ctrl let go, then the click", true, 0},
      {"the click with Ctrl held", false, 1},
  };
  for (const Case& c : cases) {
    StartAfresh();
    FakeAt(100, [] { FakeSetKeyDown(VK_LCONTROL, true); });
    // Before the next tick, whose first question about the key is the chord's poll.
    FakeAt(200, [c] {
      FakeAfterNextKeyQuery(VK_LCONTROL, [c] {
        if (c.ctrlLetGo) FakeSetKeyDown(VK_LCONTROL, false);
        FakeSetKeyDown(VK_LBUTTON, true);
      });
    });
    FakeAt(300, [] { FakeSetKeyDown(VK_LBUTTON, false); });
    FakeAt(350, [] { FakeSetKeyDown(VK_LCONTROL, false); });
    FakeAt(600, [] { FakeUserClose(MainWindow()); });
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 0) << c.name;
    EXPECT_EQ(Captures(), c.captures) << c.name;
  }
}

// The user lets go of the button and presses it again while the pipeline runs, and holds it or
// lets go again: nothing is queued. Held, the next tick sees the chord still down; tapped, the
// press arrives after the capture and is dropped with everything the user did during it.
TEST_F(TickTest, ChordPressedAgainDuringACaptureIsNotQueued) {
  for (const bool tapped : {false, true}) {
    StartAfresh();
    bool releasedDuringCapture = false;
    FakeSetScreenPixels([&](int x, int y) {
      if (x == 0 && y == 0 && !releasedDuringCapture) {
        FakeSetKeyDown(VK_LBUTTON, false);
        FakeSetKeyDown(VK_LBUTTON, true);
        if (tapped) FakeSetKeyDown(VK_LBUTTON, false);
        releasedDuringCapture = true;
      }
      return FakeDefaultPixel(x, y);
    });
    RunProgram(
        100,
        [] {
          FakeSetKeyDown(VK_LCONTROL, true);
          FakeSetKeyDown(VK_LBUTTON, true);
        },
        500);
    EXPECT_TRUE(releasedDuringCapture) << (tapped ? "tapped" : "held");
    EXPECT_EQ(Captures(), 1) << (tapped ? "tapped" : "held");
  }
}

// Holds left Ctrl and the left button down.
void PressChord() {
  FakeSetKeyDown(VK_LCONTROL, true);
  FakeSetKeyDown(VK_LBUTTON, true);
}

// A working folder in which the engine cannot start.
struct MissingDataCase {
  const char* name;
  // Prepares "tessdata" in the working folder, or leaves it out.
  std::function<void()> prepare;
};

// A byte of the data file and the value it is changed to.
struct ByteChange {
  std::size_t offset;
  unsigned char value;
};

// Copies the installed English data into "tessdata" with `changes` made to it.
void WriteDamagedData(const std::vector<ByteChange>& changes) {
  std::filesystem::create_directory("tessdata");
  std::ifstream in(std::filesystem::path(SCRIVLUME_TESSDATA_DIR) / "eng.traineddata",
                   std::ios::binary);
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(data.size(), 200U);
  for (const ByteChange& change : changes) data[change.offset] = static_cast<char>(change.value);
  std::ofstream("tessdata/eng.traineddata", std::ios::binary)
      .write(data.data(), static_cast<std::streamsize>(data.size()));
}

TEST_F(TickTest, WithoutRecognitionDataTheBoxSaysWhyAndEachCaptureStillWritesTheScreen) {
  // The damaged files change one to three bytes of the table of 24 eight-byte offsets that
  // follows the entry count at the head of the file: the engine throws std::length_error from
  // its Init, or ends its process, on each; the data is tried in a child process first.
  const bool data = EnglishDataInstalled();
  const MissingDataCase cases[] = {
      {"no tessdata", [] {}},
      {"empty tessdata", [] { std::filesystem::create_directory("tessdata"); }},
      {"corrupt eng.traineddata",
       [] {
         std::filesystem::create_directory("tessdata");
         std::FILE* data = std::fopen("tessdata/eng.traineddata", "wb");
         ASSERT_NE(data, nullptr);
         std::fputs("not recognition data at all", data);
         std::fclose(data);
       }},
      {"offset table: byte 67 = 80",
       [] {
         WriteDamagedData({{67, 80}});
       }},
      {"offset table: byte 181 = 143",
       [] {
         WriteDamagedData({{181, 143}});
       }},
      {"offset table: byte 19 = 56",
       [] {
         WriteDamagedData({{19, 56}});
       }},
      // The engine's own assertion ends its process (abort()) on this one.
      {"offset table: byte 172 = 0x89",
       [] {
         WriteDamagedData({{172, 0x89}});
       }},
  };
  const std::string expected =
      "Could not initialize tesseract.\r\nThe English recognition data (eng.traineddata) could "
      "not be loaded from " +
      (workDirectory_ / "tessdata").string() + ".";
  for (const MissingDataCase& c : cases) {
    if (!data && std::strncmp(c.name, "offset table", 12) == 0) continue;
    std::filesystem::remove_all("tessdata");
    std::filesystem::remove("out.png");
    c.prepare();
    StartAfresh();
    std::string before;
    std::vector<std::string> crop;
    RunProgram(
        100,
        [&] {
          before = FakeText(EditWindow());
          PressChord();
          FakeAt(FakeNow() + 40, [&] { crop = FakeCallsOf("ClientToScreen"); });
        },
        300);
    EXPECT_EQ(before, expected) << c.name;
    ASSERT_EQ(Captures(), 1) << c.name;
    EXPECT_EQ(FakeText(EditWindow()), expected) << c.name;
    EXPECT_EQ(ImageFileSize("out.png"), std::make_pair(1920, 1080)) << c.name;
    // Both corners of the lens client area are mapped to the screen.
    EXPECT_EQ(crop.size(), 2U);
    EXPECT_FALSE(std::filesystem::exists("cropped.bmp")) << c.name;
  }
}

// Renders two lines of black text on white into the lens's screen area (the main window sits at
// the top-left corner, the lens in its upper half), and returns the screen, top-down.
std::vector<uint32_t> ScreenWithText() {
  return TextImage(1920, 1080, 48, {{40, 100, "Scrivlume reads"}, {40, 180, "the screen 42"}});
}

TEST_F(TickTest, CaptureRecognizesTheLensAreaIntoTheTextBox) {
  if (!LinkTessdata()) GTEST_SKIP() << "no English recognition data installed";
  FakeSetScreenImage(ScreenWithText());
  RunProgram(100, PressChord, 300);
  ASSERT_EQ(Captures(), 1);
  EXPECT_EQ(FakeText(EditWindow()), "Scrivlume reads\r\nthe screen 42\r\n");
  // The cut-out is the lens control's screen rectangle: 960 x 270 at (0, 0).
  EXPECT_EQ(ImageFileSize("cropped.bmp"), std::make_pair(960, 270));
}

// An 8K monitor's photograph (7680 x 4320 x 4 bytes, more than the 64 MiB a fixed frame buffer
// held) is taken whole: text at the screen's bottom edge, under a lens kept inside the screen
// there, is read.
TEST_F(TickTest, AnEightKScreenIsPhotographedWholeAndReadAtItsBottomEdge) {
  if (!LinkTessdata()) GTEST_SKIP() << "no English recognition data installed";
  constexpr int kWidth = 7680;
  constexpr int kHeight = 4320;
  // Two lines drawn near the bottom right, on white.
  constexpr int kTextLeft = 5200;
  constexpr int kTextTop = kHeight - 200;
  const std::vector<uint32_t> textImage =
      TextImage(900, 200, 40, {{20, 70, "Bottom of the screen"}, {20, 140, "read whole 8K"}});
  FakeSetScreenSize(kWidth, kHeight);
  FakeSetScreenPixels([&](int x, int y) -> uint32_t {
    if (x < kTextLeft || x >= kTextLeft + 900 || y < kTextTop || y >= kTextTop + 200) {
      return 0xFFFFFF;
    }
    return textImage[static_cast<std::size_t>(y - kTextTop) * 900 + (x - kTextLeft)];
  });
  RunProgram(
      100,
      [] {
        FakeSetCursorPos(5500, kHeight - 5);
        PressChord();
      },
      2000);
  ASSERT_EQ(Captures(), 1);
  EXPECT_EQ(App.photos.latest.frame.rows, kHeight);
  EXPECT_EQ(ImageFileSize("out.png"), std::make_pair(kWidth, kHeight));
  const std::string text = FakeText(EditWindow());
  EXPECT_NE(text.find("Bottom of the screen"), std::string::npos) << text;
  EXPECT_NE(text.find("read whole 8K"), std::string::npos) << text;
}

// "cropped.bmp" that cannot be written (a FIFO would have hung the window for good, a folder made
// the write fail silently): the text is still recognized, and one line above it says why the
// cut-out is not the lens's, in the box and on standard error.
TEST_F(TickTest, CutOutThatCannotBeWrittenIsNoticedAboveTheRecognizedText) {
  if (!LinkTessdata()) GTEST_SKIP() << "no English recognition data installed";
  struct CutOutCase {
    const char* name;
    std::function<bool()> make;
    const char* reason;
  };
  const CutOutCase cases[] = {
      {"FIFO", [] { return mkfifo("cropped.bmp", 0644) == 0; },
       "it is a named pipe (FIFO), not a regular file"},
      {"folder", [] { return std::filesystem::create_directory("cropped.bmp"); }, "it is a folder"},
  };
  for (const CutOutCase& c : cases) {
    StartAfresh();
    std::filesystem::remove_all("cropped.bmp");
    ASSERT_TRUE(c.make()) << c.name;
    FakeSetScreenImage(ScreenWithText());
    testing::internal::CaptureStderr();
    RunProgram(100, PressChord, 300);
    const std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Captures(), 1) << c.name;
    EXPECT_EQ(FakeText(EditWindow()), "Could not write cropped.bmp in " + workDirectory_.string() +
                                          ": " + c.reason +
                                          "\r\nScrivlume reads\r\nthe screen 42\r\n")
        << c.name;
    EXPECT_EQ(messages, "Error opening cropped.bmp for writing\n") << c.name;
  }
  std::filesystem::remove_all("cropped.bmp");
}

// A second monitor beside the primary (1920 x 1080 at (0, 0)).
struct SecondMonitorCase {
  const char* name;
  RECT second;
  POINT nearThePrimary;  // a pointer position on the second monitor, at its edge facing the primary
};

// The lens follows the pointer onto the second monitor and stays on it at the edge it shares with
// the primary; with the window dragged there, the photograph is that monitor and the cut-out is
// exactly the lens's part of it.
TEST_F(TickTest, OnASecondMonitorTheLensStaysOnItAndThePhotographHoldsTheMovedLens) {
  if (!LinkTessdata()) GTEST_SKIP() << "no English recognition data installed";
  const SecondMonitorCase cases[] = {
      {"right of the primary", {1920, 0, 3200, 1024}, {1920, 500}},
      {"left of the primary", {-1280, 0, 0, 1024}, {-1, 500}},
  };
  for (const SecondMonitorCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeReset();
    App.chord.down = false;
    App.zoom = LensState{};
    std::filesystem::remove("out.png");
    std::filesystem::remove("cropped.bmp");
    FakeSetOtherMonitors({c.second});
    std::optional<RECT> middle;
    std::optional<RECT> edge;
    const POINT lensCorner{c.second.left + 100, 120};
    RunProgram(
        100,
        [&] {
          FakeSetCursorPos(c.second.left + 640, 512);
          FakeAt(FakeNow() + 40, [&] {
            middle = FakeMagSource(LensWindow());
            FakeSetCursorPos(c.nearThePrimary.x, c.nearThePrimary.y);
          });
          FakeAt(FakeNow() + 80, [&] {
            edge = FakeMagSource(LensWindow());
            // The user drags the window onto the second monitor (the fake has no frame).
            SetWindowPos(MainWindow(), nullptr, lensCorner.x, lensCorner.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER);
          });
          FakeAt(FakeNow() + 120, PressChord);
        },
        400);
    // The lens client is 960 x 270: at zoom 2 the source is 480 x 135.
    ASSERT_TRUE(middle.has_value());
    EXPECT_EQ(middle->left, c.second.left + 400);
    EXPECT_EQ(middle->top, 445);
    ASSERT_TRUE(edge.has_value());
    EXPECT_GE(edge->left, c.second.left);
    EXPECT_LE(edge->right, c.second.right);
    EXPECT_EQ(edge->right - edge->left, 480);
    ASSERT_EQ(Captures(), 1);

    EXPECT_EQ(ImageFileSize("out.png"), std::make_pair(1280, 1024));
    const auto [photograph, photographWidth] = ImageFilePixels("out.png");
    const auto [cutOut, cutOutWidth] = ImageFilePixels("cropped.bmp");
    ASSERT_EQ(photographWidth, 1280);
    ASSERT_EQ(ImageFileSize("cropped.bmp"), std::make_pair(960, 270)) << "the crop missed";
    // The photograph's corner is the second monitor's corner on the screen.
    EXPECT_EQ(photograph[0], FakeDefaultPixel(c.second.left, c.second.top) & 0xFFFFFFU);
    int differing = 0;
    for (int y = 0; y < 270; ++y) {
      for (int x = 0; x < 960; ++x) {
        const std::size_t inPhotograph =
            static_cast<std::size_t>(lensCorner.y - c.second.top + y) * 1280 +
            static_cast<std::size_t>(lensCorner.x - c.second.left + x);
        if (photograph[inPhotograph] != cutOut[static_cast<std::size_t>(y) * 960 + x]) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << "cropped.bmp is not the lens's part of out.png";
  }
}

// True if every byte of `bytes` from `begin` to `end` is zero.
bool AllZero(const unsigned char* bytes, size_t begin, size_t end) {
  return std::all_of(bytes + begin, bytes + end, [](unsigned char byte) { return byte == 0; });
}

TEST_F(TickTest, EachCaptureStartsFromZeroedBuffersAfterALargerScreenAndALongerText) {
  if (!LinkTessdata()) GTEST_SKIP() << "no English recognition data installed";
  FakeSetScreenImage(ScreenWithText());
  RunProgram(
      100,
      [] {
        PressChord();
        FakeAt(FakeNow() + 40, [] {
          // The first capture has read two lines from the full 1920 x 1080 screen.
          ASSERT_GT(App.text.size(), 20U);
          FakeSetKeyDown(VK_LBUTTON, false);
          FakeSetScreenSize(800, 600);
          FakeSetScreenPixels([](int, int) { return 0xFFFFFFU; });
        });
        FakeAt(FakeNow() + 80, [] { FakeSetKeyDown(VK_LBUTTON, true); });
      },
      400);
  ASSERT_EQ(Captures(), 2);
  // The second capture wrote an 800 x 600 white screen and found no text: nothing of the first
  // screen or the first text is left anywhere in the buffers.
  const size_t frameBytes = size_t{800} * 600 * 4;
  const unsigned char* photo = App.photos.latest.pixels.data();
  EXPECT_EQ(photo[0], 0xFF);
  EXPECT_EQ(photo[frameBytes - 2], 0xFF);
  EXPECT_TRUE(AllZero(photo, frameBytes, App.photos.latest.pixels.size()));
  EXPECT_EQ(App.text, "");
}

// Releases the file but reports the final flush as failed, as a disk that just filled does.
int CloseButFailTheFlush(std::FILE* file) {
  std::fclose(file);
  errno = ENOSPC;
  return EOF;
}

// A capture whose photograph could not be written completely: what stands in the working folder
// or which writer the capture uses, the line it must print and the reason the box must give.
struct FailedWriteCase {
  const char* name;
  std::function<void()> prepare;
  PngWriteFunction writer;
  const char* message;
  const char* reason;
};

// A failed write leaves one line in the box that names out.png, the folder and the reason, instead
// of recognizing an older photograph or leaving an empty box; the next good capture replaces it.
TEST_F(TickTest, FailedSnapshotWriteSaysWhyInTheBoxAndTheNextGoodCaptureReplacesIt) {
  if (!LinkTessdata()) GTEST_SKIP() << "no English recognition data installed";
  const FailedWriteCase cases[] = {
      // The open fails before anything is touched: the older photograph stays in out.png.
      {"open fails", [] {},
       [](const char*, int32_t width, int32_t height, unsigned char* pixels, std::size_t capacity) {
         return WriteSnapshotPng("no-such-folder/out.png", width, height, pixels, capacity);
       },
       "Error opening no-such-folder/out.png for writing\n", "No such file or directory"},
      // Everything but the final flush went through: out.png may look whole but is not trusted.
      {"final flush fails", [] {},
       [](const char* path, int32_t width, int32_t height, unsigned char* pixels,
          std::size_t capacity) {
         return WriteSnapshotPngWith(path, width, height, pixels, capacity,
                                     AllocateRowPointersFromHeap, CloseButFailTheFlush);
       },
       "Error writing out.png\n", "No space left on device"},
      {"a folder named out.png",
       [] {
         std::filesystem::remove("out.png");
         std::filesystem::create_directory("out.png");
       },
       WriteSnapshotPng, "Error opening out.png for writing\n", "it is a folder"},
  };
  const std::vector<uint32_t> screen = ScreenWithText();
  for (const FailedWriteCase& c : cases) {
    StartAfresh();
    // An older photograph whose text recognition would find.
    std::vector<unsigned char> old(screen.size() * 4);
    for (std::size_t y = 0; y < 1080; ++y) {
      std::memcpy(old.data() + static_cast<std::size_t>(1079 - y) * 1920 * 4,
                  screen.data() + static_cast<std::size_t>(y) * 1920, std::size_t{1920} * 4);
    }
    ASSERT_TRUE(WriteSnapshotPng("out.png", 1920, 1080, old.data(), old.size()).ok());
    std::filesystem::remove("cropped.bmp");
    c.prepare();
    FakeSetScreenImage(screen);
    App.pngWriter = c.writer;
    std::string afterFailure;
    bool cutOutAfterFailure = true;
    testing::internal::CaptureStderr();
    RunProgram(
        100,
        [&] {
          // Some text in the box that the failed capture must not leave standing either.
          SetWindowTextA(EditWindow(), "from before");
          PressChord();
          FakeAt(FakeNow() + 40, [&] {
            afterFailure = FakeText(EditWindow());
            cutOutAfterFailure = std::filesystem::exists("cropped.bmp");
            // The user clears the way; the next press writes and reads as usual.
            FakeSetKeyDown(VK_LBUTTON, false);
            std::filesystem::remove("out.png");
            App.pngWriter = WriteSnapshotPng;
          });
          FakeAt(FakeNow() + 80, [] { FakeSetKeyDown(VK_LBUTTON, true); });
        },
        400);
    const std::string messages = testing::internal::GetCapturedStderr();
    App.pngWriter = WriteSnapshotPng;
    EXPECT_EQ(afterFailure,
              "Could not write out.png in " + workDirectory_.string() + ": " + c.reason)
        << c.name;
    EXPECT_FALSE(cutOutAfterFailure) << c.name << ": the older photograph was read back";
    EXPECT_EQ(messages, c.message) << c.name;
    ASSERT_EQ(Captures(), 3) << c.name;  // the script's own text, then the two captures'
    EXPECT_EQ(FakeText(EditWindow()), "Scrivlume reads\r\nthe screen 42\r\n") << c.name;
  }
}

// A screen the system will not let the program photograph (a locked session, a secure desktop)
// gives a notice naming the refused call; out.png keeps the last good photograph.
TEST_F(TickTest, FailedScreenCaptureSaysWhyInTheBoxAndKeepsTheLastPhotograph) {
  for (const char* call : {"BitBlt", "GetDIBits"}) {
    StartAfresh();
    std::filesystem::remove("out.png");
    FakeFailNext(call);
    testing::internal::CaptureStderr();
    RunProgram(100, PressChord, 300);
    const std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Captures(), 1) << call;
    EXPECT_EQ(FakeText(EditWindow()),
              std::string("Could not capture the screen: ") + call +
                  " failed (the screen cannot be read while the session is locked or a secure "
                  "desktop shows). Try again when the screen is back.")
        << call;
    EXPECT_NE(messages.find(std::string("scrivlume: Could not capture the screen: ") + call +
                            " failed\n"),
              std::string::npos)
        << messages;
    EXPECT_FALSE(std::filesystem::exists("out.png")) << call << ": a blank photograph was stored";
  }
}

}  // namespace

// A capture asked for from outside the program (`scrivlume --capture`, where the desktop shows the
// program no chord) and how it is answered.
struct RequestCase {
  const char* name;
  int requests;            // asked for before the same tick
  const char* failedCall;  // a photograph the system refuses, or nullptr
  bool chordToo;           // the chord pressed at the same tick
  int captures;
  std::vector<bool> answers;
};

// Each request captures as the chord would, once for all the requests waiting at a tick (and for
// a chord at the same tick), and is answered only after the capture ran: "done", or "failed" when
// the photograph failed. No request, no answer.
TEST_F(TickTest, CaptureRequestCapturesOnceAndIsAnsweredAfterTheCapture) {
  if (!LinkTessdata()) GTEST_SKIP() << "no English recognition data installed";
  const RequestCase cases[] = {
      {"one request", 1, nullptr, false, 1, {true}},
      {"two requests at one tick", 2, nullptr, false, 1, {true, true}},
      {"request and chord at one tick", 1, nullptr, true, 1, {true}},
      {"refused photograph", 1, "BitBlt", false, 1, {false}},
      {"chord alone", 0, nullptr, true, 1, {}},
  };
  for (const RequestCase& c : cases) {
    StartAfresh();
    std::filesystem::remove("out.png");
    FakeSetScreenImage(ScreenWithText());
    std::vector<bool> answersBeforeTheTick;
    testing::internal::CaptureStderr();
    RunProgram(
        100,
        [&] {
          if (c.failedCall != nullptr) FakeFailNext(c.failedCall);
          for (int i = 0; i < c.requests; ++i) FakeRequestCapture();
          if (c.chordToo) PressChord();
          answersBeforeTheTick = FakeCaptureAnswers();
        },
        300);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(answersBeforeTheTick.empty()) << c.name << ": answered before any capture";
    EXPECT_EQ(Captures(), c.captures) << c.name;
    EXPECT_EQ(FakeCaptureAnswers(), c.answers) << c.name;
    EXPECT_EQ(std::filesystem::exists("out.png"), c.failedCall == nullptr) << c.name;
    if (c.failedCall == nullptr) {
      EXPECT_EQ(FakeText(EditWindow()), "Scrivlume reads\r\nthe screen 42\r\n") << c.name;
    }
  }
}

namespace {

// True while either spare kept beside "out.png" and "cropped.bmp" is in the working folder.
bool SparesThere() {
  return std::filesystem::exists(".out.png.tmp") || std::filesystem::exists(".cropped.bmp.tmp");
}

struct EndCase {
  const char* name;
  std::function<void()> end;  // what happens to the running program after two captures
  bool sparesGoAtOnce;        // the spares are gone as soon as `end` returns
  bool windowClosed;          // the program ended before the user closed the window
  bool sparesAfterTheRun;
};

}  // namespace

// The spares two captures leave are removed however the program ends: a stop request (SIGTERM,
// SIGINT, SIGHUP; the console's close, log-off and shut-down) closes the window as its close
// button does, and the session's end removes them at once, since Windows then ends the process
// without the message loop's end. A session end that was called off removes nothing.
TEST_F(TickTest, AStopRequestOrTheSessionsEndRemovesTheSpares) {
  if (!LinkTessdata()) GTEST_SKIP() << "no English recognition data installed";
  const EndCase cases[] = {
      {"stop request", [] { EXPECT_TRUE(FakeRequestStop()); }, false, true, false},
      {"session ends", [] { SendMessageA(MainWindow(), WM_ENDSESSION, TRUE, 0); }, true, false,
       false},
      {"session end called off", [] { SendMessageA(MainWindow(), WM_ENDSESSION, FALSE, 0); }, false,
       false, false},
  };
  for (const EndCase& c : cases) {
    StartAfresh();
    FakeSetScreenImage(ScreenWithText());
    bool sparesBefore = false;
    bool sparesRightAfter = false;
    bool closedByTheUser = false;  // the program still ran when the user closed its window
    testing::internal::CaptureStderr();
    FakeAt(100, [] { FakeRequestCapture(); });
    FakeAt(400, [] { FakeRequestCapture(); });
    FakeAt(700, [&] {
      sparesBefore = SparesThere();
      c.end();
      sparesRightAfter = SparesThere();
    });
    FakeAt(1000, [&] {
      closedByTheUser = MainWindow() != nullptr;
      if (closedByTheUser) FakeUserClose(MainWindow());
    });
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 0) << c.name;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Captures(), 2) << c.name;
    EXPECT_TRUE(sparesBefore) << c.name << ": two captures leave their spares";
    EXPECT_EQ(sparesRightAfter, !c.sparesGoAtOnce) << c.name;
    EXPECT_EQ(closedByTheUser, !c.windowClosed) << c.name;
    EXPECT_EQ(SparesThere(), c.sparesAfterTheRun) << c.name;
  }
}
