// A small Windows program that the end-to-end tests under Wine run beside scrivlume.exe:
//   wine_helper page X Y WIDTH HEIGHT RRGGBB [--bar BARWIDTH | --boxes FILE | --menu] [LINE...]
//       shows a window of that colour at (X, Y) with the lines in black, 16 px Tahoma, until it
//       is closed or killed; its title is "Scrivlume Wine page RRGGBB". Under Wine, keys and
//       buttons reach GetAsyncKeyState only while the pointer is over a Wine window, so the text
//       the tests read must be in one. With --bar, a black bar BARWIDTH pixels wide runs down
//       the middle of the window, from top to bottom (something of known width to measure the
//       zoom by). With --boxes, the first paint writes to FILE, for each line, the top and
//       bottom of its letters and each word's left, right and text, in pixels of the window
//       ("top bottom|left right word|..."), so the tests can tell which words a lens shows. With
//       --menu, a left click with Ctrl held opens a menu at the pointer at once (TrackPopupMenu,
//       kMenuItems), as a terminal's Ctrl + click menu does; it closes itself after a second.
//   wine_helper cursor SHAPE
//       gives every page window the pointer SHAPE over its client area: arrow, ibeam or hand.
//   wine_helper state FILE
//       writes what the program's window looks like from Windows into FILE: its rectangle, its
//       client size and where the client area starts on the screen, the lens and text box
//       rectangles inside the client area, whether it is topmost, the screen size, and then the
//       text box's text exactly (read with WM_GETTEXT: Wine's edit box ignores Ctrl+A, so it cannot
//       be copied out like a user would).
//   wine_helper tap
//       holds left Ctrl and sends a left button press and release in one SendInput call, with no
//       pause between them, as a touchpad tap does.
//   wine_helper wheel DELTA...
//       sends one wheel event per DELTA (WM_MOUSEWHEEL's units), 30 ms apart, through SendInput.
//   wine_helper move X Y
//       moves the program's window to (X, Y) on the screen with SetWindowPos, as a program that
//       arranges windows does.
//   wine_helper dialog FILE
//       waits up to 30 s for a message box captioned "Scrivlume", writes its text into FILE and
//       presses its OK button.
//   wine_helper resources EXE FILE
//       writes what Windows reads from EXE's resources into FILE: the number of icons Explorer
//       can show for it, and its version information's product and file versions.
// Exit status 0 on success, 1 when the program's window (or box) is not there (or SendInput
// refused an event), 2 on bad arguments.
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// What the page window paints.
struct Page {
  COLORREF colour = RGB(255, 255, 255);
  bool menu = false;
  std::vector<std::string> lines;
  int barWidth = 0;
  HFONT font = nullptr;
  HCURSOR cursor = nullptr;
  std::string boxesPath;
};

// Writes the lines' and words' boxes as the page draws them with `dc`'s font, from (x, y) down
// by `step`: a line's letters from below the font's internal leading to its descent.
void WriteBoxes(HDC dc, const std::vector<std::string>& lines, int x, int y, int step,
                const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return;
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  for (const std::string& line : lines) {
    std::fprintf(file, "%ld %ld", y + metrics.tmInternalLeading, y + metrics.tmHeight);
    std::size_t start = 0;
    while (start < line.size()) {
      if (line[start] == ' ') {
        ++start;
        continue;
      }
      std::size_t stop = line.find(' ', start);
      if (stop == std::string::npos) stop = line.size();
      SIZE before{};
      SIZE word{};
      GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(start), &before);
      GetTextExtentPoint32A(dc, line.c_str() + start, static_cast<int>(stop - start), &word);
      std::fprintf(file, "|%ld %ld %s", x + before.cx, x + before.cx + word.cx,
                   line.substr(start, stop - start).c_str());
      start = stop;
    }
    std::fputc('\n', file);
    y += step;
  }
  std::fclose(file);
}

// The items of the --menu page's menu: words that are on no page of the tests.
constexpr const char* kMenuItems[] = {"Secure Keyboard", "Redraw Window", "Send STOP Signal",
                                      "Quit"};
constexpr UINT_PTR kCloseMenuTimer = 1;

// Closes the menu that is open, from inside its modal loop.
void CALLBACK CloseMenu(HWND window, UINT /*message*/, UINT_PTR id, DWORD /*time*/) {
  KillTimer(window, id);
  EndMenu();
}

// Opens the menu at the pointer and returns once it is closed.
void ShowMenu(HWND window) {
  HMENU menu = CreatePopupMenu();
  UINT id = 100;
  for (const char* item : kMenuItems) AppendMenuA(menu, MF_STRING, id++, item);
  POINT at{};
  GetCursorPos(&at);
  SetTimer(window, kCloseMenuTimer, 1000, CloseMenu);
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, at.x, at.y, 0, window,
                 nullptr);
  DestroyMenu(menu);
}

