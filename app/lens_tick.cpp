// The tick (the main window's timer callback) and the capture it triggers.
#include "app/lens_tick.h"

#include <cstring>
#include <string>
#include <utility>

#include "app/app_state.h"
#include "app/capture_chord.h"
#include "app/capture_times.h"
#include "app/keep_on_top.h"
#include "app/lens_area.h"
#include "app/notices.h"
#include "app/photograph.h"
#include "app/read_ahead.h"
#include "app/screen_capture.h"
#include "app/standby_photo.h"
#include "app/start_text.h"
#include "common/report.h"
#include "lens/lens.h"
#include "pipeline/frame_reading.h"
#include "pipeline/recognizer.h"
#include "platform/capture_request.h"
#include "platform/session_notice.h"

namespace {

// What the lens showed in the chord's photograph: the text read ahead when it was read from this
// very photograph (waiting for it if it is still being read), else read now. "cropped.bmp" is
// written either way.
Recognition ReadLensArea(bool kept, const LensArea& lensArea) {
  const FrameView view = PhotographView(App.photos.latest);
  if (kept && App.photos.latest.id != 0 && ReadAheadPhotograph() == App.photos.latest.id) {
    Recognition ahead = TakeReadAhead();
    if (ahead.status == RecognizeStatus::kRecognized) {
      ahead.cutOut = WriteFrameCutOut(view, lensArea, "cropped.bmp");
      return ahead;
    }
  }
  // The recognizer is used by one thread at a time: a reading ahead of another photograph is
  // waited for and thrown away.
  DropReadAhead();
  WaitReadAheadIdle();
  ++App.readings;
  return RecognizeFrame(App.recognizer, view, lensArea);
}

// Stores the chord's photograph as out.png, recognizes what the lens showed in it and shows the
// text. The photograph is the one kept from before the press when there is one (what the program
// under the pointer drew in answer to the click is not in it), else one taken now of the lens
// pointed at `source`. False when the photograph or its writing failed.
bool CaptureAndRecognize(HWND window, const ScreenRect& source, DWORD now) {
  const bool kept = UseStandbyPhoto();
  if (!kept) TakePhotograph(window, source, now, &App.photos.latest);
  const CapturedFrame& frame = App.photos.latest.frame;
  const LensArea lensArea = InPhotograph(App.photos.latest.lensOnScreen, frame);
  App.text.clear();
  // A failed photograph is not written over the last good one, and a failed write is not
  // recognized (the box would show text that no file holds): the box says what failed instead.
  if (!frame.outcome.ok()) {
    SetWindowTextA(App.window.textBox, CaptureFailureNotice(frame.outcome.reason()).c_str());
    return false;
  }
  const Outcome written = App.pngWriter("out.png", frame.width, frame.rows,
                                        App.photos.latest.pixels.data(), frame.bytes);
  if (!written.ok()) {
    SetWindowTextA(App.window.textBox,
                   WriteFailureNotice(App.workingFolder, written.reason()).c_str());
    return false;
  }
  NoteLensArea(lensArea);
  Recognition read = ReadLensArea(kept, lensArea);
  App.text = std::move(read.text);
  // Without an engine the box keeps saying why nothing is recognized.
  if (read.status == RecognizeStatus::kNoRecognizer) {
    SetWindowTextA(
        App.window.textBox,
        StartText(false, RecognitionDataFolders(App.workingFolder, App.programFolder)).c_str());
    return true;
  }
  if (read.status == RecognizeStatus::kNoPhotograph) {
    SetWindowTextA(App.window.textBox, RecognitionMemoryNotice().c_str());
    return true;
  }
  // The text is read all the same; the line above it says why "cropped.bmp" is not the lens's.
  if (!read.cutOut.ok()) {
    const std::string shown =
        CutOutFailureNotice(App.workingFolder, read.cutOut.reason()) + "\r\n" + App.text;
    SetWindowTextA(App.window.textBox, shown.c_str());
    return true;
  }
  SetWindowTextA(App.window.textBox, App.text.c_str());
  return true;
}

}  // namespace

void CALLBACK LensTick(HWND window, UINT /*message*/, UINT_PTR /*timerId*/, DWORD time) {
  // What the session lets the program see may change while it runs (screen sharing refused or
  // ended): the box and the standard error stream say so when it does.
  if (const char* change = TakeScreenAccessChange()) {
    ReportError(change);
    SetWindowTextA(App.window.textBox, change);
  }
  POINT pointer{};
  RECT lensClient{};
  GetCursorPos(&pointer);
  GetClientRect(App.window.lens, &lensClient);

  const ScreenRect source =
      ComputeSourceRect(App.zoom, pointer.x, pointer.y, lensClient.right - lensClient.left,
                        lensClient.bottom - lensClient.top,
                        MonitorRect(MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST)));

  const LensTransform lensTransform = BuildTransform(App.zoom);
  MAGTRANSFORM transform{};
  std::memcpy(transform.v, lensTransform.v, sizeof transform.v);
  MagSetWindowTransform(App.window.lens, &transform);
  MagSetWindowSource(App.window.lens, RECT{source.left, source.top, source.right, source.bottom});

  KeepOnTop(window);
  InvalidateRect(App.window.lens, nullptr, TRUE);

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
