// The program the end-to-end cases drive, and the desktop around it, as one platform runs it: the
// native program on a private Xvfb (program_x11.cpp) or the Windows exe under Wine with the
// stand-in Magnification.dll (tests/wine/program_wine.cpp). The cases are the same for both; how
// the program is started, how input reaches it and how its window and text box are read differ,
// so those sit behind this interface. Each executable links one implementation.
// Coordinates are root-window pixels (what X shows) throughout.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/pipeline/running_text.h"

// A rectangle on the screen, in the field order of Windows' RECT.
struct ScreenBox {
  int left;
  int top;
  int right;
  int bottom;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const ScreenBox&) const = default;
};

// A pointer position on the screen.
struct ScreenPoint {
  int x;
  int y;
};

// The two lines every platform's text page shows, and the text box's words for them.
inline constexpr const char* kPageLine1 = "The quick brown fox";
inline constexpr const char* kPageLine2 = "jumps over 42 dogs";
inline constexpr const char* kPageText = "The quick brown fox\r\njumps over 42 dogs\r\n";
// Where the text page opens: right of the program's window, its lines near its top-left corner.
inline constexpr int kPageX = 1000;
inline constexpr int kPageY = 300;

// How a second start in a folder where the program runs was refused, as the user met it.
struct SecondStart {
  bool shown = false;  // the refusal showed in a window of its own
  // It still waited half a second after showing, for the user to read it; nullopt where the
  // refusal is answered the moment it is found.
  std::optional<bool> waitedForTheUser;
  // The refusal's words as its window holds them; nullopt where they cannot be read from outside.
  std::optional<std::string> words;
  // How that window stands among the others: its owner, topmost, above the program's window;
  // nullopt where the platform has no such notions to read.
  std::optional<std::string> standing;
  std::optional<int> status;  // its exit status once the user closed the refusal
};

class ProgramUnderTest {
 public:
  virtual ~ProgramUnderTest() = default;
  ProgramUnderTest() = default;
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

  // Where this implementation runs the program: "X11" or "Wine", as the cases name them.
  virtual const char* Platform() const = 0;
  // The display the cases read the screen from.
  virtual Display* XDisplay() const = 0;

  // Shows the page of kPageLine1 and kPageLine2 with its top-left corner at (x, y) and returns
  // once it is drawn; false when it did not show.
  virtual bool ShowTextPage(int x, int y) = 0;
  // Where the pointer, relative to the text page's corner, puts both of its lines whole in the
  // lens, away from what the pointer's shape covers.
  virtual ScreenPoint ReadingPoint() const = 0;

  // Shows the page of running text (kRunningTextPage, 16 px, larger than the lens) in `place`,
  // the page writing where it drew each word into `boxesFile`, and returns those lines in
  // root-window pixels once it is drawn; empty when it did not show.
  virtual std::vector<DrawnLine> ShowRunningTextPage(const ScreenBox& place,
                                                     const std::filesystem::path& boxesFile) = 0;

  // Gives `folder` the English recognition data as "tessdata"; false when there is none.
  virtual bool LinkRecognitionData(const std::filesystem::path& folder) const = 0;
  // Starts the program in `folder`, its standard error going to `errorFile`, and waits until
  // its window shows and it answers; false when it did not.
  virtual bool Start(const std::filesystem::path& folder,
                     const std::filesystem::path& errorFile) = 0;
  // Starts one more program in `folder` and returns its process; the program under test stays
  // the first one.
  virtual pid_t StartAnother(const std::filesystem::path& folder,
                             const std::filesystem::path& errorFile) const = 0;
  // The running program's process, or -1.
  virtual pid_t Process() const = 0;
  // Forgets the program once the case has seen it end.
  virtual void Ended() = 0;

  // The program's window on the screen as its own platform sees it, frame included; nullopt when
  // it cannot be read.
  virtual std::optional<ScreenBox> WindowRect() = 0;
  // The window's client area on the screen; nullopt when it cannot be read.
  virtual std::optional<ScreenBox> ClientArea() = 0;
  // The lens's rectangle on the screen; nullopt when it cannot be read.
  virtual std::optional<ScreenBox> Lens() = 0;
  // The text box's text as the user would copy it out; nullopt when the program did not answer.
  // Reading it needs the program's event loop, so this also waits for a capture in progress.
  virtual std::optional<std::string> BoxText() = 0;
  // Returns once the program answers again after the input sent so far; a capture in progress
  // ends first, and a tick after it sees the keys and buttons as they are now.
  virtual void WaitUntilIdle() = 0;

  // Puts the pointer at (x, y) over another program's window, as the user's hand does.
  virtual void PointAt(int x, int y) = 0;
  // Left Ctrl and a click of the left button where the pointer is, as the user's hand does.
  virtual void PressChord() = 0;
  // Left Ctrl and the left button where the pointer is, the button held `holdMs`.
  virtual void HoldChord(int holdMs) = 0;
  // Turns the wheel `notches` times (up when positive) where the program takes it as zoom.
  virtual void Wheel(int notches) = 0;
  // Moves the program's window so that its top-left corner is at (x, y), as the user would on
  // this platform; false when it did not get there.
  virtual bool MoveWindow(int x, int y) = 0;
  // Asks the window to close, as its close button does.
  virtual void RequestClose() = 0;
  // Answers the refusal of a second start `second` made in the program's folder as the user
  // does (reads it, closes it) and says what it said and how it ended.
  virtual SecondStart AnswerSecondStart(pid_t second, const std::filesystem::path& errorFile) = 0;

  // What the program wrote to a standard stream sent to `file`, each line ending in "\n" (a
  // Windows program's C runtime ends them with "\r\n").
  virtual std::string ReadStream(const std::filesystem::path& file) const = 0;
  // A folder as the program names it to the user.
  virtual std::string ShownPath(const std::filesystem::path& folder) const = 0;
  // The folder that holds the program itself.
  virtual std::filesystem::path ProgramFolder() const = 0;
};

// The implementation this executable was linked with.
std::unique_ptr<ProgramUnderTest> MakeProgramUnderTest();
