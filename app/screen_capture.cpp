// Screen capture through the platform's GDI: a compatible bitmap filled by BitBlt from the screen,
// read back with GetDIBits. Written once for Windows and our Linux layer alike.
#include "app/screen_capture.h"

#include <string>

#include "common/report.h"
#include "common/screen_types.h"
#include "platform/seam.h"
#include "platform/session_notice.h"

// Every resource is released whatever failed, and the first failed call is reported.
CapturedFrame CaptureScreen(ScreenRect area, unsigned char* frameBuffer, std::size_t capacity) {
  HWND desktop = GetDesktopWindow();
  HDC screenDc = GetDC(nullptr);
  HDC desktopDc = GetDC(desktop);
  HDC memoryDc = CreateCompatibleDC(desktopDc);

  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  // A display larger than the buffer keeps its top rows: the lens usually sits at the top, and a
  // partial photograph beats none.
  const int rows = RowsThatFit(width, height, capacity);
  if (width > 0 && rows < height) {
    ReportError("Screen " + std::to_string(width) + "x" + std::to_string(height) +
                " is larger than the frame buffer; captured the top " + std::to_string(rows) +
                " rows only.");
  }
  RECT rect;
  SetRect(&rect, 0, 0, width, rows);

  HBITMAP bitmap = CreateCompatibleBitmap(desktopDc, rect.right, rect.bottom);
  HGDIOBJ previous = SelectObject(memoryDc, bitmap);
  // The screen DC's origin is the primary's top-left corner, so another monitor's pixels are read
  // at its own, possibly negative, screen coordinates.
  const BOOL copied = BitBlt(memoryDc, 0, 0, rect.right, rect.bottom, screenDc, area.left, area.top,
                             SRCCOPY | CAPTUREBLT);
  SelectObject(memoryDc, previous);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = rect.right;
  info.bmiHeader.biHeight = rect.bottom;  // positive: bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const int lines = GetDIBits(desktopDc, bitmap, 0, static_cast<UINT>(rect.bottom), frameBuffer,
                              &info, DIB_RGB_COLORS);
  // The first call that failed; each later one failed for want of what it returned. A display
  // too large for even one row (said above) has no bitmap to make or fill.
  const bool anyRows = rect.bottom > 0;
  const char* failed = screenDc == nullptr || desktopDc == nullptr ? "GetDC"
                       : memoryDc == nullptr                       ? "CreateCompatibleDC"
                       : bitmap == nullptr && anyRows              ? "CreateCompatibleBitmap"
                       : !copied && anyRows                        ? "BitBlt"
                       : lines == 0 && anyRows                     ? "GetDIBits"
                                                                   : nullptr;

  DeleteObject(bitmap);
  DeleteDC(memoryDc);
  ReleaseDC(nullptr, screenDc);
  ReleaseDC(desktop, desktopDc);
  CapturedFrame frame;
  frame.left = area.left;
  frame.top = area.top;
  frame.width = rows > 0 ? width : 0;
  frame.rows = rows;
  frame.bytes = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(rows) * 4;
  if (failed != nullptr) {
    const char* words = ScreenReadFailureNotice();
    ReportError(std::string("Could not capture the screen: ") +
                (words != nullptr ? words : std::string(failed) + " failed"));
    frame.outcome = Outcome::Failed(failed);
  }
  return frame;
}

ScreenRect PrimaryDisplayRect() {
  return ScreenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}
