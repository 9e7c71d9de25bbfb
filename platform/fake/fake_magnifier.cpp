// The magnification runtime in the fake platform: it only remembers what the lens was told.
#include "platform/fake/fake_state.h"

// Makes the magnifier class available.
BOOL WINAPI MagInitialize(void) {
  FakeLog("MagInitialize()");
  if (FakeConsumeFailure("MagInitialize")) return FALSE;
  Fake().magInitialized = true;
  return TRUE;
}

// Ends the runtime; existing controls keep their state.
BOOL WINAPI MagUninitialize(void) {
  FakeLog("MagUninitialize()");
  const bool was = Fake().magInitialized;
  Fake().magInitialized = false;
  return was ? TRUE : FALSE;
}

// Remembers the source rectangle of a magnifier control.
BOOL WINAPI MagSetWindowSource(HWND window, RECT rect) {
  FakeLog(FakeFmt("MagSetWindowSource(%s,{%d,%d,%d,%d})", FakeWindowLabel(window).c_str(),
                  rect.left, rect.top, rect.right, rect.bottom));
  FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr || !FakeEqualNoCase(w->className, WC_MAGNIFIER)) return FALSE;
  w->magSource = rect;
  return TRUE;
}

// Remembers the transform of a magnifier control.
BOOL WINAPI MagSetWindowTransform(HWND window, PMAGTRANSFORM transform) {
  std::string matrix = "null";
  if (transform != nullptr) {
    const auto& v = transform->v;
    matrix = FakeFmt("{%g,%g,%g;%g,%g,%g;%g,%g,%g}", v[0][0], v[0][1], v[0][2], v[1][0], v[1][1],
                     v[1][2], v[2][0], v[2][1], v[2][2]);
  }
  FakeLog("MagSetWindowTransform(" + FakeWindowLabel(window) + "," + matrix + ")");
  FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr || transform == nullptr || !FakeEqualNoCase(w->className, WC_MAGNIFIER))
    return FALSE;
  w->magTransform = *transform;
  return TRUE;
}
