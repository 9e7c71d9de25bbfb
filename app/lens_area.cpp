// Where the lens is on the screen and what it shows there.
#include "app/lens_area.h"

#include "app/app_state.h"
#include "pipeline/reading_region.h"

LensArea LensAreaOnScreen(HWND window, const ScreenRect& source) {
  RECT client{};
  GetClientRect(App.window.lens, &client);
  POINT topLeft{client.left, client.top};
  POINT bottomRight{client.right, client.bottom};
  ClientToScreen(App.window.lens, &topLeft);
  ClientToScreen(App.window.lens, &bottomRight);
  RECT frame{};
  // The outer rectangle, caption and borders included, already in screen coordinates, so it needs
  // no conversion as the lens's client corners do.
  GetWindowRect(window, &frame);
  return {{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y},
          source,
          {frame.left, frame.top, frame.right, frame.bottom}};
}

LensArea InPhotograph(const LensArea& area, const CapturedFrame& frame) {
  const auto shift = [&frame](const ScreenRect& r) {
    // With the monitor's corner at left -1920, a screen x of -1900 becomes 20; width and height
    // stay the same.
    return ScreenRect{r.left - frame.left, r.top - frame.top, r.right - frame.left,
                      r.bottom - frame.top};
  };
  // Shifted before the test below, which compares it with the photograph's own width and rows, not
  // with screen positions.
  const ScreenRect source = shift(area.source);
  return {shift(area.shown),
          SourceOnPhotograph(source, frame.width, frame.rows) ? source : ScreenRect{0, 0, 0, 0},
          shift(area.ownWindow)};
}
