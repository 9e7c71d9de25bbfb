// The 16 ms timer callback and the capture it triggers.
#include "app/lens_tick.h"

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/capture_chord.h"
#include "app/capture_times.h"
#include "app/lens_area.h"
#include "app/notices.h"
#include "app/start_text.h"
#include "lens/lens.h"
#include "pipeline/recognizer.h"
#include "pipeline/screen_capture.h"
#include "platform/capture_request.h"

namespace {

// A monitor's rectangle in screen coordinates; the primary display when the platform cannot say.
ScreenRect MonitorRect(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor == nullptr || !GetMonitorInfoA(monitor, &info)) return PrimaryDisplayRect();
  return ScreenRect{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
                    info.rcMonitor.bottom};
}

// Has what the program just painted reach the screen that a screen BitBlt reads.
void FlushToScreen() {
  // NOTE: Wine copies a window's new pixels to the X screen only when its thread enters a wait in
  // the message functions, not on UpdateWindow (measured under Wine 8: the photograph kept the
  // previous frame every time, also after GdiFlush, DwmFlush or a 100 ms Sleep; after this wait
  // it held the new one every time, at 0.15 to 0.4 ms). A wait of no time that wakes for no kind
  // of message takes none off the queue and dispatches none, so the tick is not re-entered; on
  // Windows it returns at once.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, 0);
  // NOTE: with desktop composition, always on since Windows 8, a window's new pixels reach what a
  // screen BitBlt reads only when the compositor next presents; DwmFlush blocks until then (at
  // most one frame).
  DwmFlush();
}

// Takes the magnified pointer out of the lens and has the lens repaint, and the repaint reach the
// screen, before returning, so that the photograph shows the text under the pointer rather than the
// pointer read as letters. Returns the style to put back afterwards (0: nothing was changed).
LONG HidePointerFromLens() {
  const LONG style = GetWindowLongA(LensControl, GWL_STYLE);
  if ((style & MS_SHOWMAGNIFIEDCURSOR) == 0) return 0;
  SetWindowLongA(LensControl, GWL_STYLE, style & ~static_cast<LONG>(MS_SHOWMAGNIFIEDCURSOR));
  // NOTE: UpdateWindow sends WM_PAINT straight to the window procedure when the update region
  // is not empty, so the control has painted itself without the pointer when it returns. A
  // minimized window has nothing on the screen to paint, and the capture goes on as before.
  InvalidateRect(LensControl, nullptr, TRUE);
  UpdateWindow(LensControl);
  FlushToScreen();
  return style;
}

// Puts the lens's style back; the next tick's repaint shows the pointer again.
void RestoreLensStyle(LONG style) {
  if (style != 0) SetWindowLongA(LensControl, GWL_STYLE, style);
}

// Photographs the monitor that holds the lens, stores it as out.png, recognizes what the lens
// shows of the `source` rectangle and shows the text; false when the photograph or its writing
// failed.
bool CaptureAndRecognize(HWND window, const ScreenRect& source) {
  const LensArea lensOnScreen = LensAreaOnScreen(window, source);
  // The photograph is the monitor that holds (most of) the lens, the primary unless the window
  // was moved, so the lens's own rectangle always lies in it.
  const ScreenRect monitor = MonitorRect(MonitorFromWindow(LensControl, MONITOR_DEFAULTTOPRIMARY));

  // Both buffers are all zero past the part the previous capture wrote, so zeroing that part
  // zeroes the whole buffer, at a fraction of the cost of 64 MiB each.
  std::memset(FrameBuffer, 0, FrameBufferUsed);
  const LONG lensStyle = HidePointerFromLens();
  const CapturedFrame frame = CaptureScreen(monitor, FrameBuffer, sizeof FrameBuffer);
  RestoreLensStyle(lensStyle);
  FrameBufferUsed = frame.bytes;
  const LensArea lensArea = InPhotograph(lensOnScreen, frame);
  std::memset(TextBuffer, 0, TextBufferUsed);
  TextBufferUsed = 0;
  // A failed photograph is not written over the last good one, and a failed write is not read
  // back (that would be an older photograph or a cut-off one): the box says what failed instead.
  if (frame.failedCall != nullptr) {
    SetWindowTextA(TextBox, CaptureFailureNotice(frame.failedCall).c_str());
    return false;
  }
  std::string failure;
  if (!CapturePngWriter("out.png", frame.width, frame.rows, FrameBuffer, frame.bytes, &failure)) {
    SetWindowTextA(TextBox, WriteFailureNotice(WorkingFolder, failure).c_str());
    return false;
  }
  NoteLensArea(lensArea);
  RecognizeLensArea(TextRecognizer, lensArea, TextBuffer, sizeof TextBuffer);
  const void* end = std::memchr(TextBuffer, 0, sizeof TextBuffer);
  TextBufferUsed = end == nullptr
                       ? sizeof TextBuffer
                       : static_cast<std::size_t>(static_cast<const char*>(end) - TextBuffer) + 1;
  // Without an engine the box keeps saying why nothing is recognized.
  if (TextRecognizer == nullptr) {
    SetWindowTextA(TextBox,
                   StartText(false, RecognitionDataFolders(WorkingFolder, ProgramFolder)).c_str());
    return true;
  }
  SetWindowTextA(TextBox, TextBuffer);
  return true;
}

}  // namespace

void CALLBACK LensTick(HWND window, UINT /*message*/, UINT_PTR /*timerId*/, DWORD /*time*/) {
  POINT pointer{};
  RECT lensClient{};
  GetCursorPos(&pointer);
  GetClientRect(LensControl, &lensClient);

  const ScreenRect source =
      ComputeSourceRect(LensZoom, pointer.x, pointer.y, lensClient.right - lensClient.left,
                        lensClient.bottom - lensClient.top,
                        MonitorRect(MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST)));

  const LensTransform lensTransform = BuildTransform(LensZoom);
  MAGTRANSFORM transform{};
  std::memcpy(transform.v, lensTransform.v, sizeof transform.v);
  MagSetWindowTransform(LensControl, &transform);
  MagSetWindowSource(LensControl, RECT{source.left, source.top, source.right, source.bottom});

  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  InvalidateRect(LensControl, nullptr, TRUE);

  // A request from outside (`scrivlume --capture`) captures as the chord does.
  const bool chord = TakeChordTrigger();
  const bool requested = TakeCaptureRequest();
  if (!chord && !requested) return;
  NoteCaptureStart();
  const bool done = CaptureAndRecognize(window, source);
  ForgetPressesDuringCapture();
  if (requested) FinishCaptureRequests(done);
}
