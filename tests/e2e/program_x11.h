// The native program under test: the Linux build on a private Xvfb (or the two-monitor rig), its
// text pages shown by the sample page, driven with XTest, its text box copied out through the
// clipboard as a user would.
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/program_under_test.h"
#include "tools/xdrive.h"

class X11Program : public ProgramUnderTest {
 public:
  X11Program();
  ~X11Program() override;

  const char* Platform() const override { return "X11"; }
  Display* XDisplay() const override { return display_; }
  bool ShowTextPage(int x, int y) override;
  ScreenPoint ReadingPoint() const override { return ScreenPoint{150, 50}; }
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
  void PressChord() override;
  void HoldChord(int holdMs) override;
  void Wheel(int notches) override;
  bool MoveWindow(int x, int y) override;
  void RequestClose() override;
  SecondStart AnswerSecondStart(pid_t second, const std::filesystem::path& errorFile) override;
  std::string ReadStream(const std::filesystem::path& file) const override;
  std::string ShownPath(const std::filesystem::path& folder) const override;
  std::filesystem::path ProgramFolder() const override;

  // Starts the sample page with `argv` (its program first) and returns once it is on the
  // screen, drawn; a page shown before goes first. False when it did not show.
  bool ShowPage(const std::vector<std::string>& argv);
  // Shows the two lines at kPageX, kPageY under the X server's default pointer or the named
  // shape of the X cursor font.
  bool ShowTextPageWithPointer(const char* shape);
  // Ends the page shown, if any.
  void ClosePage();
  // The page's process, or -1.
  pid_t Page() const { return page_; }
  // The program's X window as last seen, refreshed from the X server.
  WindowBox ProgramWindow();

 private:
  Display* display_;
  pid_t page_ = -1;
  pid_t program_ = -1;
  WindowBox window_{};
};

// With left Ctrl already held: presses the left button, holds it 120 ms (moving the pointer to
// `releaseAt` first when given), lets it go, then left Ctrl.
void ClickAndLetGoOfCtrl(Display* display,
                         std::optional<std::pair<int, int>> releaseAt = std::nullopt);

// The native program under test the X11-only cases drive.
inline X11Program& Native(ProgramUnderTest& program) { return static_cast<X11Program&>(program); }

// The program and the sample page this build made.
inline constexpr const char* kProgram = SCRIVLUME_PROGRAM;
inline constexpr const char* kSamplePage = SCRIVLUME_SAMPLE_PAGE;
