// Photographing the monitor that holds the lens.
#include "app/photograph.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "app/app_state.h"
#include "app/elapsed.h"
#include "app/lens_area.h"
#include "app/read_ahead.h"
#include "common/report.h"

namespace {

// Has what the program just painted reach the screen that a screen BitBlt reads.
void FlushToScreen() {
  // NOTE: Wine copies a window's new pixels to the X screen only when its thread enters a wait in
  // the message functions, not on UpdateWindow (measured under Wine 8: the photograph kept the
  // previous frame every time, also after GdiFlush, DwmFlush or a 100 ms Sleep; after this wait
  // it held the new one every time). A wait of no time that wakes for no kind of message takes
  // none off the queue and dispatches none, so the tick is not re-entered; on Windows it returns
  // at once.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, 0);
  // NOTE: with desktop composition, always on since Windows 8, a window's new pixels reach what a
  // screen BitBlt reads only when the compositor next presents; DwmFlush blocks until then (at
  // most one frame).
  DwmFlush();
}

// Has the lens repaint at its new source and the repaint reach the screen before returning.
void RepaintLensNow() {
  // NOTE: UpdateWindow sends WM_PAINT straight to the window procedure when the update region
  // is not empty, so the control has painted itself when it returns. A minimized window has
  // nothing on the screen to paint, and the capture goes on as before.
  InvalidateRect(App.window.lens, nullptr, TRUE);
  UpdateWindow(App.window.lens);
  FlushToScreen();
}

// Takes the magnified pointer out of the lens, if it shows, and has the lens repaint at its new
// source and the repaint reach the screen before returning. Returns the style to put back
// afterwards (0: nothing was changed).
LONG RepaintLensWithoutPointer() {
  const LONG style = GetWindowLongA(App.window.lens, GWL_STYLE);
  const bool shown = (style & MS_SHOWMAGNIFIEDCURSOR) != 0;
  if (shown) {
    SetWindowLongA(App.window.lens, GWL_STYLE, style & ~static_cast<LONG>(MS_SHOWMAGNIFIEDCURSOR));
  }
  RepaintLensNow();
  return shown ? style : 0;
}

}  // namespace

ScreenRect MonitorRect(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor == nullptr || !GetMonitorInfoA(monitor, &info)) return PrimaryDisplayRect();
  return ScreenRect{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
                    info.rcMonitor.bottom};
}

