// A stand-in Magnification.dll for running the Windows program under Wine, which has none. Tests
// only: it is never shipped. It does what the program relies on from the real one: the
// "Magnifier" window class for every module of the process, the source rectangle and the scale,
// and a control that paints that part of the screen magnified, with the pointer drawn on top
// only while the control has MS_SHOWMAGNIFIEDCURSOR. Like our X11 layer, it reads the screen and
// the style when it paints, so a synchronous repaint (InvalidateRect + UpdateWindow) shows the
// style just set. It refuses what the documentation says the real one refuses: a factor below
// 1.0, and a filter list in the include mode.
#include <windows.h>
// windows.h must come first: magnification.h relies on its types.
#include <magnification.h>

#include <algorithm>
#include <vector>

namespace {

constexpr char kClassName[] = "Magnifier";      // WC_MAGNIFIERA
constexpr LONG kShowMagnifiedCursor = 0x0001L;  // MS_SHOWMAGNIFIEDCURSOR

// What one control shows: the source rectangle in screen pixels and the scale.
struct View {
  RECT source{};
  bool hasSource = false;
  float scaleX = 1.0F;
  float scaleY = 1.0F;
  std::vector<HWND> excluded;  // the filter list (exclude mode)
};

HINSTANCE dllInstance = nullptr;
ATOM classAtom = 0;

// The view of `window` when it is one of our controls, else null.
View* FindView(HWND window) {
  if (window == nullptr || classAtom == 0 || !IsWindow(window) ||
      static_cast<ATOM>(GetClassLongPtrA(window, GCW_ATOM)) != classAtom) {
    return nullptr;
  }
  return reinterpret_cast<View*>(GetWindowLongPtrA(window, 0));
}

// Draws the pointer where it is inside the source, magnified like the screen around it.
// HACK: Wine keeps cursors per process (measured under Wine 8: GetCursorInfo names the page's
// pointer, but GetIconInfo and DrawIconEx fail on a cursor another process made), while on
// Windows they are shared. Such a pointer, whose shape cannot be read here, is drawn as a solid
// pure red 32 x 32 square from its position: as much in the way of the text as a real pointer,
// and a colour no black-on-white page has, so a test can tell whether it is in a picture.
void PaintPointer(HDC target, const View& view) {
  CURSORINFO cursor{};
  cursor.cbSize = sizeof cursor;
  if (!GetCursorInfo(&cursor) || (cursor.flags & CURSOR_SHOWING) == 0 ||
      cursor.hCursor == nullptr) {
    return;
  }
  const float x = static_cast<float>(cursor.ptScreenPos.x - view.source.left);
  const float y = static_cast<float>(cursor.ptScreenPos.y - view.source.top);
  ICONINFO icon{};
  if (!GetIconInfo(cursor.hCursor, &icon)) {
    const RECT square{static_cast<LONG>(x * view.scaleX), static_cast<LONG>(y * view.scaleY),
                      static_cast<LONG>((x + 32.0F) * view.scaleX),
                      static_cast<LONG>((y + 32.0F) * view.scaleY)};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(target, &square, red);
    DeleteObject(red);
    return;
  }
  BITMAP bitmap{};
  GetObjectA(icon.hbmColor != nullptr ? icon.hbmColor : icon.hbmMask, sizeof bitmap, &bitmap);
  // A monochrome cursor keeps its AND and XOR masks one above the other in one bitmap.
  const int width = bitmap.bmWidth;
  const int height = icon.hbmColor != nullptr ? bitmap.bmHeight : bitmap.bmHeight / 2;
  if (icon.hbmColor != nullptr) DeleteObject(icon.hbmColor);
  if (icon.hbmMask != nullptr) DeleteObject(icon.hbmMask);
  if (width <= 0 || height <= 0) return;
  const float left = x - static_cast<float>(icon.xHotspot);
  const float top = y - static_cast<float>(icon.yHotspot);
  DrawIconEx(target, static_cast<int>(left * view.scaleX), static_cast<int>(top * view.scaleY),
             cursor.hCursor, static_cast<int>(width * view.scaleX + 0.5F),
             static_cast<int>(height * view.scaleY + 0.5F), 0, nullptr, DI_NORMAL);
}

// Takes the windows of the filter list out of the view: where one of them covers the source, the
// view shows black.
// NOTE: Windows composes the magnified picture without those windows and shows what lies under
// them. Under Wine on an X server without a compositor nothing keeps the pixels under a window
// (the screen read returns the window itself), so black stands for them here: the view never
// shows an excluded window, but what lies under it only Windows shows.
void PaintExcluded(HDC target, const View& view) {
  for (HWND excluded : view.excluded) {
    RECT area{};
    if (!IsWindowVisible(excluded) || IsIconic(excluded) || !GetWindowRect(excluded, &area)) {
      continue;
    }
    RECT covered{};
    if (!IntersectRect(&covered, &area, &view.source)) continue;
    PatBlt(target, static_cast<int>((covered.left - view.source.left) * view.scaleX),
           static_cast<int>((covered.top - view.source.top) * view.scaleY),
           static_cast<int>((covered.right - covered.left) * view.scaleX + 0.5F),
           static_cast<int>((covered.bottom - covered.top) * view.scaleY + 0.5F), BLACKNESS);
  }
}

// Paints the control's view into `target` (client size `width` x `height`): black, then the part
// of the source that lies on the monitors (the virtual screen, negative left of or above the
// primary), scaled from the control's top-left corner, then
// the pointer when the control's style asks for it.
void PaintView(HWND window, HDC target, int width, int height, const View& view) {
  PatBlt(target, 0, 0, width, height, BLACKNESS);
  if (!view.hasSource) return;
  const LONG screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const LONG screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const LONG left = std::max<LONG>(view.source.left, screenLeft);
  const LONG top = std::max<LONG>(view.source.top, screenTop);
  const LONG right =
      std::min<LONG>(view.source.right, screenLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN));
  const LONG bottom =
      std::min<LONG>(view.source.bottom, screenTop + GetSystemMetrics(SM_CYVIRTUALSCREEN));
  if (right > left && bottom > top) {
    HDC screen = GetDC(nullptr);
    // HALFTONE averages the source pixels, the nearest Windows has to the X11 layer's bilinear
    // filter; it needs the brush origin set after it.
    SetStretchBltMode(target, HALFTONE);
    SetBrushOrgEx(target, 0, 0, nullptr);
    const double x = (left - view.source.left) * static_cast<double>(view.scaleX);
    const double y = (top - view.source.top) * static_cast<double>(view.scaleY);
    const double w = (right - left) * static_cast<double>(view.scaleX);
    const double h = (bottom - top) * static_cast<double>(view.scaleY);
    StretchBlt(target, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w + 0.5),
               static_cast<int>(h + 0.5), screen, left, top, right - left, bottom - top, SRCCOPY);
    ReleaseDC(nullptr, screen);
  }
  PaintExcluded(target, view);
  if ((GetWindowLongA(window, GWL_STYLE) & kShowMagnifiedCursor) != 0) PaintPointer(target, view);
}

