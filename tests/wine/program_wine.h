// The Windows program under test: scrivlume.exe under Wine with our stand-in Magnification.dll,
// on a private Xvfb with a window manager (openbox), driven with XTest. The text the lens reads is
// in a Wine window of our own (wine_helper page): Wine only sees keys and buttons that X delivers
// to its windows. The window and the text box are read from Windows (wine_helper state).
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/program_under_test.h"

// Set from the command line by main(): the launcher (tests/wine/wine-run), scrivlume.exe,
// wine_helper.exe and the English data's folder.
struct WineSetup {
  std::string launcher;
  std::string programExe;
  std::string helperExe;
  std::string tessdataDir;
};
const WineSetup& Wine();

// The program's window as Windows sees it (from wine_helper state).
struct WindowState {
  std::map<std::string, std::vector<long>> numbers;  // "window", "client", "lens", ...
  std::string text;                                  // the text box, exactly
};

// The screen rectangle of the lens control in Windows' screen coordinates: {left, top, right,
// bottom}.
std::vector<long> LensOnScreen(const WindowState& state);

// Runs a shell command for the suite's Wine prefix (wineserver, xdotool, mount); its exit status.
int Shell(const std::string& command);

class WineProgram : public ProgramUnderTest {
 public:
  WineProgram();
  ~WineProgram() override;

  const char* Platform() const override { return "Wine"; }
  Display* XDisplay() const override;
  bool ShowTextPage(int x, int y) override;
  ScreenPoint ReadingPoint() const override { return ScreenPoint{90, 84}; }
  std::vector<DrawnLine> ShowRunningTextPage(const ScreenBox& place,
                                             const std::filesystem::path& boxesFile) override;
  bool LinkRecognitionData(const std::filesystem::path& folder) const override;
  bool Start(const std::filesystem::path& folder, const std::filesystem::path& errorFile) override;
  pid_t StartAnother(const std::filesystem::path& folder,
                     const std::filesystem::path& errorFile) const override;
  pid_t Process() const override { return program_; }
  void Ended() override { program_ = -1; }
  std::optional<ScreenBox> WindowRect() override;
  std::optional<ScreenBox> ClientArea() override;
  std::optional<ScreenBox> Lens() override;
  std::optional<std::string> BoxText() override;
  void WaitUntilIdle() override;
  void PointAt(int x, int y) override;
  void PressChord() override { HoldChord(150); }
  void HoldChord(int holdMs) override;
  void Wheel(int notches) override;
  bool MoveWindow(int x, int y) override;
  void RequestClose() override;
  SecondStart AnswerSecondStart(pid_t second, const std::filesystem::path& errorFile) override;
  std::string ReadStream(const std::filesystem::path& file) const override;
  std::string ShownPath(const std::filesystem::path& folder) const override;
  std::filesystem::path ProgramFolder() const override;

  // Starts `exe` as the program under test, as Start() starts scrivlume.exe.
  bool StartExe(const std::string& exe, const std::filesystem::path& folder,
                const std::filesystem::path& errorFile);
  // The program's window and text box as Windows sees them; nullopt when the helper cannot
  // find them. Answering WM_GETTEXT needs the program's message loop, so this also waits for a
  // capture in progress to end.
  std::optional<WindowState> State();
  // Why the last State() came back empty: the helper's exit status (1: no program window) and
  // what the program printed (`programStderr`).
  std::string StateFailure(const std::string& programStderr) const;
  // Gives a Wine window the focus through the window manager, as a click would; false when
  // xdotool could not.
  bool Activate(Window window);
  // Runs wine_helper with `arguments` in a scratch folder of its own; its process.
  pid_t Helper(const std::vector<std::string>& arguments) const;
  // A file in that scratch folder.
  std::filesystem::path Scratch(const std::string& name) const { return scratch_ / name; }
  // The program's X window.
  Window XWindow() const { return window_; }
  // The page the pointer is put on (the suite's, or the last one ShowTextPage opened).
  Window PageWindow() const { return pageWindow_; }

 private:
  pid_t program_ = -1;
  Window window_ = 0;
  Window pageWindow_;
  pid_t ownPage_ = -1;
  std::filesystem::path scratch_;
  std::optional<int> stateStatus_;  // the last state helper's exit status, nullopt: still running
};