// NOTE: a vector's growth throws when the memory cannot be had.
void MakeRoomFor(Photograph* photo, const ScreenRect& area) {
  if (photo->frame.bytes > 0) std::memset(photo->pixels.data(), 0, photo->frame.bytes);
  photo->frame.bytes = 0;
  const int64_t width = static_cast<int64_t>(area.right) - area.left;
  const int64_t height = static_cast<int64_t>(area.bottom) - area.top;
  if (width <= 0 || height <= 0) return;
  const auto needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (needed <= photo->pixels.size()) return;
  try {
    photo->pixels.resize(needed);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

void TakePhotograph(HWND window, const ScreenRect& source, DWORD now, Photograph* photo) {
  WaitReadAheadLetGoOfPhotograph();
  photo->lensOnScreen = LensAreaOnScreen(window, source);
  // The photograph is the monitor that holds (most of) the lens, the primary unless the window
  // was moved, so the lens's own rectangle always lies in it.
  const ScreenRect monitor =
      MonitorRect(MonitorFromWindow(App.window.lens, MONITOR_DEFAULTTOPRIMARY));
  MakeRoomFor(photo, monitor);
  const LONG lensStyle = RepaintLensWithoutPointer();
  photo->frame = CaptureScreen(monitor, photo->pixels.data(), photo->pixels.size());
  if (lensStyle != 0) SetWindowLongA(App.window.lens, GWL_STYLE, lensStyle);
  photo->takenAt = now;
}

void BeginPhotograph(HWND window, const ScreenRect& source, DWORD now, bool lensShown,
                     Photograph* photo, PhotographInProgress* progress) {
  WaitReadAheadLetGoOfPhotograph();
  photo->lensOnScreen = LensAreaOnScreen(window, source);
  const ScreenRect monitor =
      MonitorRect(MonitorFromWindow(App.window.lens, MONITOR_DEFAULTTOPRIMARY));
  // Every band writes its own rows, so only what an older, larger photograph left past this one
  // is zeroed here: a whole-buffer fill of an 8K photograph would cost the tick more than a band.
  const std::size_t oldBytes = photo->frame.bytes;
  photo->frame = CapturedFrame{};
  const int width = monitor.right - monitor.left;
  const int height = monitor.bottom - monitor.top;
  if (width > 0 && height > 0) {
    const auto needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (needed > photo->pixels.size()) {
      try {
        photo->pixels.resize(needed);
      } catch (const std::bad_alloc&) {
      } catch (const std::length_error&) {
      }
    }
  }
  *progress = PhotographInProgress{};
  progress->active = true;
  progress->monitor = monitor;
  progress->rows = width > 0 && height > 0 ? RowsThatFit(width, height, photo->pixels.size()) : 0;
  const std::size_t newBytes =
      static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(progress->rows) * 4;
  if (oldBytes > newBytes) std::memset(photo->pixels.data() + newBytes, 0, oldBytes - newBytes);
  if (width > 0 && progress->rows < height) {
    ReportError("Screen " + std::to_string(width) + "x" + std::to_string(height) +
                " is larger than the frame buffer; captured the top " +
                std::to_string(progress->rows) + " rows only.");
  }
  const int32_t lensTop = photo->lensOnScreen.shown.top - monitor.top;
  progress->firstRow = progress->rows > 0 ? std::clamp(lensTop, 0, progress->rows - 1) : 0;
  if (!lensShown) RepaintLensNow();
  photo->takenAt = now;
}

bool TakePhotographBand(Photograph* photo, PhotographInProgress* progress, int32_t maxRows) {
  const ScreenRect& monitor = progress->monitor;
  const int32_t width = monitor.right - monitor.left;
  const int32_t rows = progress->rows;
  if (progress->done < rows) {
    const int32_t start = (progress->firstRow + progress->done) % rows;
    // A band ends at the monitor's bottom, and the wrapped part at the lens's top.
    const int32_t end = start >= progress->firstRow ? rows : progress->firstRow;
    const int32_t count = std::clamp(maxRows, 1, end - start);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // Bottom-up: the band's rows, its own bottom row first, lie together in the buffer.
    unsigned char* at =
        photo->pixels.data() + static_cast<std::size_t>(rows - start - count) * stride;
    const LARGE_INTEGER before = ClockNow();
    const CapturedFrame band = CaptureScreen(
        ScreenRect{monitor.left, monitor.top + start, monitor.right, monitor.top + start + count},
        at, static_cast<std::size_t>(count) * stride);
    progress->microseconds += MicrosecondsBetween(before, ClockNow());
    if (!band.outcome.ok() && progress->outcome.ok()) progress->outcome = band.outcome;
    progress->done += count;
  }
  if (progress->done < rows) return false;
  progress->active = false;
  CapturedFrame& frame = photo->frame;
  frame.left = monitor.left;
  frame.top = monitor.top;
  frame.width = rows > 0 ? width : 0;
  frame.rows = rows;
  frame.bytes = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(rows) * 4;
  frame.outcome = progress->outcome;
  return true;
}

void ShowPointerInLens(bool shown) {
  if (App.window.lensPointerHidden != shown) return;
  App.window.lensPointerHidden = !shown;
  const LONG style = GetWindowLongA(App.window.lens, GWL_STYLE);
  const LONG pointer = static_cast<LONG>(MS_SHOWMAGNIFIEDCURSOR);
  SetWindowLongA(App.window.lens, GWL_STYLE, shown ? style | pointer : style & ~pointer);
}

FrameView PhotographView(const Photograph& photo) {
  return {photo.pixels.data(), photo.frame.width, photo.frame.rows};
}
