// Window placement in the fake platform: showing, moving, sizing, rectangles and coordinates.
#include "platform/fake/fake_state.h"

namespace {

// Top-level windows with a caption get the frame the test set; everything else has none.
bool HasFrame(const FakeWindowState& w) {
  return w.parent == nullptr && (w.style & WS_CAPTION) == WS_CAPTION;
}

// The insert-after argument of SetWindowPos for the log.
std::string InsertAfterLabel(HWND insertAfter) {
  if (insertAfter == HWND_TOPMOST) return "HWND_TOPMOST";
  if (insertAfter == HWND_TOP) return "HWND_TOP";
  return FakeWindowLabel(insertAfter);
}

// Applies a SetWindowPos request; sends WM_SIZE when the client size changed.
BOOL SetWindowPosImpl(FakeWindowState& w, HWND insertAfter, int x, int y, int cx, int cy,
                      UINT flags) {
  const int oldWidth = FakeClientWidth(w);
  const int oldHeight = FakeClientHeight(w);
  if ((flags & SWP_NOMOVE) == 0) {
    w.x = x;
    w.y = y;
  }
  if ((flags & SWP_NOSIZE) == 0) {
    w.width = cx < 0 ? 0 : cx;
    w.height = cy < 0 ? 0 : cy;
  }
  if ((flags & SWP_NOZORDER) == 0) {
    FakeState& s = Fake();
    if (insertAfter == HWND_TOPMOST) {
      w.topmost = true;
      w.exStyle |= WS_EX_TOPMOST;
    }
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_TOP) w.zOrder = ++s.zCounter;
  }
  if (!w.minimized && (FakeClientWidth(w) != oldWidth || FakeClientHeight(w) != oldHeight))
    FakeSendSize(w, SIZE_RESTORED);
  return TRUE;
}

}  // namespace

// Client width: the outer width less the frame; 0 while minimized.
int FakeClientWidth(const FakeWindowState& w) {
  if (w.minimized) return 0;
  const int frame = HasFrame(w) ? Fake().frame.left + Fake().frame.right : 0;
  return w.width > frame ? w.width - frame : 0;
}

// Client height: the outer height less the frame; 0 while minimized.
int FakeClientHeight(const FakeWindowState& w) {
  if (w.minimized) return 0;
  const int frame = HasFrame(w) ? Fake().frame.top + Fake().frame.bottom : 0;
  return w.height > frame ? w.height - frame : 0;
}

// The screen position of the client area's top-left corner, through the parent chain.
POINT FakeClientOrigin(const FakeWindowState& w) {
  // NOTE: Windows parks minimized top-level windows at (-32000, -32000).
  if (w.parent == nullptr && w.minimized) return POINT{-32000, -32000};
  POINT origin{w.x, w.y};
  if (HasFrame(w)) {
    origin.x += Fake().frame.left;
    origin.y += Fake().frame.top;
  }
  if (const FakeWindowState* parent = FakeAnyWindowOf(w.parent)) {
    const POINT base = FakeClientOrigin(*parent);
    origin.x += base.x;
    origin.y += base.y;
  }
  return origin;
}

// Sends WM_SIZE with the current client size.
void FakeSendSize(FakeWindowState& w, WPARAM kind) {
  w.sizeSent = true;
  ++w.sizeMessages;
  const HWND handle = w.handle;
  FakeSendImpl(handle, WM_SIZE, kind, MAKELPARAM(FakeClientWidth(w), FakeClientHeight(w)));
}

// Shows, hides, minimizes or restores; the first showing sends WM_SIZE with the client size.
BOOL FakeShowWindowImpl(HWND window, int showCommand) {
  FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr) return FALSE;
  const BOOL wasVisible = w->visible ? TRUE : FALSE;
  switch (showCommand) {
    case SW_HIDE:
      w->visible = false;
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      w->visible = true;
      if (!w->minimized) {
        w->minimized = true;
        FakeSendSize(*w, SIZE_MINIMIZED);
      }
      break;
    default:
      w->visible = true;
      if (w->minimized) {
        w->minimized = false;
        FakeSendSize(*w, SIZE_RESTORED);
      } else if (!w->sizeSent) {
        FakeSendSize(*w, SIZE_RESTORED);
      }
      break;
  }
  if (w->visible)
    w->style |= WS_VISIBLE;
  else
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
  return wasVisible;
}

// ShowWindow: returns whether the window was visible before.
BOOL WINAPI ShowWindow(HWND window, int showCommand) {
  FakeLog(FakeFmt("ShowWindow(%s,%d)", FakeWindowLabel(window).c_str(), showCommand));
  return FakeShowWindowImpl(window, showCommand);
}

// Paints an invalidated lens at once (WM_PAINT straight to it, as on Windows); succeeds for a live
// window.
BOOL WINAPI UpdateWindow(HWND window) {
  FakeLog("UpdateWindow(" + FakeWindowLabel(window) + ")");
  if (FakeWindowOf(window) == nullptr) return FALSE;
  FakeUpdateLens(window);
  return TRUE;
}

