// Start-up, layout, wheel and shut-down of the main window, on the fake platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/lens_tick.h"
#include "platform/fake/fake_platform.h"
#include "tests/app/app_test_support.h"

namespace {

using WindowTest = AppTest;

// Index of the first logged call that starts with `prefix`, or -1.
int IndexOf(const std::vector<std::string>& calls, const std::string& prefix) {
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
  }
  return -1;
}

TEST_F(WindowTest, ScreenAccessNoticeFillsTheTextBoxAndStandardErrorOnceUntilACapture) {
  // With recognition data, so that the notice is the only thing the box has to say.
  if (!LinkTessdata()) GTEST_SKIP() << "English recognition data not installed";
  FakeSetScreenAccessNotice("No screen in this session.");
  testing::internal::CaptureStderr();
  std::string shown;
  FakeAt(150, [] {
    FakeSetKeyDown(VK_LCONTROL, true);
    FakeSetKeyDown(VK_LBUTTON, true);
  });
  EXPECT_EQ(RunProgram(
                100, [&] { shown = FakeText(EditWindow()); }, 400),
            0);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(shown, "No screen in this session.");
  const std::string line = "scrivlume: No screen in this session.\n";
  const size_t first = errors.find(line);
  EXPECT_NE(first, std::string::npos) << errors;
  EXPECT_EQ(errors.find(line, first + 1), std::string::npos) << errors;
  // The program runs on: a capture replaces the notice with whatever it read.
  EXPECT_EQ(Captures(), 1);
  EXPECT_EQ(FakeText(EditWindow()).find("No screen"), std::string::npos);
}

TEST_F(WindowTest, AScreenAccessChangeDuringTheRunReplacesTheBoxTextAndIsPrintedOnce) {
  if (!LinkTessdata()) GTEST_SKIP() << "English recognition data not installed";
  FakeAt(150, [] { FakePostScreenAccessChange("Screen sharing ended."); });
  testing::internal::CaptureStderr();
  std::string before;
  std::string after;
  FakeAt(300, [&] { after = FakeText(EditWindow()); });
  EXPECT_EQ(RunProgram(
                100, [&] { before = FakeText(EditWindow()); }, 400),
            0);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(before.find("Screen sharing"), std::string::npos) << before;
  EXPECT_EQ(after, "Screen sharing ended.");
  const std::string line = "scrivlume: Screen sharing ended.\n";
  const size_t first = errors.find(line);
  EXPECT_NE(first, std::string::npos) << errors;
  EXPECT_EQ(errors.find(line, first + 1), std::string::npos) << errors;
}

