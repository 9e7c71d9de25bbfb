// The fake platform's whole state, in one struct, and the helpers its source files share.
// Tests use fake_platform.h instead.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fake/fake_platform.h"

// What a lens last painted.
struct FakeLensFrame {
  bool painted = false;
  bool pointer = false;
  RECT pointerRect{0, 0, 0, 0};  // the magnified pointer, in the lens's client coordinates
  // What the magnified source covered, as it was when painted; past it the lens shows black.
  bool hasSource = false;
  RECT source{0, 0, 0, 0};
  float scaleX = 1.0F;
  float scaleY = 1.0F;
};

struct FakeWindowState {
  HWND handle = nullptr;
  std::string className;  // as registered
  std::string name;       // for the call log
  WNDPROC proc = nullptr;
  HWND parent = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  uintptr_t controlId = 0;
  // Outer rectangle: screen coordinates for top-level windows, parent client coordinates for
  // children.
  int x = 0, y = 0, width = 0, height = 0;
  bool alive = true;
  bool visible = false;
  bool minimized = false;
  bool sizeSent = false;
  bool topmost = false;
  int zOrder = 0;
  int sizeMessages = 0;
  FakeLayered layered;
  std::optional<RECT> magSource;
  std::optional<MAGTRANSFORM> magTransform;
  std::optional<std::vector<HWND>> magFilter;  // the windows a lens leaves out
  bool invalid = false;                        // InvalidateRect since the last paint
  HGDIOBJ font = nullptr;                      // an edit control's WM_SETFONT
  int selectionStart = 0;                      // an edit control's selection (EM_SETSEL)
  int selectionEnd = 0;
  FakeLensFrame lensFrame;
};

enum class FakeDcKind { kScreen, kWindow, kMemory };

struct FakeDcState {
  std::string name;
  FakeDcKind kind = FakeDcKind::kScreen;
  HWND window = nullptr;  // the window GetDC was given (null for the screen)
  HGDIOBJ selected = nullptr;
  bool alive = true;
};

struct FakeBitmapState {
  std::string name;
  int width = 0, height = 0;
  bool stock = false;
  bool alive = true;
  HDC selectedInto = nullptr;
  std::vector<uint32_t> pixels;  // top-down, 0xXXRRGGBB
};

struct FakeFontState {
  std::string name;
  LOGFONTW description{};
  bool alive = true;
};

struct FakeState {
  // Screen, pointer, keys.
  int screenWidth = 1920, screenHeight = 1080;
  std::vector<RECT> monitors;       // further monitors beside the primary; empty: the primary alone
  std::optional<RECT> primaryWork;  // the primary's work area; none: the whole primary
  std::function<uint32_t(int, int)> screenPixel;
  POINT cursor{0, 0};
  bool keyDown[256] = {};
  bool keyPressedSinceQuery[256] = {};
  bool buttonsSwapped = false;
  // Raw input: the window registered for the mouse with RIDEV_INPUTSINK, and every event
  // delivered, its handle being its index + 1.
  HWND rawMouseTarget = nullptr;
  std::vector<RAWINPUT> rawInputs;
  // How long after a button change its raw input arrives, in milliseconds.
  uint64_t rawInputDelay = 0;
  // What the user does right after the program's next question about one key.
  int actAfterKeyQuery = -1;
  std::function<void()> keyQueryAction;
  // How long a BitBlt from the screen takes, in milliseconds of virtual time.
  uint64_t screenReadTime = 0;
  RECT frame{0, 0, 0, 0};
  std::string screenAccessNotice;       // empty: none
  std::string screenAccessChange;       // posted, not yet taken; empty: none
  std::string screenReadFailure;        // what ScreenReadFailureNotice returns; empty: null
  std::string screenAccessChangeTaken;  // the one TakeScreenAccessChange last returned
  std::string programFolder;            // empty: not found
  // The foreground thread's GUITHREADINFO flags (menu modes), as another program sets them.
  DWORD foregroundThreadFlags = 0;
  HWND foreground = nullptr;   // the window SetForegroundWindow last brought forward
  HWND claimHolder = nullptr;  // the window of the instance that holds the working folder
  HWND focus = nullptr;        // the window with the keyboard focus
  UINT dpi = 96;               // every monitor's DPI
  // Captures asked for from outside: waiting for TakeCaptureRequest, taken and not yet finished,
  // and the answers FinishCaptureRequests gave, one per request.
  int captureRequestsWaiting = 0;
  int captureRequestsTaken = 0;
  std::vector<bool> captureAnswers;
  HWND stopWindow = nullptr;  // the window a stop request closes

  // Time and script.
  uint64_t now = 0;
  uint64_t timeLimit = 600000;
  std::multimap<uint64_t, std::function<void()>> script;

