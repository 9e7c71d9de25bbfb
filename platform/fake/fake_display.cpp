// The fake platform's monitors: their sizes, places and scripted content.
#include <algorithm>

#include "platform/fake/fake_state.h"
#include "platform/monitors/monitor_layout.h"

// Encodes the position in the colour, so a test can tell from a copied pixel where it came from.
// Blue and green hold the low bytes of x and y; red holds bits 8 to 11 of x in its low half and
// those of y in its high half. For (300, 520), that is 0x12C and 0x208, the result is 0x21082C.
// Colours are unique while both coordinates are from 0 to 4095.
uint32_t FakeDefaultPixel(int x, int y) {
  const uint32_t blue = static_cast<uint32_t>(x) & 0xFF;
  const uint32_t green = static_cast<uint32_t>(y) & 0xFF;
  const uint32_t red =
      ((static_cast<uint32_t>(x) >> 8) | (static_cast<uint32_t>(y) >> 8) << 4) & 0xFF;
  return blue | green << 8 | red << 16;
}

void FakeSetScreenSize(int width, int height) {
  Fake().screenWidth = width;
  Fake().screenHeight = height;
}

void FakeSetOtherMonitors(std::vector<RECT> monitors) { Fake().monitors = std::move(monitors); }

void FakeSetPrimaryWorkArea(RECT work) { Fake().primaryWork = work; }

// The primary comes first, with its corner at (0, 0), so the list is never empty; GetMonitorInfoA
// relies on this when it replaces the front work area.
std::vector<RECT> FakeMonitorRects() {
  std::vector<RECT> rects{RECT{0, 0, Fake().screenWidth, Fake().screenHeight}};
  rects.insert(rects.end(), Fake().monitors.begin(), Fake().monitors.end());
  return rects;
}

// Right and bottom edges are exclusive: a primary 1920 wide holds x from 0 to 1919.
bool FakeOnAMonitor(int x, int y) {
  const FakeState& s = Fake();
  if (x >= 0 && y >= 0 && x < s.screenWidth && y < s.screenHeight) return true;
  return std::any_of(s.monitors.begin(), s.monitors.end(), [x, y](const RECT& m) {
    return x >= m.left && x < m.right && y >= m.top && y < m.bottom;
  });
}

void FakeSetScreenPixels(std::function<uint32_t(int x, int y)> pixel) {
  Fake().screenPixel = std::move(pixel);
}

// The row width is fixed here, so set the screen size first; a later change does not alter how the
// image is indexed. At width 100, pixel (5, 2) is element 205.
void FakeSetScreenImage(const std::vector<uint32_t>& topDownPixels) {
  const int width = Fake().screenWidth;
  Fake().screenPixel = [pixels = topDownPixels, width](int x, int y) {
    const std::size_t i =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    // An image with too few pixels for the screen is black past its end.
    return i < pixels.size() ? pixels[i] : 0u;
  };
}

// The primary display's size, whether the buttons are swapped, the virtual screen and the
// monitor count; 0 for anything else.
int WINAPI GetSystemMetrics(int index) {
  FakeLog(index == SM_CXSCREEN     ? std::string("GetSystemMetrics(SM_CXSCREEN)")
          : index == SM_CYSCREEN   ? std::string("GetSystemMetrics(SM_CYSCREEN)")
          : index == SM_SWAPBUTTON ? std::string("GetSystemMetrics(SM_SWAPBUTTON)")
                                   : FakeFmt("GetSystemMetrics(%d)", index));
  if (index == SM_CXSCREEN) return Fake().screenWidth;
  if (index == SM_CYSCREEN) return Fake().screenHeight;
  if (index == SM_SWAPBUTTON) return Fake().buttonsSwapped ? 1 : 0;
  return VirtualScreenMetric(FakeMonitorRects(), index);
}

HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags) {
  FakeLog(FakeFmt("MonitorFromPoint({%d,%d},%u)", point.x, point.y, flags));
  return MonitorForPoint(FakeMonitorRects(), point, flags);
}

// A window that is not live gets null whatever the flags say.
HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags) {
  FakeLog(FakeFmt("MonitorFromWindow(%s,%u)", FakeWindowLabel(window).c_str(), flags));
  if (FakeWindowOf(window) == nullptr) return nullptr;
  return MonitorForRect(FakeMonitorRects(), FakeScreenRect(window), flags);
}

BOOL WINAPI GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info) {
  FakeLog(FakeFmt("GetMonitorInfoA(%s)", FakeHex(reinterpret_cast<uintptr_t>(monitor)).c_str()));
  const std::vector<RECT> rects = FakeMonitorRects();
  // Monitors count as fully usable by default; only the primary can have a smaller work area.
  std::vector<RECT> work = rects;
  if (Fake().primaryWork) work.front() = *Fake().primaryWork;
  return MonitorInfoFor(rects, work, monitor, info);
}

// The fake screen shows every paint at once: there is no compositor to wait for.
HRESULT WINAPI DwmFlush(void) {
  FakeLog("DwmFlush()");
  return S_OK;
}
