// The program's entry point: magnification runtime, main window, children, message loop.
#include <string>

#include "app/app_state.h"
#include "app/capture_times.h"
#include "app/lens_window.h"
#include "app/notices.h"
#include "app/snapshot_spares.h"
#include "app/start_rehearsal.h"
#include "app/start_text.h"
#include "app/text_box.h"
#include "common/report.h"
#include "pipeline/data_trial.h"
#include "platform/program_folder.h"
#include "platform/session_notice.h"
#include "platform/single_instance.h"
#include "platform/stop_request.h"

namespace {

// NOTE: the window class keeps its long-standing name, which tools that find the window by class
// (automation scripts, the tests' helpers) rely on; it is not the product's name on purpose.
constexpr char kClassName[] = "LoupewiseWindow";
constexpr char kCaption[] = "Scrivlume";

// Registers the main window class.
bool RegisterLensClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = LensWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kClassName;
  return RegisterClassExA(&windowClass) != 0;
}

// The text box's first text; a screen-access notice is also printed on the standard error stream.
std::string InitialText() {
  const char* notice = ScreenAccessNotice();
  if (notice != nullptr) ReportError(notice);
  return StartText(App.recognizer != nullptr,
                   RecognitionDataFolders(App.workingFolder, App.programFolder), notice);
}

// The primary monitor's work area: the screen less the taskbar, wherever it stands.
RECT PrimaryWorkArea() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (primary == nullptr || !GetMonitorInfoA(primary, &info)) {
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  return info.rcWork;
}

// Creates the magnifier and the text box at their places in the main window's client area.
bool CreateChildren(HWND window, HINSTANCE instance) {
  RECT client{};
  GetClientRect(window, &client);
  const auto [lens, text] = PlaceChildren(client);
  App.window.lens =
      CreateWindowExA(0, WC_MAGNIFIERA, kClassName, WS_CHILD | WS_VISIBLE | MS_SHOWMAGNIFIEDCURSOR,
                      lens.x, lens.y, lens.width, lens.height, window, nullptr, instance, nullptr);
  // The magnifier leaves only itself out of what it shows: without this our caption, frame and
  // text box appear in the lens (and in what a capture reads) whenever its source overlaps them.
  // Where the call fails (no WDDM driver) the lens still works, showing our window as it is.
  if (App.window.lens != nullptr)
    MagSetWindowFilterList(App.window.lens, MW_FILTERMODE_EXCLUDE, 1, &window);
  App.window.textBox = CreateWindowExA(
      WS_EX_CLIENTEDGE, "edit", InitialText().c_str(),
      WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL,
      text.x, text.y, text.width, text.height, window, nullptr, instance, nullptr);
  SetTextBoxFont(window);
  return App.window.lens != nullptr && App.window.textBox != nullptr;
}

}  // namespace

// Sets up the window and runs the message loop; returns the quit code, non-zero when start-up
// fails.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR /*commandLine*/,
                   int showCommand) {
  // Started by the program itself to try the recognition data: nothing else happens.
  if (const int status = AnswerDataTrialIfAsked(); status >= 0) return status;
  if (!ClaimWorkingFolder(App.workingFolder, sizeof App.workingFolder)) {
    ShowAlreadyRunning(AlreadyRunningMessage(App.workingFolder), ClaimHolderWindow());
    return kExitAlreadyRunning;
  }
  // The folder is ours now: a spare that a killed capture left behind goes.
  RemoveSnapshotSpares();
  // The data is tried while the window is made; the main window's creation takes the finding.
  App.dataTrial = StartDataTrial("tessdata", TrialChild::kThisProgram);
  FindProgramFolder(App.programFolder, sizeof App.programFolder);
  PrepareCaptureMemory();
  OpenCaptureTimes();
  if (!MagInitialize()) {
    ShowStartFailure(MagnifierFailureMessage());
    return kExitMagnificationFailed;
  }
  if (!RegisterLensClass(instance)) {
    ShowStartFailure(SetUpFailureMessage("RegisterClassExA"));
    return kExitClassFailed;
  }
  // The top-left corner of the work area, so that a taskbar at the top or the left stays clear.
  const RECT work = PrimaryWorkArea();
  HWND window =
      CreateWindowExA(WS_EX_LAYERED | WS_EX_TOPMOST, kClassName, kCaption, WS_OVERLAPPEDWINDOW,
                      work.left, work.top, GetSystemMetrics(SM_CXSCREEN) / 2,
                      GetSystemMetrics(SM_CYSCREEN) / 2, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    ShowStartFailure(SetUpFailureMessage("CreateWindowExA"));
    return kExitWindowFailed;
  }
  SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
  PublishClaimWindow(window);
  // A logout, `kill` or the console's close ends the program as its close button does.
  CloseWindowOnStopRequest(window);
  if (!CreateChildren(window, instance)) {
    // The message box runs a message loop of its own: no tick may run on the half-made window.
    KillTimer(window, 0);
    ShowStartFailure(WindowFailureMessage("CreateWindowExA for the lens or the text box"));
    return kExitChildFailed;
  }
  RehearseFirstCapture(window);

  ShowWindow(window, showCommand);
  UpdateWindow(window);

  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) != 0) {
    if (PreTranslateMessage(&message, window)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  RemoveSnapshotSpares();
  ReleaseWorkingFolder();
  return static_cast<int>(message.wParam);
}
