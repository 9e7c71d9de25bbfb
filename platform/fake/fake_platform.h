// Control panel of the fake platform: tests script the screen, pointer, keys and virtual time
// through these functions and inspect what the program did to its windows and the GDI.
//
// Conventions:
// - Every seam call is logged as one readable line, e.g.
//     "SetWindowPos(LoupewiseWindow,HWND_TOPMOST,0,0,0,0,0x13)"
//   Windows are named by their class name as it was registered ("edit", "Magnifier", ...), with
//   "#2", "#3" appended for further windows of the same class; FakeSetWindowName renames one.
//   DCs are "dc1", "dc2", ..., bitmaps "bmp1", ..., the memory DC's default bitmap "stockbmp".
//   Null handles are "null", style and flag values hexadecimal, strings quoted with C escapes.
//   Calls that hand out a handle end in "->name", e.g. "GetDC(null)->dc1". CreateWindowExA is
//   logged before its WM_CREATE runs (so the calls made there follow it), under the name the
//   window gets even if WM_CREATE then refuses it.
// - Windows order: WM_DESTROY goes to a window before its children, as on Windows; timers of a
//   destroyed window stop; WM_QUIT comes after the posted messages, WM_TIMER after both.
// - Screen pixels are 32-bit values 0xXXRRGGBB: in memory (little-endian) blue, green, red,
//   fourth byte, the layout of a 32-bit BI_RGB DIB.
// - Time is virtual, in milliseconds, starting at 0. It only moves when a test advances it or
//   when GetMessageA waits (then it jumps to the next timer or scripted action).
// - The fake's own helpers (FakeUser*, FakePump*, FakeWheel) are not logged; only the program's
//   calls are.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/seam.h"

// The exit code GetMessageA reports when a test would otherwise wait forever (nothing queued and
// no timer or scripted action left) or the virtual time limit is reached. An error is recorded
// as well (FakeErrors), so a test can tell a stall from a real quit.
inline constexpr int kFakeStallExitCode = 0x5CA1;

// Fresh state: screen 1920x1080 with the default pattern, pointer (0, 0), no keys down, time 0,
// time limit 10 minutes, no screen-access notice, empty queues, no windows or classes of the
// program, MagInitialize succeeds, empty call log and error list, no window frame.
void FakeReset();

// --- Screen, pointer, keys --------------------------------------------------------------------

// Sets the primary display size that GetSystemMetrics reports and BitBlt copies from.
void FakeSetScreenSize(int width, int height);
// Adds monitors beside the primary (screen coordinates; the primary keeps (0, 0) and the screen
// size), as a desktop with several monitors has them. An empty list leaves the primary alone.
void FakeSetOtherMonitors(std::vector<RECT> monitors);
// The primary monitor's work area (GetMonitorInfoA's rcWork): the primary less a taskbar at any
// edge. The other monitors' work areas are the whole monitor.
void FakeSetPrimaryWorkArea(RECT work);
// Screen content as a function of (x, y) -> 0xXXRRGGBB; asked only for on-screen pixels.
void FakeSetScreenPixels(std::function<uint32_t(int x, int y)> pixel);
// Screen content as a top-down array of width*height 0xXXRRGGBB values (copied).
void FakeSetScreenImage(const std::vector<uint32_t>& topDownPixels);
// The default screen pattern's value at (x, y): blue = x & 255, green = y & 255,
// red = (x >> 8) | (y >> 8) << 4, fourth byte 0 (unique for every pixel up to 4096x4096).
uint32_t FakeDefaultPixel(int x, int y);
// Moves the pointer that GetCursorPos reports.
void FakeSetCursorPos(int x, int y);
// Presses or releases a virtual key or physical mouse button (VK_LCONTROL, VK_RCONTROL,
// VK_RMENU, VK_LBUTTON, VK_RBUTTON...). GetAsyncKeyState reports 0x8000 while down; VK_CONTROL is
// down while either Ctrl is, as on Windows; bit 0 is set when the key went down since the
// previous query of that key. A change of a mouse button also posts WM_INPUT (wParam
// RIM_INPUTSINK) to the window registered for the mouse with RIDEV_INPUTSINK: the fake has no
// active window, so raw input registered without that flag never arrives.
void FakeSetKeyDown(int virtualKey, bool down);
// Swaps the mouse buttons (GetSystemMetrics(SM_SWAPBUTTON) nonzero), as a left-handed user does;
// key state and raw input still name the physical buttons, as on Windows.
void FakeSetButtonsSwapped(bool swapped);
// Raw input of a button change arrives `milliseconds` after the change (0, the default after a
// reset: at once), as on a loaded system where it comes through a queue of its own while
// GetAsyncKeyState already answers with the new state.
void FakeSetRawInputDelay(uint64_t milliseconds);
// Runs `action` (the user pressing or letting go of keys and buttons) once, right after the
// program's next GetAsyncKeyState(`virtualKey`) has read its answer: the user acting between two
// of the program's questions.
void FakeAfterNextKeyQuery(int virtualKey, std::function<void()> action);
// A BitBlt of the whole screen's height from the screen takes `milliseconds` of virtual time, a
// band of rows its share of it rounded up (0, the default after a reset: none), as Wine's takes
// tens of milliseconds (docs/WINDOWS.md): scripted actions that come due meanwhile run inside the
// call,
// as the user's input goes on while the program waits for the screen.
void FakeSetScreenReadTime(uint64_t milliseconds);