// Paints through an off-screen bitmap, so the screen read never sees a half-painted control.
void OnPaint(HWND window) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  const View* view = FindView(window);
  if (dc != nullptr && view != nullptr && client.right > 0 && client.bottom > 0) {
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    PaintView(window, memory, client.right, client.bottom, *view);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
  EndPaint(window, &paint);
}

// The control's window procedure: owns its view from creation to destruction, paints it.
LRESULT CALLBACK MagnifierProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(new View{}));
      break;
    case WM_NCDESTROY:
      delete reinterpret_cast<View*>(SetWindowLongPtrA(window, 0, 0));
      break;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel.
    case WM_PAINT:
      OnPaint(window);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// Remembers the DLL's own instance, which owns the window class.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) dllInstance = instance;
  return TRUE;
}

extern "C" {

// Registers the "Magnifier" class for the whole process (CS_GLOBALCLASS: the program creates
// its control with its own instance). A second call finds it registered and succeeds.
__declspec(dllexport) BOOL WINAPI MagInitialize(void) {
  if (classAtom != 0) return TRUE;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MagnifierProc;
  windowClass.cbWndExtra = sizeof(View*);
  windowClass.hInstance = dllInstance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  classAtom = RegisterClassExA(&windowClass);
  return classAtom != 0;
}

// Withdraws the class.
// NOTE: the program calls this from its main window's WM_DESTROY, before Windows destroys the
// child control; Windows refuses to unregister a class that still has windows
// (ERROR_CLASS_HAS_WINDOWS). The control then keeps working until it is destroyed, and the class
// goes with the process, which is about to end.
__declspec(dllexport) BOOL WINAPI MagUninitialize(void) {
  if (classAtom != 0 && UnregisterClassA(kClassName, dllInstance)) classAtom = 0;
  return TRUE;
}

// Sets the screen rectangle the control shows from its next repaint on.
__declspec(dllexport) BOOL WINAPI MagSetWindowSource(HWND window, RECT rect) {
  View* view = FindView(window);
  if (view == nullptr) return FALSE;
  view->source = rect;
  view->hasSource = true;
  return TRUE;
}

// Takes the scale from the transform's diagonal (x from v[0][0], y from v[1][1]).
// NOTE: the Magnification API overview: "a magnification factor less than 1.0 is not valid". The
// call fails and the control keeps the factor it had, as Windows does.
__declspec(dllexport) BOOL WINAPI MagSetWindowTransform(HWND window, PMAGTRANSFORM transform) {
  View* view = FindView(window);
  if (view == nullptr || transform == nullptr) return FALSE;
  const float scaleX = transform->v[0][0];
  const float scaleY = transform->v[1][1];
  if (!(scaleX >= 1.0F) || !(scaleY >= 1.0F)) return FALSE;
  view->scaleX = scaleX;
  view->scaleY = scaleY;
  return TRUE;
}

// Replaces the list of windows the control leaves out. MW_FILTERMODE_INCLUDE is not supported
// since Windows 7 and is refused.
__declspec(dllexport) BOOL WINAPI
    MagSetWindowFilterList(HWND window, DWORD filterMode, int count, HWND* windows) {
  View* view = FindView(window);
  if (view == nullptr || filterMode != MW_FILTERMODE_EXCLUDE || count < 0 ||
      (count > 0 && windows == nullptr)) {
    return FALSE;
  }
  view->excluded.assign(windows, windows + count);
  InvalidateRect(window, nullptr, FALSE);
  return TRUE;
}
}