  // Classes, windows, messages, timers.
  std::vector<std::pair<std::string, WNDCLASSEXA>> classes;
  std::map<uintptr_t, FakeWindowState> windows;
  std::deque<MSG> posted;
  DWORD messageTime = 0;  // the time of the message GetMessageA returned last
  bool quitPosted = false;
  int quitCode = 0;
  std::optional<int> pumpQuitCode;
  std::vector<FakeTimer> timers;
  bool inTimerCallback = false;
  int zCounter = 0;
  HWND desktop = nullptr;

  // Magnifier.
  bool magInitialized = false;

  // GDI.
  std::map<uintptr_t, FakeDcState> dcs;
  std::map<uintptr_t, FakeBitmapState> bitmaps;
  HGDIOBJ stockBitmap = nullptr;
  std::vector<BITMAPINFOHEADER> dibHeaders;
  std::map<uintptr_t, FakeFontState> fonts;

  // Records.
  std::vector<std::pair<std::string, std::string>> failures;  // (function, class name)
  std::vector<std::string> calls;
  std::vector<std::string> errors;
  std::vector<FakeMessageBox> messageBoxes;
  std::vector<FakeInvalidation> invalidations;
  std::vector<FakePaint> paints;
  uintptr_t nextHandle = 0x1000;
};

// The one instance.
FakeState& Fake();

// Appends one line to the call log.
void FakeLog(std::string line);
// Records misuse.
void FakeError(std::string message);
// Consumes a pending injected failure for `function` (and class), if one matches.
bool FakeConsumeFailure(std::string_view function, std::string_view className = {});
// A fresh handle value, never reused within a run.
uintptr_t FakeNewHandle();
bool FakeEqualNoCase(std::string_view a, std::string_view b);

// Formatting for the log.
std::string FakeFmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FakeHex(uintptr_t value);
std::string FakeQuote(const char* text);
std::string FakeWindowLabel(HWND window);
std::string FakeDcLabel(HDC dc);
std::string FakeObjectLabel(HGDIOBJ object);
std::string FakeMessageLabel(UINT message);

// Windows.
FakeWindowState* FakeWindowOf(HWND window);     // null when unknown or destroyed
FakeWindowState* FakeAnyWindowOf(HWND window);  // destroyed ones too
int FakeClientWidth(const FakeWindowState& window);
int FakeClientHeight(const FakeWindowState& window);
POINT FakeClientOrigin(const FakeWindowState& window);  // in screen coordinates

// Monitors: the primary (0, 0, screen size) first, then the others.
std::vector<RECT> FakeMonitorRects();
// True when screen pixel (x, y) lies on a monitor (asked for every pixel a BitBlt copies).
bool FakeOnAMonitor(int x, int y);
void FakeSendSize(FakeWindowState& window, WPARAM kind);
BOOL FakeShowWindowImpl(HWND window, int showCommand);
BOOL FakeDestroyWindowImpl(HWND window);
// A top-level window's place in the stacking order: higher is nearer the user; topmost windows
// come above all others.
int FakeStackingKey(const FakeWindowState& window);

// Messages.
LRESULT FakeSendImpl(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void FakePostImpl(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message stamped with `time`, when its input was made.
void FakePostAtImpl(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time);
LRESULT FakeDispatchImpl(const MSG* msg);
LRESULT FakeDefWindowProcImpl(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void FakeKillTimersOf(HWND window);

// The virtual time (whole milliseconds) of the first tick of the system clock at or after a time
// given in eighths of a millisecond.
uint64_t FakeClockTickAtOrAfter(uint64_t eighths);
// The exact time, in eighths of a millisecond, of the clock tick seen at `milliseconds`.
uint64_t FakeClockTickEighths(uint64_t milliseconds);

enum class FakeNext { kMessage, kQuit, kDeadline, kIdle };
// Takes the next message as GetMessageA does: posted ones first, then the quit request, then a
// due timer; when there is none, virtual time jumps to the next timer or scripted action (not
// past `deadline`).
FakeNext FakeNextMessage(MSG* msg, uint64_t deadline);
// Runs the scripted actions whose time has come, in time and scheduling order.
void FakeRunDueActions();

// Lens painting.
void FakePaintInvalidLenses();
bool FakeUpdateLens(HWND window);
std::optional<uint32_t> FakeLensPixel(int x, int y);

// GDI.
void FakeResetGdi();
FakeDcState* FakeDcOf(HDC dc);                  // null when unknown, released or deleted
FakeBitmapState* FakeBitmapOf(HGDIOBJ object);  // null when unknown or deleted
// Fonts: deleting one (false when `object` is not a live font) and its name for the log ("" when
// it is none).
bool FakeDeleteFont(HGDIOBJ object);
std::string FakeFontLabel(HGDIOBJ object);
// Handles an edit control's own messages (WM_SETFONT, WM_GETFONT, EM_SETSEL); false for other
// windows and messages.
bool FakeEditMessage(FakeWindowState& window, UINT message, WPARAM wParam, LPARAM lParam,
                     LRESULT* result);