TEST_F(WindowTest, OpensWithTheFixedValuesAndClosesWithExitCodeZero) {
  // With recognition data the box opens with its fixed text; without, with the reason why not.
  const bool engine = LinkTessdata();
  bool checked = false;
  const int exitCode = RunProgram(
      100,
      [&] {
        const auto windowClass = FakeRegisteredClass("LoupewiseWindow");
        ASSERT_TRUE(windowClass.has_value());
        EXPECT_EQ(windowClass->style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
        EXPECT_NE(windowClass->hCursor, nullptr);
        EXPECT_EQ(reinterpret_cast<intptr_t>(windowClass->hbrBackground), COLOR_BTNFACE + 1);
        EXPECT_EQ(windowClass->hIcon, nullptr);
        EXPECT_EQ(windowClass->cbWndExtra, 0);

        HWND main = MainWindow();
        EXPECT_EQ(FakeText(main), "Scrivlume");
        EXPECT_EQ(FakeExStyle(main), static_cast<DWORD>(WS_EX_LAYERED | WS_EX_TOPMOST));
        EXPECT_EQ(FakeStyle(main) & WS_OVERLAPPEDWINDOW, static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
        const RECT outer = FakeScreenRect(main);
        EXPECT_EQ(outer.left, 0);
        EXPECT_EQ(outer.top, 0);
        EXPECT_EQ(outer.right, 960);
        EXPECT_EQ(outer.bottom, 540);
        const FakeLayered layered = FakeLayeredAttributes(main);
        EXPECT_TRUE(layered.set);
        EXPECT_EQ(layered.key, 0U);
        EXPECT_EQ(layered.alpha, 255);
        EXPECT_EQ(layered.flags, static_cast<DWORD>(LWA_ALPHA));

        HWND lens = LensWindow();
        EXPECT_EQ(FakeParent(lens), main);
        EXPECT_EQ(FakeText(lens), "LoupewiseWindow");
        EXPECT_EQ(FakeStyle(lens) & (WS_CHILD | WS_VISIBLE | MS_SHOWMAGNIFIEDCURSOR),
                  static_cast<DWORD>(WS_CHILD | WS_VISIBLE | MS_SHOWMAGNIFIEDCURSOR));
        EXPECT_EQ(FakeControlId(lens), 0U);

        HWND edit = EditWindow();
        EXPECT_EQ(FakeParent(edit), main);
        if (engine) {
          EXPECT_EQ(FakeText(edit), "EditWindow");
        } else {
          EXPECT_EQ(FakeText(edit).rfind("Could not initialize tesseract.\r\n", 0), 0U);
        }
        EXPECT_EQ(FakeExStyle(edit), static_cast<DWORD>(WS_EX_CLIENTEDGE));
        // A vertical scroll bar, so that text longer than the box can be reached with the mouse.
        const DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL |
                                ES_MULTILINE | ES_AUTOVSCROLL;
        EXPECT_EQ(FakeStyle(edit) & editStyle, editStyle);

        const std::vector<FakeTimer>& timers = FakeTimers();
        ASSERT_EQ(timers.size(), 1U);
        EXPECT_EQ(timers[0].window, main);
        EXPECT_EQ(timers[0].id, 0U);
        EXPECT_EQ(timers[0].period, 15U);
        EXPECT_EQ(timers[0].callback, &LensTick);
        checked = true;
      },
      300);
  EXPECT_TRUE(checked);
  EXPECT_EQ(exitCode, 0);
  EXPECT_FALSE(FakeMagInitialized());

  // The timer starts while the window is created, before it is shown; shutting down stops the
  // timer, then the magnification runtime, then posts the quit message.
  const std::vector<std::string>& calls = FakeCalls();
  const int created = IndexOf(calls, "CreateWindowExA(0x80008,\"LoupewiseWindow\"");
  const int timer = IndexOf(calls, "SetTimer(");
  const int shown = IndexOf(calls, "ShowWindow(");
  EXPECT_LT(created, timer);
  EXPECT_LT(timer, shown);
  const int killed = IndexOf(calls, "KillTimer(");
  const int uninitialized = IndexOf(calls, "MagUninitialize(");
  const int quit = IndexOf(calls, "PostQuitMessage(0)");
  ASSERT_GE(killed, 0);
  EXPECT_LT(killed, uninitialized);
  EXPECT_LT(uninitialized, quit);
}

struct LayoutCase {
  const char* name;
  int width;
  int height;
};

// Client sizes after a resize; the lens gets the upper half, the text box the rest.
TEST_F(WindowTest, SplitsTheClientAreaInHalvesAfterShowResizeAndRestore) {
  const LayoutCase cases[] = {{"even", 800, 600}, {"odd height", 801, 601}, {"one row", 300, 1}};
  int checkedCases = 0;
  RunProgram(
      50,
      [&] {
        HWND main = MainWindow();
        // Shown at 960 x 540: halves of 270 rows each.
        EXPECT_EQ(FakeScreenRect(LensWindow()).bottom - FakeScreenRect(LensWindow()).top, 270);
        for (const LayoutCase& c : cases) {
          FakeUserResize(main, c.width, c.height);
          const RECT lens = FakeScreenRect(LensWindow());
          const RECT edit = FakeScreenRect(EditWindow());
          EXPECT_EQ(lens.left, 0) << c.name;
          EXPECT_EQ(lens.top, 0) << c.name;
          EXPECT_EQ(lens.right, c.width) << c.name;
          EXPECT_EQ(lens.bottom, c.height / 2) << c.name;
          EXPECT_EQ(edit.left, 0) << c.name;
          EXPECT_EQ(edit.top, c.height / 2) << c.name;
          EXPECT_EQ(edit.right, c.width) << c.name;
          EXPECT_EQ(edit.bottom, c.height) << c.name;
          ++checkedCases;
        }
        FakeUserResize(main, 800, 300);
        FakeUserMinimize(main);
        EXPECT_EQ(FakeClientRect(LensWindow()).right, 0);
        EXPECT_EQ(FakeClientRect(LensWindow()).bottom, 0);
        EXPECT_EQ(FakeClientRect(EditWindow()).right, 0);
        EXPECT_EQ(FakeClientRect(EditWindow()).bottom, 0);
        FakeUserRestore(main);
        EXPECT_EQ(FakeClientRect(LensWindow()).bottom, 150);
        EXPECT_EQ(FakeClientRect(EditWindow()).bottom, 150);
      },
      200);
  EXPECT_EQ(checkedCases, 3);
}

// A new scale (the window dragged onto a monitor of another scale, or the setting changed): the
// window takes the place and size Windows suggests, and the halves follow.
TEST_F(WindowTest, ScaleChangeTakesTheSuggestedRectangleAndLaysTheChildrenOutAgain) {
  bool checked = false;
  RunProgram(
      50,
      [&] {
        FakeSetOtherMonitors({RECT{1920, 0, 4480, 1440}});
        const RECT suggested{2000, 100, 3440, 910};  // 960 x 540 at 150 %
        SendMessageA(MainWindow(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                     reinterpret_cast<LPARAM>(&suggested));
        const RECT main = FakeScreenRect(MainWindow());
        EXPECT_EQ(main.left, 2000);
        EXPECT_EQ(main.top, 100);
        EXPECT_EQ(main.right, 3440);
        EXPECT_EQ(main.bottom, 910);
        const RECT lens = FakeScreenRect(LensWindow());
        EXPECT_EQ(lens.left, 2000);
        EXPECT_EQ(lens.bottom - lens.top, 405);
        EXPECT_EQ(FakeScreenRect(EditWindow()).top, lens.bottom);
        checked = true;
      },
      200);
  EXPECT_TRUE(checked);
}

// The place a child was created at, read from the logged CreateWindowExA call of its class.
std::optional<RECT> CreatedAt(const std::string& className) {
  const std::regex call(
      "CreateWindowExA\\(0x[0-9A-F]+,\"" + className +
      "\",.*,0x[0-9A-F]+,(-?[0-9]+),(-?[0-9]+),(-?[0-9]+),(-?[0-9]+),[^,]*,[^,]*\\)");
  for (const std::string& line : FakeCallsOf("CreateWindowExA")) {
    std::smatch m;
    if (!std::regex_search(line, m, call)) continue;
    const int x = std::stoi(m[1]), y = std::stoi(m[2]), width = std::stoi(m[3]),
              height = std::stoi(m[4]);
    return RECT{x, y, x + width, y + height};
  }
  return std::nullopt;
}

// The children start where the window's layout keeps them: creation and resizing agree, so that
// neither overlaps the other before the first WM_SIZE (the start-up rehearsal runs then).
TEST_F(WindowTest, ChildrenAreCreatedWhereTheLayoutPutsThem) {
  RECT lens{};
  RECT edit{};
  RunProgram(
      50,
      [&] {
        lens = FakeScreenRect(LensWindow());
        edit = FakeScreenRect(EditWindow());
      },
      100);
  const std::optional<RECT> lensCreated = CreatedAt("Magnifier");
  const std::optional<RECT> editCreated = CreatedAt("edit");
  ASSERT_TRUE(lensCreated.has_value() && editCreated.has_value());
  // The main window has no frame on the fake: client and screen coordinates coincide.
  const auto corners = [](const RECT& r) {
    return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
  };
  EXPECT_EQ(corners(*lensCreated), corners(lens));
  EXPECT_EQ(corners(*editCreated), corners(edit));
  EXPECT_EQ(lens.bottom, 270);
  EXPECT_EQ(edit.top, 270);
  EXPECT_EQ(edit.bottom, 540);
}

TEST_F(WindowTest, WheelNotchChangesTheZoomAtTheNextTick) {
  std::vector<float> zooms;
  RunProgram(
      40,
      [&] {
        FakeWheel(1);
        FakeAt(FakeNow() + 20, [&] { zooms.push_back(FakeMagTransform(LensWindow())->v[0][0]); });
        FakeAt(FakeNow() + 30, [&] { FakeWheel(-1); });
        FakeAt(FakeNow() + 30, [&] { FakeWheel(-1); });
        FakeAt(FakeNow() + 60, [&] {
          const MAGTRANSFORM t = *FakeMagTransform(LensWindow());
          zooms.push_back(t.v[0][0]);
          EXPECT_EQ(t.v[1][1], t.v[0][0]);
          EXPECT_EQ(t.v[2][2], 1.0F);
        });
      },
      200);
  ASSERT_EQ(zooms.size(), 2U);
  EXPECT_EQ(zooms[0], 2.1F);
  EXPECT_LT(zooms[1], 2.0F);
  EXPECT_GT(zooms[1], 1.89F);
}

struct DataPlaceCase {
  const char* name;
  bool inWorkingFolder;
  bool besideProgram;
};

// The recognition data is taken from the working folder's "tessdata", else from the one beside
// the program (a shortcut or a prompt that starts the program elsewhere); the photographs always
// go to the working folder; without data anywhere the notice names every folder looked in.
TEST_F(WindowTest, RecognitionDataIsFoundInTheWorkingFolderOrBesideTheProgram) {
  if (!EnglishDataInstalled()) GTEST_SKIP() << "English recognition data not installed";
  const DataPlaceCase cases[] = {{"working folder", true, false},
                                 {"beside the program", false, true},
                                 {"nowhere", false, false}};
  const std::filesystem::path program = MakeTempFolder("scrivlume-program-");
  for (const DataPlaceCase& c : cases) {
    StartAfresh();
    std::filesystem::remove_all("tessdata");
    std::filesystem::remove_all(program / "tessdata");
    if (c.inWorkingFolder) {
      ASSERT_TRUE(LinkTessdata());
    }
    if (c.besideProgram) {
      ASSERT_TRUE(LinkEnglishData(program));
    }
    FakeSetProgramFolder(program.string());
    std::string before;
    RunProgram(
        100,
        [&] {
          before = FakeText(EditWindow());
          FakeSetKeyDown(VK_LCONTROL, true);
          FakeSetKeyDown(VK_LBUTTON, true);
        },
        300);
    if (c.inWorkingFolder || c.besideProgram) {
      EXPECT_EQ(before, "EditWindow") << c.name;
      EXPECT_TRUE(std::filesystem::exists("cropped.bmp")) << c.name;
    } else {
      EXPECT_EQ(before,
                "Could not initialize tesseract.\r\nThe English recognition data "
                "(eng.traineddata) could not be loaded from " +
                    (workDirectory_ / "tessdata").string() + " or " +
                    (program / "tessdata").string() + ".")
          << c.name;
    }
    EXPECT_TRUE(std::filesystem::exists("out.png")) << c.name;
    EXPECT_FALSE(std::filesystem::exists(program / "out.png")) << c.name;
    EXPECT_FALSE(std::filesystem::exists(program / "cropped.bmp")) << c.name;
    std::filesystem::remove("out.png");
    std::filesystem::remove("cropped.bmp");
  }
  std::filesystem::remove_all(program);
}

struct FailureCase {
  const char* name;
  const char* function;
  const char* className;
  int exitCode;
  const char* says;  // the start of what the message box and the standard error stream say
};

// Every start-up failure ends the program with its own non-zero code, after a message box (no
// owner, the program's caption, the error icon) whose words also go to the standard error stream
// and name what failed.
TEST_F(WindowTest, StartUpFailuresShowAMessageBoxAndExitNonZero) {
  const std::string folder = workDirectory_.string();
  const std::string alreadyRuns = "Scrivlume already runs in the folder " + folder +
                                  ". Use the Scrivlume window that is open, or start Scrivlume "
                                  "from another folder.";
  const FailureCase cases[] = {
      {"magnification", "MagInitialize", "", kExitMagnificationFailed,
       "Could not start the magnifier (MagInitialize failed)."},
      {"class", "RegisterClassExA", "LoupewiseWindow", kExitClassFailed,
       "Program requires Windows NT! Could not create Scrivlume's window (RegisterClassExA "
       "failed)."},
      {"main window", "CreateWindowExA", "LoupewiseWindow", kExitWindowFailed,
       "Program requires Windows NT! Could not create Scrivlume's window (CreateWindowExA "
       "failed)."},
      {"lens control", "CreateWindowExA", "Magnifier", kExitChildFailed,
       "Could not create Scrivlume's window (CreateWindowExA for the lens or the text box "
       "failed)."},
      {"text box", "CreateWindowExA", "edit", kExitChildFailed,
       "Could not create Scrivlume's window (CreateWindowExA for the lens or the text box "
       "failed)."},
      {"another instance in the folder", "ClaimWorkingFolder", "", kExitAlreadyRunning,
       alreadyRuns.c_str()},
  };
  for (const FailureCase& c : cases) {
    StartAfresh();
    FakeFailNext(c.function, c.className);
    testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), c.exitCode) << c.name;
    const std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_EQ(FakeMessageBoxes().size(), 1U) << c.name;
    const FakeMessageBox& box = FakeMessageBoxes()[0];
    EXPECT_EQ(box.owner, nullptr) << c.name;
    EXPECT_EQ(box.text.rfind(c.says, 0), 0U) << c.name << ": " << box.text;
    EXPECT_EQ(box.text.find('\n'), std::string::npos) << c.name << ": one line";
    EXPECT_EQ(box.caption, "Scrivlume") << c.name;
    const UINT type = c.exitCode == kExitAlreadyRunning
                          ? MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND
                          : MB_OK | MB_ICONERROR;
    EXPECT_EQ(box.type, type) << c.name;
    // The engine, created with the window, may have said something before.
    const std::string line = "scrivlume: " + box.text + "\n";
    EXPECT_TRUE(messages.ends_with("\n" + line) || messages == line) << c.name << ": " << messages;
    EXPECT_TRUE(FakeCallsOf("ShowWindow").empty()) << c.name;
    // No tick may run on a half-made window while the box waits for the user.
    const bool timerStarted = !FakeCallsOf("SetTimer").empty();
    EXPECT_EQ(FakeCallsOf("KillTimer").size(), timerStarted ? 1U : 0U) << c.name;
    if (c.exitCode == kExitMagnificationFailed) {
      EXPECT_TRUE(FakeCallsOf("RegisterClassExA").empty());
    }
    // A second instance touches nothing else before it says where the first one runs.
    if (c.exitCode == kExitAlreadyRunning) {
      EXPECT_EQ(FakeCalls().front(), "ClaimWorkingFolder()");
      EXPECT_EQ(FakeCalls().size(), 3U) << "the claim, the holder's window, then the message box";
    }
  }
  // The failed main-window creation (and the failing children) left state; start clean.
  StartAfresh();
}

// A second start in the folder brings the running instance's window forward and shows its box
// above it: owned by that window (an owned window stays above its owner, which is topmost), and
// itself topmost and in the foreground. It still ends with its own code.
TEST_F(WindowTest, SecondStartBringsTheRunningWindowForwardWithItsBoxAboveIt) {
  for (const bool holderKnown : {true, false}) {
    StartAfresh();
    HWND holder = nullptr;
    if (holderKnown) {
      WNDCLASSEXA windowClass{};
      windowClass.cbSize = sizeof windowClass;
      windowClass.lpfnWndProc = DefWindowProcA;
      windowClass.lpszClassName = "FirstInstance";
      RegisterClassExA(&windowClass);
      holder = CreateWindowExA(WS_EX_TOPMOST, "FirstInstance", "Scrivlume", WS_OVERLAPPEDWINDOW, 0,
                               0, 960, 540, nullptr, nullptr, nullptr, nullptr);
      ShowWindow(holder, SW_SHOWNORMAL);
    }
    FakeSetClaimHolderWindow(holder);
    FakeFailNext("ClaimWorkingFolder");
    FakeClearCalls();
    testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), kExitAlreadyRunning);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(FakeForegroundWindow(), holder) << holderKnown;
    ASSERT_EQ(FakeMessageBoxes().size(), 1U);
    EXPECT_EQ(FakeMessageBoxes()[0].owner, holder) << holderKnown;
    EXPECT_EQ(FakeMessageBoxes()[0].type,
              static_cast<UINT>(MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND));
    // Forward first, then the box, so the box opens over the window.
    const std::vector<std::string>& calls = FakeCalls();
    EXPECT_EQ(calls.back().rfind("MessageBoxA(", 0), 0U);
    EXPECT_EQ(FakeCallsOf("SetForegroundWindow").size(), holderKnown ? 1U : 0U);
  }
}