// The notice ScreenAccessNotice() returns (empty, the default after a reset: none).
void FakeSetScreenAccessNotice(std::string_view notice);
// The words ScreenReadFailureNotice() returns (empty, the default after a reset: none).
void FakeSetScreenReadFailureNotice(std::string_view notice);
// Posts a notice for TakeScreenAccessChange, as a desktop does when screen sharing ends.
void FakePostScreenAccessChange(std::string_view notice);
// The folder FindProgramFolder() reports (empty, the default after a reset: not found).
void FakeSetProgramFolder(std::string_view folder);
// Asks for a capture from outside, as `scrivlume --capture` does: TakeCaptureRequest reports it
// once.
void FakeRequestCapture();
// The answers the program gave to the requests, in order: true for "done", false for "failed".
// A request not answered yet has no entry.
const std::vector<bool>& FakeCaptureAnswers();
// Asks the program to stop, as SIGTERM or the console's close event does: the window it gave
// CloseWindowOnStopRequest gets WM_CLOSE. False when it gave none, or that window is gone.
bool FakeRequestStop();

// The flags GetGUIThreadInfo reports for the foreground thread (GUI_INMENUMODE,
// GUI_POPUPMENUMODE...), as when another program has a menu open; 0 after a reset.
void FakeSetForegroundThreadFlags(DWORD flags);
// The window SetForegroundWindow last brought forward (null after a reset).
HWND FakeForegroundWindow();
// The main window of the instance that holds the working folder, as ClaimHolderWindow reports it
// to a second instance (null after a reset: none known).
void FakeSetClaimHolderWindow(HWND window);

// The DPI of every monitor (GetDpiForWindow), 96 after a reset; 192 is a 200 % scale.
void FakeSetDpi(UINT dpi);
// Activates a top-level window as a click on its caption or Alt+Tab does: sends WM_ACTIVATE.
void FakeUserActivate(HWND window);
// Posts WM_KEYDOWN for `virtualKey` to the window with the keyboard focus, as typing does (the
// key state is the test's to set with FakeSetKeyDown).
void FakeUserKey(int virtualKey);
// The window with the keyboard focus (null after a reset).
HWND FakeFocus();

// --- Virtual time and scripts -----------------------------------------------------------------

// Current virtual time in milliseconds.
uint64_t FakeNow();
// Moves virtual time forward, running scripted actions at their times; timers that come due are
// left pending (at most one WM_TIMER per timer, as Windows coalesces them).
void FakeAdvance(uint64_t milliseconds);
// Schedules `action` at absolute virtual time `milliseconds`; it runs when time reaches it
// (in FakeAdvance, a pump or a waiting GetMessageA). Actions at the same time run in the order
// they were scheduled.
void FakeAt(uint64_t milliseconds, std::function<void()> action);
// GetMessageA gives up (kFakeStallExitCode, error recorded) rather than pass this virtual time.
void FakeSetTimeLimit(uint64_t milliseconds);
// Dispatches queued messages and due timers, advancing virtual time, for `milliseconds`.
// Returns false if a WM_QUIT was taken from the queue meanwhile (see FakeQuitCode).
bool FakePumpFor(uint64_t milliseconds);
// Like FakePumpFor but stops as soon as `done()` holds after a dispatched message or action.
// Returns done() at the end.
bool FakePumpUntil(const std::function<bool()>& done, uint64_t maxMilliseconds);
// The exit code of a WM_QUIT that the latest FakePump* call consumed, if any.
std::optional<int> FakeQuitCode();

// --- User actions (not logged; they arrive as the system would deliver them) ------------------

// Posts WM_MOUSEWHEEL (high word notches * 120, low word 0, lParam the pointer) to the top-level
// window under the pointer, else to the most recently created visible top-level window.
void FakeWheel(int notches);
// The same with any delta in the high word, as touchpads and free-spinning wheels send.
void FakeWheelDelta(int delta);
// Posts WM_CLOSE to the window, as the close button does.
void FakeUserClose(HWND window);
// Minimizes or restores the window as the title-bar buttons do (sends WM_SIZE).
void FakeUserMinimize(HWND window);
void FakeUserRestore(HWND window);
// Resizes a window's outer rectangle as dragging its border does (sends WM_SIZE).
void FakeUserResize(HWND window, int width, int height);
// Frame thickness of top-level windows with a caption (default 0: outer size = client size).
void FakeSetFrame(int left, int top, int right, int bottom);

// --- Failure injection ------------------------------------------------------------------------