// Moves, sizes and restacks as asked.
BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  FakeLog(FakeFmt("SetWindowPos(%s,%s,%d,%d,%d,%d,0x%X)", FakeWindowLabel(window).c_str(),
                  InsertAfterLabel(insertAfter).c_str(), x, y, cx, cy, flags));
  FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr) {
    FakeError("SetWindowPos: not a window");
    return FALSE;
  }
  return SetWindowPosImpl(*w, insertAfter, x, y, cx, cy, flags);
}

// (0, 0, client width, client height).
BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
  FakeLog("GetClientRect(" + FakeWindowLabel(window) + ")");
  const FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, FakeClientWidth(*w), FakeClientHeight(*w)};
  return TRUE;
}

// The outer rectangle in screen coordinates.
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  FakeLog("GetWindowRect(" + FakeWindowLabel(window) + ")");
  if (FakeWindowOf(window) == nullptr || rect == nullptr) return FALSE;
  *rect = FakeScreenRect(window);
  return TRUE;
}

// Adds the client area's screen position.
BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
  FakeLog(FakeFmt("ClientToScreen(%s,{%d,%d})", FakeWindowLabel(window).c_str(),
                  point != nullptr ? point->x : 0, point != nullptr ? point->y : 0));
  const FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr || point == nullptr) return FALSE;
  const POINT origin = FakeClientOrigin(*w);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

// The outer rectangle of a window in screen coordinates.
RECT FakeScreenRect(HWND window) {
  const FakeWindowState* w = FakeAnyWindowOf(window);
  if (w == nullptr) return RECT{0, 0, 0, 0};
  if (w->parent == nullptr && w->minimized) return RECT{-32000, -32000, -31840, -31972};
  POINT topLeft{w->x, w->y};
  if (const FakeWindowState* parent = FakeAnyWindowOf(w->parent)) {
    const POINT base = FakeClientOrigin(*parent);
    topLeft.x += base.x;
    topLeft.y += base.y;
  }
  return RECT{topLeft.x, topLeft.y, topLeft.x + w->width, topLeft.y + w->height};
}

void FakeUserMinimize(HWND window) { FakeShowWindowImpl(window, SW_MINIMIZE); }

// Restores as a click on the task-bar entry does.
void FakeUserRestore(HWND window) { FakeShowWindowImpl(window, SW_RESTORE); }

void FakeUserResize(HWND window, int width, int height) {
  if (FakeWindowState* w = FakeWindowOf(window))
    SetWindowPosImpl(*w, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

void FakeSetFrame(int left, int top, int right, int bottom) {
  Fake().frame = RECT{left, top, right, bottom};
}

// Records the invalidation; there is nothing to repaint in memory.
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  FakeLog(FakeFmt(
      "InvalidateRect(%s,%s,%d)", FakeWindowLabel(window).c_str(),
      rect == nullptr
          ? "null"
          : FakeFmt("{%d,%d,%d,%d}", rect->left, rect->top, rect->right, rect->bottom).c_str(),
      erase));
  if (window != nullptr && FakeWindowOf(window) == nullptr) return FALSE;
  for (auto& [handle, w] : Fake().windows) {
    if (window == nullptr || w.handle == window) w.invalid = true;
  }
  Fake().invalidations.push_back(
      FakeInvalidation{window, rect == nullptr, rect != nullptr ? *rect : RECT{0, 0, 0, 0}, erase});
  return TRUE;
}

// Records the attributes; only layered windows accept them.
BOOL WINAPI SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags) {
  FakeLog(FakeFmt("SetLayeredWindowAttributes(%s,0x%X,%u,0x%X)", FakeWindowLabel(window).c_str(),
                  key, alpha, flags));
  FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr || (w->exStyle & WS_EX_LAYERED) == 0) return FALSE;
  w->layered = FakeLayered{true, key, alpha, flags};
  return TRUE;
}

int FakeStackingKey(const FakeWindowState& w) { return w.zOrder + (w.topmost ? (1 << 24) : 0); }

// The top-level window just above `window` in the stacking order (GW_HWNDPREV), shown or not;
// null at the top, for a child, and for any other command.
HWND WINAPI GetWindow(HWND window, UINT command) {
  FakeLog(FakeFmt("GetWindow(%s,%u)", FakeWindowLabel(window).c_str(), command));
  const FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr || command != GW_HWNDPREV || w->parent != nullptr) return nullptr;
  const FakeState& s = Fake();
  const FakeWindowState* above = nullptr;
  for (const auto& [handle, other] : s.windows) {
    if (!other.alive || other.parent != nullptr || other.handle == s.desktop) continue;
    const int key = FakeStackingKey(other);
    if (key > FakeStackingKey(*w) && (above == nullptr || key < FakeStackingKey(*above)))
      above = &other;
  }
  return above != nullptr ? above->handle : nullptr;
}
