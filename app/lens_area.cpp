// Where the lens is on the screen and what it shows there.
#include "app/lens_area.h"

#include "app/app_state.h"

LensArea LensAreaOnScreen(HWND window, const ScreenRect& source) {
  RECT client{};
  GetClientRect(LensControl, &client);
  POINT topLeft{client.left, client.top};
  POINT bottomRight{client.right, client.bottom};
  ClientToScreen(LensControl, &topLeft);
  ClientToScreen(LensControl, &bottomRight);
  RECT frame{};
  GetWindowRect(window, &frame);
  return {{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y},
          source,
          {frame.left, frame.top, frame.right, frame.bottom}};
}