// Makes the next call of `function` fail as the real one can: "MagInitialize",
// "RegisterClassExA", "CreateWindowExA", "SetTimer", "GetDC", "CreateCompatibleDC",
// "CreateCompatibleBitmap", "BitBlt", "GetDIBits", "ClaimWorkingFolder" (as if another instance
// held the working folder). With `className`, only a RegisterClassExA or
// CreateWindowExA call for that class (case-insensitive) fails. Each request fails one call.
void FakeFailNext(std::string_view function, std::string_view className = {});

// --- Call log and errors ----------------------------------------------------------------------

// Every seam call since the last reset or FakeClearCalls, in order.
const std::vector<std::string>& FakeCalls();
// Only the logged calls of one function, e.g. FakeCallsOf("SetWindowPos").
std::vector<std::string> FakeCallsOf(std::string_view function);
// Forgets the calls logged so far, and the paints recorded (FakePaints) with them.
void FakeClearCalls();
// Misuse the fake noticed (unknown handles, GetDIBits on a selected bitmap, re-entered timer
// callbacks, stalls...). A correct program leaves it empty.
const std::vector<std::string>& FakeErrors();

// --- Windows ----------------------------------------------------------------------------------

// The nth window (0-based, in creation order, destroyed ones included) of a class
// (case-insensitive), or null.
HWND FakeFindWindow(std::string_view className, int nth = 0);
// All windows ever created since the reset, in creation order.
std::vector<HWND> FakeAllWindows();
void FakeSetWindowName(HWND window, std::string_view name);
std::string FakeWindowName(HWND window);
bool FakeIsAlive(HWND window);
HWND FakeParent(HWND window);
std::string FakeClassName(HWND window);
// Client rectangle (left = top = 0), outer rectangle in screen coordinates.
RECT FakeClientRect(HWND window);
RECT FakeScreenRect(HWND window);
std::string FakeText(HWND window);
DWORD FakeStyle(HWND window);
DWORD FakeExStyle(HWND window);
bool FakeVisible(HWND window);
bool FakeMinimized(HWND window);
bool FakeTopmost(HWND window);
// The control identifier (the menu argument of CreateWindowExA for a child).
uintptr_t FakeControlId(HWND window);
// Number of WM_SIZE messages the window has been sent.
int FakeSizeMessages(HWND window);

struct FakeLayered {
  bool set = false;
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
};
FakeLayered FakeLayeredAttributes(HWND window);

// The registered class (name pointer cleared), if any.
std::optional<WNDCLASSEXA> FakeRegisteredClass(std::string_view className);

struct FakeMessageBox {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};
const std::vector<FakeMessageBox>& FakeMessageBoxes();

// A running SetTimer timer; WM_TIMER comes due at `nextDue` in virtual time, a tick of the system
// clock (every 15.625 ms, rounded up to whole milliseconds), as on Windows.
struct FakeTimer {
  HWND window;
  UINT_PTR id;
  UINT period;
  TIMERPROC callback;
  uint64_t nextDue;
};
// Running timers, in the order they were first set.
const std::vector<FakeTimer>& FakeTimers();

struct FakeInvalidation {
  HWND window;
  bool wholeWindow;
  RECT rect;
  BOOL erase;
};
const std::vector<FakeInvalidation>& FakeInvalidations();

// --- Magnifier --------------------------------------------------------------------------------

// What a lens paints over its magnified view where the pointer is, while its style has
// MS_SHOWMAGNIFIEDCURSOR: a 12 x 20 block (magnified by the lens) from the pointer's hot spot.
inline constexpr uint32_t kFakePointerPixel = 0xFFFF00FFU;

// One paint of a lens: whether it drew the pointer, whether UpdateWindow ran it (rather than the
// message loop), and how many calls the log held then.
struct FakePaint {
  HWND window;
  bool pointer;
  bool synchronous;
  std::size_t callIndex;
};
const std::vector<FakePaint>& FakePaints();

bool FakeMagInitialized();
std::optional<RECT> FakeMagSource(HWND magnifier);
std::optional<MAGTRANSFORM> FakeMagTransform(HWND magnifier);
// The windows a lens was last told to leave out (MagSetWindowFilterList), if it was told.
std::optional<std::vector<HWND>> FakeMagFilterList(HWND magnifier);

// --- Fonts and the text box ----------------------------------------------------------------------

// The description of the font an edit control was last given (WM_SETFONT), if any and alive.
std::optional<LOGFONTW> FakeEditFont(HWND edit);
// An edit control's selection, as (start, end) character offsets.
std::pair<int, int> FakeEditSelection(HWND edit);
// Fonts made and not yet deleted.
int FakeLiveFonts();

// --- GDI --------------------------------------------------------------------------------------

// DCs not yet released or deleted, bitmaps not yet deleted (the stock bitmap not counted).
int FakeLiveDcs();
int FakeLiveBitmaps();
// Every BITMAPINFOHEADER handed to GetDIBits, in order.
const std::vector<BITMAPINFOHEADER>& FakeDibHeaders();
