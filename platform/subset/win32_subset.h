// The subset of the Win32 API that the program uses, declared for non-Windows builds. The
// names, types, values and signatures match the Windows SDK so that the same program source
// compiles against either; the Linux layer (platform/gtk with its display systems) and
// platform/fake each provide the definitions.
#pragma once

#include <cstdint>

#define WINAPI
#define CALLBACK

// BOOL is an int, not bool, so a call may answer with something other than 0 or 1: GetMessageA
// gives -1 on an error. Test against zero or by sign instead of comparing with TRUE.
typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// Fixed at 32 bits because `long` has 64 on 64-bit Linux; with that, BITMAPINFOHEADER would no
// longer be 40 bytes and the biSize check would not match the file format.
typedef int32_t LONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint32_t ULONG;
typedef uint16_t USAGE;
typedef unsigned int UINT;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uint16_t ATOM;
typedef char CHAR;
// Windows text units are 16 bits while Linux's wchar_t has 32, so literals for these fields need
// u"..." here, not L"...".
typedef char16_t WCHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef uint32_t COLORREF;
typedef void* HANDLE;
typedef LONG HRESULT;

#ifndef TRUE
// The guards keep a definition that came earlier, since GLib's headers define TRUE and FALSE as
// well.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Opaque handles, one distinct type each, as with the SDK's STRICT definitions.
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
typedef struct HDC__* HDC;
typedef struct HGDIOBJ__* HGDIOBJ;
// Bitmaps, brushes and fonts share one type here, so SelectObject's result goes back into an
// HBITMAP without a cast and the compiler cannot tell the kinds apart. The Windows SDK does need
// that cast in C++, so shared source must keep it.
typedef HGDIOBJ HBITMAP;
typedef HGDIOBJ HBRUSH;
typedef struct HICON__* HICON;
typedef HICON HCURSOR;
typedef struct HMENU__* HMENU;
typedef struct HMONITOR__* HMONITOR;
typedef HGDIOBJ HFONT;

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *LPPOINT;

// Right and bottom lie one past the last pixel, so a width is right - left with no +1: a monitor
// from -1920 to 0 is 1920 wide and holds x = -1 but not x = 0.
typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *LPMSG;

// Raw input: the registration of a device class, and one event as GetRawInputData returns it.
typedef struct HRAWINPUT__* HRAWINPUT;

typedef struct tagRAWINPUTDEVICE {
  USHORT usUsagePage;
  USHORT usUsage;
  DWORD dwFlags;
  HWND hwndTarget;
} RAWINPUTDEVICE, *PRAWINPUTDEVICE;
typedef const RAWINPUTDEVICE* PCRAWINPUTDEVICE;

typedef struct tagRAWINPUTHEADER {
  DWORD dwType;
  DWORD dwSize;
  HANDLE hDevice;
  WPARAM wParam;
} RAWINPUTHEADER;

typedef struct tagRAWMOUSE {
  USHORT usFlags;
  // Two views of the same four bytes: on a little-endian machine usButtonFlags is the low half of
  // ulButtons and usButtonData the high half.
  union {
    ULONG ulButtons;
    struct {
      USHORT usButtonFlags;
      USHORT usButtonData;
    };
  };
  ULONG ulRawButtons;
  LONG lLastX;
  LONG lLastY;
  ULONG ulExtraInformation;
} RAWMOUSE;

typedef struct tagRAWKEYBOARD {
  USHORT MakeCode;
  USHORT Flags;
  USHORT Reserved;
  USHORT VKey;
  UINT Message;
  ULONG ExtraInformation;
} RAWKEYBOARD;

typedef struct tagRAWHID {
  DWORD dwSizeHid;
  DWORD dwCount;
  // Stands for a run of dwSizeHid * dwCount bytes, so sizeof(RAWINPUT) is no upper bound for a HID
  // event; the buffer has to be sized from what GetRawInputData reports.
  BYTE bRawData[1];
} RAWHID;

// header.dwType tells which member of the union holds the event; check it for RIM_TYPEMOUSE before
// reading data.mouse.
typedef struct tagRAWINPUT {
  RAWINPUTHEADER header;
  union {
    RAWMOUSE mouse;
    RAWKEYBOARD keyboard;
    RAWHID hid;
  } data;
} RAWINPUT;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

