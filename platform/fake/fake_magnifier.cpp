// The magnification runtime and the lens control in the fake platform. The runtime only remembers
// what a lens was told. A lens paints when the program asks (UpdateWindow after InvalidateRect) or
// when the message loop runs dry, as WM_PAINT does; what it last painted lies over the screen for
// every later grab.
#include <cmath>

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

// Remembers the transform of a magnifier control; refuses a factor below 1.0, keeping the old one.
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
  // NOTE: the Magnification API overview: a magnification factor less than 1.0 is not valid.
  // Windows then keeps showing the previous factor.
  if (!(transform->v[0][0] >= 1.0F) || !(transform->v[1][1] >= 1.0F)) return FALSE;
  w->magTransform = *transform;
  return TRUE;
}

// Remembers the windows a magnifier control leaves out. Only the exclude mode is accepted, as on
// Windows 7 and later.
BOOL WINAPI MagSetWindowFilterList(HWND window, DWORD filterMode, int count, HWND* windows) {
  std::string list;
  for (int i = 0; windows != nullptr && i < count; ++i) {
    if (i > 0) list += ',';
    list += FakeWindowLabel(windows[i]);
  }
  FakeLog(FakeFmt("MagSetWindowFilterList(%s,%u,%d,{%s})", FakeWindowLabel(window).c_str(),
                  filterMode, count, list.c_str()));
  FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr || !FakeEqualNoCase(w->className, WC_MAGNIFIER)) return FALSE;
  if (filterMode != MW_FILTERMODE_EXCLUDE || count < 0 || (count > 0 && windows == nullptr))
    return FALSE;
  w->magFilter = std::vector<HWND>(windows, windows + count);
  return TRUE;
}

namespace {

// The size of the fake pointer image in screen pixels, before the lens magnifies it.
constexpr int kPointerWidth = 12;
constexpr int kPointerHeight = 20;

// True while the window and every window above it are shown and none is minimized.
bool OnScreen(const FakeWindowState& w) {
  if (!w.visible || w.minimized) return false;
  const FakeWindowState* parent = FakeWindowOf(w.parent);
  if (w.parent != nullptr && parent == nullptr) return false;
  return parent == nullptr || OnScreen(*parent);
}

bool IsMagnifier(const FakeWindowState& w) { return FakeEqualNoCase(w.className, WC_MAGNIFIER); }

// Paints the lens now: records whether it drew the pointer and where, in its client area.
void PaintLens(FakeWindowState& w, bool synchronous) {
  FakeState& s = Fake();
  w.invalid = false;
  FakeLensFrame frame;
  frame.painted = true;
  frame.pointer = (w.style & MS_SHOWMAGNIFIEDCURSOR) != 0 && w.magSource.has_value();
  const float scaleX = w.magTransform ? w.magTransform->v[0][0] : 1.0F;
  const float scaleY = w.magTransform ? w.magTransform->v[1][1] : 1.0F;
  frame.hasSource = w.magSource.has_value();
  if (frame.hasSource) frame.source = *w.magSource;
  frame.scaleX = scaleX;
  frame.scaleY = scaleY;
  if (frame.pointer) {
    frame.pointerRect =
        RECT{static_cast<LONG>(static_cast<float>(s.cursor.x - w.magSource->left) * scaleX),
             static_cast<LONG>(static_cast<float>(s.cursor.y - w.magSource->top) * scaleY),
             static_cast<LONG>(static_cast<float>(s.cursor.x + kPointerWidth - w.magSource->left) *
                               scaleX),
             static_cast<LONG>(static_cast<float>(s.cursor.y + kPointerHeight - w.magSource->top) *
                               scaleY)};
  }
  w.lensFrame = frame;
  s.paints.push_back(FakePaint{w.handle, frame.pointer, synchronous, s.calls.size()});
}

}  // namespace

// Paints every invalidated lens that is on the screen, as the message loop does once no posted
// message is left.
void FakePaintInvalidLenses() {
  for (auto& [handle, w] : Fake().windows) {
    if (w.alive && w.invalid && IsMagnifier(w) && OnScreen(w)) PaintLens(w, false);
  }
}

// Paints `window` now if it is an invalidated lens on the screen; false otherwise.
bool FakeUpdateLens(HWND window) {
  FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr || !w->invalid || !IsMagnifier(*w) || !OnScreen(*w)) return false;
  PaintLens(*w, true);
  return true;
}

namespace {

// Black where a painted lens shows nothing of its source: past the right or bottom edge of the
// source magnified from the lens's top-left corner, or where the magnified source pixel lies off
// every monitor, as the magnification control shows there.
bool ShowsBlack(const FakeLensFrame& frame, int lensX, int lensY) {
  if (!frame.hasSource) return false;
  const double sourceX = frame.source.left + lensX / static_cast<double>(frame.scaleX);
  const double sourceY = frame.source.top + lensY / static_cast<double>(frame.scaleY);
  if (sourceX >= frame.source.right || sourceY >= frame.source.bottom) return true;
  return !FakeOnAMonitor(static_cast<int>(std::floor(sourceX)),
                         static_cast<int>(std::floor(sourceY)));
}

}  // namespace

// The pixel a lens shows over screen pixel (x, y), if a painted lens covers it there with its
// pointer or with black where it shows nothing of its source. The fake does not model the
// magnified picture itself: the rest of the lens shows the screen beneath, so that grabs elsewhere
// stay predictable.
std::optional<uint32_t> FakeLensPixel(int x, int y) {
  for (const auto& [handle, w] : Fake().windows) {
    if (!w.alive || !w.lensFrame.painted || !IsMagnifier(w) || !OnScreen(w)) continue;
    const POINT origin = FakeClientOrigin(w);
    const int lensX = x - origin.x;
    const int lensY = y - origin.y;
    if (lensX < 0 || lensY < 0 || lensX >= FakeClientWidth(w) || lensY >= FakeClientHeight(w))
      continue;
    if (ShowsBlack(w.lensFrame, lensX, lensY)) return 0U;
    if (!w.lensFrame.pointer) continue;
    const RECT& p = w.lensFrame.pointerRect;
    if (lensX >= p.left && lensX < p.right && lensY >= p.top && lensY < p.bottom)
      return kFakePointerPixel;
  }
  return std::nullopt;
}

const std::vector<FakePaint>& FakePaints() { return Fake().paints; }