// Asks a page window to take the pointer shape in wParam (an index into kShapes).
constexpr UINT kSetShape = WM_APP + 1;
constexpr const char* kShapes[] = {"arrow", "ibeam", "hand"};
constexpr const char* kPageClass = "ScrivlumeWinePage";

Page page;

// The pointer for shape `index` of kShapes; the arrow for an unknown index.
HCURSOR ShapeCursor(WPARAM index) {
  switch (index) {
    case 1:
      return LoadCursorA(nullptr, IDC_IBEAM);
    case 2:
      return LoadCursorA(nullptr, IDC_HAND);
    default:
      return LoadCursorA(nullptr, IDC_ARROW);
  }
}

// Paints the page: its colour, then the lines from the top-left corner with a margin.
LRESULT CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(page.colour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    HGDIOBJ previous = SelectObject(dc, page.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    if (!page.boxesPath.empty()) {
      WriteBoxes(dc, page.lines, 20, 20, 24, page.boxesPath);
      page.boxesPath.clear();
    }
    int y = 20;
    for (const std::string& line : page.lines) {
      TextOutA(dc, 20, y, line.c_str(), static_cast<int>(line.size()));
      y += 24;
    }
    if (page.barWidth > 0) {
      const RECT bar{(client.right - page.barWidth) / 2, 0,
                     (client.right - page.barWidth) / 2 + page.barWidth, client.bottom};
      FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    SelectObject(dc, previous);
    EndPaint(window, &paint);
    return 0;
  }
  if (message == WM_LBUTTONDOWN && page.menu && (wParam & MK_CONTROL) != 0) {
    ShowMenu(window);
    return 0;
  }
  if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT) {
    SetCursor(page.cursor);
    return TRUE;
  }
  if (message == kSetShape) {
    page.cursor = ShapeCursor(wParam);
    // Shown at once when the pointer is over the page; otherwise when it next comes here.
    POINT at{};
    GetCursorPos(&at);
    if (WindowFromPoint(at) == window) SetCursor(page.cursor);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Shows the page window and runs its message loop.
int ShowPage(int argc, char** argv) {
  if (argc < 7) return 2;
  const int x = std::atoi(argv[2]);
  const int y = std::atoi(argv[3]);
  const int width = std::atoi(argv[4]);
  const int height = std::atoi(argv[5]);
  const unsigned long rgb = std::strtoul(argv[6], nullptr, 16);
  page.colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  int first = 7;
  if (argc > 8 && std::string(argv[7]) == "--bar") {
    page.barWidth = std::atoi(argv[8]);
    first = 9;
  } else if (argc > 8 && std::string(argv[7]) == "--boxes") {
    page.boxesPath = argv[8];
    first = 9;
  } else if (argc > 7 && std::string(argv[7]) == "--menu") {
    page.menu = true;
    first = 8;
  }
  for (int i = first; i < argc; ++i) page.lines.emplace_back(argv[i]);
  page.cursor = LoadCursorA(nullptr, IDC_ARROW);
  page.font =
      CreateFontA(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = PageProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kPageClass;
  RegisterClassA(&windowClass);
  // A popup without a frame, so the client area is exactly the rectangle asked for; the app
  // window style makes Wine hand it to the window manager, which can then give it the focus.
  const std::string title = std::string("Scrivlume Wine page ") + argv[6];
  HWND window = CreateWindowExA(WS_EX_APPWINDOW, windowClass.lpszClassName, title.c_str(),
                                WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  if (window == nullptr) return 1;
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}

// Gives every page window the pointer shape named by argv[2].
int SetShape(int argc, char** argv) {
  if (argc != 3) return 2;
  WPARAM index = 0;
  while (index < std::size(kShapes) && std::string(kShapes[index]) != argv[2]) ++index;
  if (index == std::size(kShapes)) return 2;
  int pages = 0;
  for (HWND window = FindWindowExA(nullptr, nullptr, kPageClass, nullptr); window != nullptr;
       window = FindWindowExA(nullptr, window, kPageClass, nullptr)) {
    SendMessageA(window, kSetShape, index, 0);
    ++pages;
  }
  return pages > 0 ? 0 : 1;
}

// Writes the rectangle of `child` in its parent's client coordinates.
void PrintChildRect(FILE* out, const char* name, HWND parent, HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  std::fprintf(out, "%s %ld %ld %ld %ld\n", name, rect.left, rect.top, rect.right, rect.bottom);
}

// Writes the program window's state into the file named by argv[2].
int WriteState(int argc, char** argv) {
  if (argc != 3) return 2;
  HWND window = FindWindowA("LoupewiseWindow", nullptr);
  if (window == nullptr) return 1;
  HWND lens = FindWindowExA(window, nullptr, "Magnifier", nullptr);
  HWND box = FindWindowExA(window, nullptr, "Edit", nullptr);
  if (lens == nullptr || box == nullptr) return 1;
  const LRESULT length = SendMessageA(box, WM_GETTEXTLENGTH, 0, 0);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const LRESULT copied = SendMessageA(box, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                      reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<std::size_t>(copied));

  FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 2;
  RECT rect{};
  GetWindowRect(window, &rect);
  std::fprintf(out, "window %ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
  GetClientRect(window, &rect);
  std::fprintf(out, "client %ld %ld\n", rect.right, rect.bottom);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  std::fprintf(out, "origin %ld %ld\n", origin.x, origin.y);
  PrintChildRect(out, "lens", window, lens);
  PrintChildRect(out, "box", window, box);
  std::fprintf(out, "topmost %d\n",
               (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0 ? 1 : 0);
  std::fprintf(out, "screen %d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  std::fprintf(out, "text\n");
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  return 0;
}

// Moves the program's main window, keeping its size and stacking.
int MoveProgram(int argc, char** argv) {
  if (argc != 4) return 2;
  HWND window = FindWindowA("LoupewiseWindow", nullptr);
  if (window == nullptr) return 1;
  return SetWindowPos(window, nullptr, std::atoi(argv[2]), std::atoi(argv[3]), 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
             ? 0
             : 1;
}

// Finds the program's message box, writes its text into the file named by argv[2], presses OK.
int AnswerDialog(int argc, char** argv) {
  if (argc != 3) return 2;
  HWND box = nullptr;
  // #32770 is the class of dialog boxes, message boxes among them.
  for (int waited = 0; waited < 30000 && box == nullptr; waited += 100) {
    box = FindWindowA("#32770", "Scrivlume");
    if (box == nullptr) Sleep(100);
  }
  if (box == nullptr) return 1;
  // NOTE: a message box shows its text in a static control with the identifier 0xFFFF.
  char text[2048] = {};
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 2;
  std::fputs(text, out);
  std::fclose(out);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  return 0;
}

// Writes the icon count and the version strings of the exe argv[2] into the file argv[3].
int WriteResources(int argc, char** argv) {
  if (argc != 4) return 2;
  const UINT icons = ExtractIconExA(argv[2], -1, nullptr, nullptr, 0);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(argv[2], &ignored);
  std::vector<char> info(size);
  const auto value = [&](const char* name) -> std::string {
    char* text = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (size == 0 ||
        !VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &length)) {
      return "(none)";
    }
    return std::string(text);
  };
  if (size > 0) GetFileVersionInfoA(argv[2], 0, size, info.data());
  FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr) return 2;
  std::fprintf(out, "icons %u\nproduct %s\nfile %s\n", icons, value("ProductVersion").c_str(),
               value("FileVersion").c_str());
  std::fclose(out);
  return 0;
}

// One keyboard event for left Ctrl.
INPUT LeftCtrl(bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = VK_LCONTROL;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(VK_LCONTROL, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  return input;
}

// One mouse event with the given flags and data at the current position.
INPUT Mouse(DWORD flags, DWORD data = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  input.mi.mouseData = data;
  return input;
}

// Sends the events in one call; false when any was refused.
bool Send(std::vector<INPUT> inputs) {
  const UINT count = static_cast<UINT>(inputs.size());
  return SendInput(count, inputs.data(), sizeof(INPUT)) == count;
}

// Left Ctrl held around a press and release sent together.
int Tap() {
  bool sent = Send({LeftCtrl(true)});
  Sleep(100);
  sent = Send({Mouse(MOUSEEVENTF_LEFTDOWN), Mouse(MOUSEEVENTF_LEFTUP)}) && sent;
  Sleep(100);
  sent = Send({LeftCtrl(false)}) && sent;
  return sent ? 0 : 1;
}

// One wheel event per argument from argv[2] on.
int Wheel(int argc, char** argv) {
  bool sent = true;
  for (int i = 2; i < argc; ++i) {
    sent = Send({Mouse(MOUSEEVENTF_WHEEL, static_cast<DWORD>(std::atoi(argv[i])))}) && sent;
    Sleep(30);
  }
  return sent ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "move") return MoveProgram(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "dialog") return AnswerDialog(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "resources") return WriteResources(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "page") return ShowPage(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "state") return WriteState(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "cursor") return SetShape(argc, argv);
  if (argc == 2 && std::string(argv[1]) == "tap") return Tap();
  if (argc >= 3 && std::string(argv[1]) == "wheel") return Wheel(argc, argv);
  std::fprintf(
      stderr,
      "usage: wine_helper page X Y W H RRGGBB [--bar WIDTH] [LINE...] | state FILE | "
      "cursor arrow|ibeam|hand | tap | wheel DELTA... | dialog FILE | resources EXE FILE | "
      "move X Y\n");
  return 2;
}
