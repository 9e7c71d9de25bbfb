// The tick (the main window's timer callback) and the capture it triggers.
#include "app/lens_tick.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/capture_chord.h"
#include "app/capture_times.h"
#include "app/keep_on_top.h"
#include "app/lens_area.h"
#include "app/notices.h"
#include "app/photograph.h"
#include "app/standby_photo.h"
#include "app/start_text.h"
#include "lens/lens.h"
#include "pipeline/recognizer.h"
#include "pipeline/screen_capture.h"
#include "platform/capture_request.h"
#include "platform/session_notice.h"

namespace {

// Stores the chord's photograph as out.png, recognizes what the lens showed in it and shows the
// text. The photograph is the one kept from before the press when there is one (what the program
// under the pointer drew in answer to the click is not in it), else one taken now of the lens
// pointed at `source`. False when the photograph or its writing failed.
bool CaptureAndRecognize(HWND window, const ScreenRect& source, DWORD now) {
  if (!UseStandbyPhoto()) TakePhotograph(window, source, now, &LatestPhoto);
  const CapturedFrame& frame = LatestPhoto.frame;
  const LensArea lensArea = InPhotograph(LatestPhoto.lensOnScreen, frame);
  // The text buffer is all zero past the part the previous capture wrote, so zeroing that part
  // zeroes the whole buffer, at a fraction of the cost of 64 MiB.
  std::memset(TextBuffer, 0, TextBufferUsed);
  TextBufferUsed = 0;
  // A failed photograph is not written over the last good one, and a failed write is not
  // recognized (the box would show text that no file holds): the box says what failed instead.
  if (frame.failedCall != nullptr) {
    SetWindowTextA(TextBox, CaptureFailureNotice(frame.failedCall).c_str());
    return false;
  }
  std::string failure;
  if (!CapturePngWriter("out.png", frame.width, frame.rows, LatestPhoto.pixels.data(), frame.bytes,
                        &failure)) {
    SetWindowTextA(TextBox, WriteFailureNotice(WorkingFolder, failure).c_str());
    return false;
  }
  NoteLensArea(lensArea);
  std::string cutOutFailure;
  const RecognizeResult result =
      RecognizeFrame(TextRecognizer, PhotographView(LatestPhoto), lensArea, TextBuffer,
                     sizeof TextBuffer, &cutOutFailure);
  const void* end = std::memchr(TextBuffer, 0, sizeof TextBuffer);
  TextBufferUsed = end == nullptr
                       ? sizeof TextBuffer
                       : static_cast<std::size_t>(static_cast<const char*>(end) - TextBuffer) + 1;
  // Without an engine the box keeps saying why nothing is recognized.
  if (result == kNoRecognizer) {
    SetWindowTextA(TextBox,
                   StartText(false, RecognitionDataFolders(WorkingFolder, ProgramFolder)).c_str());
    return true;
  }
  if (result == kNoPhotograph) {
    SetWindowTextA(TextBox, RecognitionMemoryNotice().c_str());
    return true;
  }
  // The text is read all the same; the line above it says why "cropped.bmp" is not the lens's.
  if (!cutOutFailure.empty()) {
    const std::string text =
        CutOutFailureNotice(WorkingFolder, cutOutFailure) + "\r\n" + TextBuffer;
    SetWindowTextA(TextBox, text.c_str());
    return true;
  }
  SetWindowTextA(TextBox, TextBuffer);
  return true;
}

}  // namespace

void CALLBACK LensTick(HWND window, UINT /*message*/, UINT_PTR /*timerId*/, DWORD time) {
  // What the session lets the program see may change while it runs (screen sharing refused or
  // ended): the box and the standard error stream say so when it does.
  if (const char* change = TakeScreenAccessChange()) {
    std::fprintf(stderr, "scrivlume: %s\n", change);
    SetWindowTextA(TextBox, change);
  }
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

  KeepOnTop(window);
  InvalidateRect(LensControl, nullptr, TRUE);

  const bool trigger = TakeChordTrigger();
  // A request from outside (`scrivlume --capture`) captures as the chord does.
  const bool requested = TakeCaptureRequest();
  // While left Ctrl is held the lens shows what a capture would read: the page without the
  // magnified pointer. Hidden steadily rather than for each kept photograph, which would make the
  // pointer flicker.
  ShowPointerInLens(!ChordKeyHeld());
  if (!trigger && !requested) {
    KeepStandbyPhoto(window, source, time);
    return;
  }
  NoteCaptureStart();
  const bool done = CaptureAndRecognize(window, source, time);
  ForgetPressesDuringCapture();
  if (requested) FinishCaptureRequests(done);
}