typedef struct tagWNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXA;

// Holds CreateWindowExA's arguments in reverse order, so cy comes before cx and y before x.
// WM_CREATE's lParam points to it, and lpCreateParams carries the call's last argument to the
// window procedure.
typedef struct tagCREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTA;

typedef struct tagMONITORINFO {
  // The caller sets this before the call: 4 + 16 + 16 + 4 = 40 bytes. MonitorInfoFor answers FALSE
  // for another size.
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // The sign gives the row order: a positive height means the bottom row comes first, a negative
  // one such as -1080 the top row.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  // Rows are padded to four bytes, which a size computed by hand must include: 5 pixels of 24 bits
  // take 15 bytes but fill 16.
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER;

// Blue comes first in memory, while a COLORREF keeps red in its lowest byte, so the two cannot be
// copied into each other without swapping.
typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;

// A font's description, as SystemParametersInfoForDpi gives the system's fonts.
typedef struct tagLOGFONTW {
  // A negative height gives the size of the characters without the internal leading: 9 points at
  // 96 DPI is 9 * 96 / 72 = 12, stored as -12.
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[32];
} LOGFONTW;

typedef struct tagNONCLIENTMETRICSW {
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONTW lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONTW lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONTW lfMenuFont;
  LOGFONTW lfStatusFont;
  LOGFONTW lfMessageFont;
  int iPaddedBorderWidth;
} NONCLIENTMETRICSW;

// What GetGUIThreadInfo tells of a thread: its menu and move states and its windows.
typedef struct tagGUITHREADINFO {
  DWORD cbSize;
  DWORD flags;
  HWND hwndActive;
  HWND hwndFocus;
  HWND hwndCapture;
  HWND hwndMenuOwner;
  HWND hwndMoveSize;
  HWND hwndCaret;
  RECT rcCaret;
} GUITHREADINFO, *PGUITHREADINFO, *LPGUITHREADINFO;

typedef struct tagMAGTRANSFORM {
  // Indexed by row, then column. To enlarge by 2, v[0][0] and v[1][1] are 2, v[2][2] is 1 and the
  // rest are 0.
  float v[3][3];
} MAGTRANSFORM, *PMAGTRANSFORM;

// The result is unsigned, so a coordinate of -5 packed into a message reads as 65531 until it is
// cast to SHORT.
#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))
// The SHORT cast brings the sign back: a high word of 0xFF88 is 65416 as a WORD but -120, one
// notch towards the user, as a SHORT.
#define GET_WHEEL_DELTA_WPARAM(wParam) ((SHORT)HIWORD(wParam))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)(((WORD)(l)) | ((DWORD)((WORD)(h))) << 16))
// The shift binds tighter than the |, so MAKELPARAM(1, 2) is 0x00020001. Going through DWORD keeps
// the upper half of a 64-bit LPARAM zero even when the high word is 0xFFFF.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)(((WORD)(l)) | ((DWORD)((WORD)(h))) << 16))
// Puts a small number where a string pointer is expected; the receiver must recognise values up to
// 0xFFFF before treating the argument as text.
#define MAKEINTRESOURCEA(i) ((LPSTR)((uintptr_t)((WORD)(i))))

#define S_OK ((HRESULT)0L)

// Messages.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUIT 0x0012
#define WM_ENDSESSION 0x0016
#define WM_INPUT 0x00FF
#define WM_KEYDOWN 0x0100
#define WM_TIMER 0x0113
#define WM_MOUSEWHEEL 0x020A
#define WM_DPICHANGED 0x02E0
#define WM_USER 0x0400

// One notch of an ordinary wheel. Finer wheels send parts of it, so these must be added up: three
// turns of 40 make one notch.
#define WHEEL_DELTA 120

// WM_ACTIVATE's low word.
#define WA_INACTIVE 0

// Edit control messages.
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1

// SystemParametersInfoForDpi.
#define SPI_GETNONCLIENTMETRICS 0x0029
#define USER_DEFAULT_SCREEN_DPI 96

// Raw input.
#define HID_USAGE_PAGE_GENERIC ((USAGE)0x01)
#define HID_USAGE_GENERIC_MOUSE ((USAGE)0x02)
#define RIDEV_INPUTSINK 0x00000100
#define RID_INPUT 0x10000003
#define RIM_INPUT 0
#define RIM_INPUTSINK 1
#define GET_RAWINPUT_CODE_WPARAM(wParam) ((wParam)&0xff)
#define RIM_TYPEMOUSE 0
#define RI_MOUSE_LEFT_BUTTON_DOWN 0x0001
#define RI_MOUSE_LEFT_BUTTON_UP 0x0002
#define RI_MOUSE_RIGHT_BUTTON_DOWN 0x0004
#define RI_MOUSE_RIGHT_BUTTON_UP 0x0008
#define RI_MOUSE_MIDDLE_BUTTON_DOWN 0x0010
#define RI_MOUSE_MIDDLE_BUTTON_UP 0x0020

// WM_SIZE kinds.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1

// Class styles, colors, cursors.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define COLOR_BTNFACE 15
#define IDC_ARROW MAKEINTRESOURCEA(32512)

// Window styles.
#define WS_OVERLAPPED 0x00000000L
// This is the sign bit of a 32-bit LONG, so GetWindowLongA gives a negative number for a popup
// window; cast it to DWORD before comparing whole styles.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_BORDER 0x00800000L
// Contains WS_BORDER's bit, so a nonzero `style & WS_CAPTION` does not prove a caption; compare
// the masked value with WS_CAPTION itself.
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// The same bit as WS_MAXIMIZEBOX: a tab stop on a control, a maximize box on a window with a
// caption.
#define WS_TABSTOP 0x00010000L
#define WS_VSCROLL 0x00200000L
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_LAYERED 0x00080000
#define ES_MULTILINE 0x0004L
#define ES_AUTOVSCROLL 0x0040L

// The magnifier control.
#define WC_MAGNIFIERA "Magnifier"
#define WC_MAGNIFIER WC_MAGNIFIERA
#define MS_SHOWMAGNIFIEDCURSOR 0x0001L
#define MW_FILTERMODE_EXCLUDE 0
#define MW_FILTERMODE_INCLUDE 1

// ShowWindow.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9

// GetWindowLongA / SetWindowLongA.
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

// SetWindowPos.
#define HWND_TOP ((HWND)0)
// A marker for SetWindowPos's insertAfter, not a window to dereference. It has no effect together
// with SWP_NOZORDER.
#define HWND_TOPMOST ((HWND)-1)
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010

// GetWindow.
#define GW_HWNDPREV 3

// GetGUIThreadInfo's flags.
#define GUI_INMOVESIZE 0x00000002
#define GUI_INMENUMODE 0x00000004
#define GUI_SYSTEMMENUMODE 0x00000008
#define GUI_POPUPMENUMODE 0x00000010

// Layered windows.
#define LWA_ALPHA 0x00000002

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_CONTROL 0x11
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
// On layouts with AltGr, Windows reports that key as left Ctrl plus right Alt, so a Ctrl shortcut
// needs this key to tell the two apart.
#define VK_RMENU 0xA5

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_SWAPBUTTON 23
// The corner can be negative, so the right edge is the corner plus SM_CXVIRTUALSCREEN: a 1280-wide
// monitor left of a 1920-wide primary gives -1280 and 3200, ending at 1920.
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80

// Monitors.
#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001

// Message boxes.
#define MB_OK 0x00000000L
#define MB_ICONERROR 0x00000010L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
#define IDOK 1

// Waits.
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_TIMEOUT 258L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#define QS_POSTMESSAGE 0x0008

// GDI.
#define SRCCOPY (DWORD)0x00CC0020
#define CAPTUREBLT (DWORD)0x40000000
#define BI_RGB 0L
#define DIB_RGB_COLORS 0

// kernel32: the high-resolution clock.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  // The whole count, to be used for arithmetic. Multiply before dividing by the frequency: 25,000
  // ticks at 10,000,000 per second are 25,000 * 1000 / 10,000,000 = 2 whole milliseconds, while
  // dividing first gives 0.
  int64_t QuadPart;
};
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// user32
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass);
// WM_CREATE reaches the window procedure before this returns, so that handler must use its own
// window argument, not the variable that will receive the result. Width and height include the
// frame.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
BOOL WINAPI DestroyWindow(HWND window);
BOOL WINAPI IsWindow(HWND window);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName);
BOOL WINAPI ShowWindow(HWND window, int showCommand);
BOOL WINAPI UpdateWindow(HWND window);
// Returns 0 for WM_QUIT and -1 on failure, so a loop that tests for nonzero would go on after an
// error; test for greater than 0.
BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
LONG WINAPI GetMessageTime(void);
// Milliseconds that wrap after about 49.7 days. Unsigned subtraction survives the wrap: 0x00000010
// - 0xFFFFFFF0 is 0x20, or 32 ms.
DWORD WINAPI GetTickCount(void);
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessageA(const MSG* msg);
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so lParam must not point to the caller's locals;
// SendMessageA waits for the answer.
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int exitCode);
UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerFunc);
BOOL WINAPI KillTimer(HWND window, UINT_PTR id);
BOOL WINAPI SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags);
BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
LONG WINAPI GetWindowLongA(HWND window, int index);
LONG WINAPI SetWindowLongA(HWND window, int index, LONG newLong);
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);
// maxCount counts the terminating NUL but GetWindowTextLengthA does not, so the buffer needs that
// length plus one.
int WINAPI GetWindowTextA(HWND window, LPSTR text, int maxCount);
int WINAPI GetWindowTextLengthA(HWND window);
BOOL WINAPI GetCursorPos(LPPOINT point);
// The top bit means the key is down, which makes the SHORT negative. Mouse buttons are the
// physical ones, so SM_SWAPBUTTON decides which of them is the primary.
SHORT WINAPI GetAsyncKeyState(int virtualKey);
int WINAPI GetSystemMetrics(int index);
HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags);
HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags);
BOOL WINAPI GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info);
BOOL WINAPI RegisterRawInputDevices(PCRAWINPUTDEVICE devices, UINT count, UINT size);
UINT WINAPI GetRawInputData(HRAWINPUT input, UINT command, LPVOID data, UINT* size,
                            UINT headerSize);
