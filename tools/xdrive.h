// Drives a real X display from outside the program under test: finds windows, moves the pointer,
// presses keys and buttons with XTest, and reads the clipboard.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

struct WindowBox {
  Window window;
  int x;
  int y;
  int width;
  int height;
};

// While one lives, X errors about windows that are gone (BadWindow, BadDrawable) are ignored, so
// that the call that met one fails instead of ending the process: a window a tree walk found may
// be destroyed before it is looked at. Other errors go to the handler that was there.
class VanishedWindowsIgnored {
 public:
  explicit VanishedWindowsIgnored(Display* display);
  ~VanishedWindowsIgnored();
  VanishedWindowsIgnored(const VanishedWindowsIgnored&) = delete;
  VanishedWindowsIgnored& operator=(const VanishedWindowsIgnored&) = delete;

 private:
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*);
};

// Finds a mapped top-level window whose name is `name`; waits up to `timeoutMs`.
std::optional<WindowBox> WaitForWindow(Display* display, const char* name, int timeoutMs);
// Finds a mapped top-level window named `name` that the process `pid` made (by its _NET_WM_PID,
// which GTK sets); waits up to `timeoutMs`.
std::optional<WindowBox> WaitForWindowOf(Display* display, const char* name, long pid,
                                         int timeoutMs);
// Waits until the window's area on the screen shows more than one colour and then stays the same
// across two looks 100 ms apart (mapped is not yet drawn); false after `timeoutMs`.
bool WaitUntilDrawn(Display* display, const WindowBox& box, int timeoutMs);
// The window's position on the root window and its size.
WindowBox WindowGeometry(Display* display, Window window);
// Moves the pointer to root coordinates (x, y).
void MovePointer(Display* display, int x, int y);
// The number of mapped windows named `name` under `parent`, at any depth (a window manager puts
// each top-level window in a frame of its own).
int CountWindows(Display* display, Window parent, const char* name);
// Presses or releases the key with the given keysym (e.g. XK_Control_L).
void PressKey(Display* display, unsigned long keysym, bool down);
// Presses or releases mouse button `button` (1 left, 4 wheel up, 5 wheel down).
void PressButton(Display* display, unsigned int button, bool down);
// Left Ctrl down, left button down and up, left Ctrl up.
void ClickChord(Display* display);
// A press and release of `button` with no pause between them, as a touchpad tap sends them.
void TapButton(Display* display, unsigned int button);
// The key `keysym` held, and a press and release of `button` with no pause between them, as a
// touchpad tap sends them: no poll of the button's state can see it down.
void TapChord(Display* display, unsigned long keysym, unsigned int button);
// Makes a window of the driver's own the owner of the CLIPBOARD selection, holding nothing: a
// copy that takes nothing (Ctrl+C in an empty box) leaves it so, and ReadClipboard then answers
// an empty text instead of whatever an earlier copy left there.
void ClaimClipboard(Display* display);
// Claims the clipboard, clicks at (x, y), then selects all and copies with Ctrl+A, Ctrl+C.
void SelectAllAndCopy(Display* display, int x, int y);
// The CLIPBOARD selection as UTF-8 text, once another program has taken it from the driver's
// claim; an empty text when nobody took it within `timeoutMs` (nothing was copied); nullopt if
// nobody owns it or the owner does not answer.
std::optional<std::string> ReadClipboard(Display* display, int timeoutMs);
// Asks the window to close the way a window manager's close button does (WM_DELETE_WINDOW).
void RequestClose(Display* display, Window window);
// Sleeps for `ms` milliseconds.
void SleepMs(int ms);