// The window opens at the top-left corner of the primary monitor's work area, half the screen's
// size, wherever the taskbar stands.
TEST_F(WindowTest, OpensAtTheWorkAreasCornerWhereverTheTaskbarIs) {
  struct PlaceCase {
    const char* name;
    RECT work;
  };
  for (const PlaceCase c : {PlaceCase{"taskbar at the bottom", RECT{0, 0, 1920, 1040}},
                            PlaceCase{"taskbar at the top", RECT{0, 40, 1920, 1080}},
                            PlaceCase{"taskbar at the left", RECT{62, 0, 1920, 1080}},
                            PlaceCase{"taskbar at the right", RECT{0, 0, 1858, 1080}}}) {
    StartAfresh();
    FakeSetPrimaryWorkArea(c.work);
    RECT placed{};
    RunProgram(
        50, [&] { placed = FakeScreenRect(MainWindow()); }, 100);
    EXPECT_EQ(placed.left, c.work.left) << c.name;
    EXPECT_EQ(placed.top, c.work.top) << c.name;
    EXPECT_EQ(placed.right - placed.left, 960) << c.name;
    EXPECT_EQ(placed.bottom - placed.top, 540) << c.name;
  }
}

}  // namespace

namespace {

// The lens leaves our own window out of what it shows: the filter list is set once, at creation,
// with the main window alone.
TEST_F(WindowTest, TheLensLeavesTheMainWindowOutFromTheStart) {
  std::vector<std::string> calls;
  RunProgram(
      50, [&] { calls = FakeCallsOf("MagSetWindowFilterList"); }, 300);
  ASSERT_EQ(calls.size(), 1U);
  EXPECT_EQ(calls[0], "MagSetWindowFilterList(Magnifier,0,1,{LoupewiseWindow})");
  const std::optional<std::vector<HWND>> filter = FakeMagFilterList(LensWindow());
  ASSERT_TRUE(filter.has_value());
  EXPECT_EQ(*filter, std::vector<HWND>{MainWindow()});
}

// With the system clock ticking every 15.625 ms, the lens is pointed anew at every clock tick,
// 64 times a second, about a 60 Hz display's rate.
TEST_F(WindowTest, TheLensFollowsThePointerAtEveryClockTick) {
  int pointed = -1;
  RunProgram(
      1000,
      [&] {
        FakeClearCalls();
        FakeAt(2000, [&] { pointed = static_cast<int>(FakeCallsOf("MagSetWindowSource").size()); });
      },
      2100);
  EXPECT_EQ(pointed, 64);
}

}  // namespace