HWND WINAPI GetWindow(HWND window, UINT command);
BOOL WINAPI GetGUIThreadInfo(DWORD threadId, PGUITHREADINFO info);
BOOL WINAPI SetForegroundWindow(HWND window);
HWND WINAPI SetFocus(HWND window);
HWND WINAPI GetFocus(void);
SHORT WINAPI GetKeyState(int virtualKey);
UINT WINAPI GetDpiForWindow(HWND window);
BOOL WINAPI SystemParametersInfoForDpi(UINT action, UINT param, void* value, UINT winIni, UINT dpi);
// Runs its own message loop until the box closes, so timers and window procedures can be entered
// again before the call returns.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
HWND WINAPI GetDesktopWindow(void);
HDC WINAPI GetDC(HWND window);
// Pairs with GetDC, whereas a context from CreateCompatibleDC goes to DeleteDC.
int WINAPI ReleaseDC(HWND window, HDC dc);
// The result WAIT_OBJECT_0 + count means that a message came, so with no handles WAIT_OBJECT_0
// itself says so.
DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                       DWORD milliseconds, DWORD wakeMask);

// gdi32
HDC WINAPI CreateCompatibleDC(HDC dc);
BOOL WINAPI DeleteDC(HDC dc);
// Pass the screen's context: a fresh memory context holds a one-bit bitmap, and one compatible
// with it would be monochrome.
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int cx, int cy);
// Returns the object it replaces. Keep it and select it back before deleting the new one or its
// context.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
BOOL WINAPI DeleteObject(HGDIOBJ object);
HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font);
BOOL WINAPI BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop);
// The bitmap must not be selected into a context during the call. Returns the number of rows
// copied, 0 on failure.
int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
                     UINT usage);

// dwmapi
HRESULT WINAPI DwmFlush(void);

// Magnification API
BOOL WINAPI MagInitialize(void);
BOOL WINAPI MagUninitialize(void);
BOOL WINAPI MagSetWindowSource(HWND window, RECT rect);
BOOL WINAPI MagSetWindowTransform(HWND window, PMAGTRANSFORM transform);
BOOL WINAPI MagSetWindowFilterList(HWND window, DWORD filterMode, int count, HWND* windows);

// The program's entry point, defined by the program and called by the platform's main().
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand);
