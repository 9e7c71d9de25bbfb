// The choice of display system at start, and the seam calls that only pass the question on to it.
#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/gtk/display_system.h"
#include "platform/gtk/gtk_screen_state.h"

namespace {

// The answers where no display could be opened: every call fails.
X11Rect NoRootArea() { return X11Rect{0, 0, 0, 0}; }
int NoScale() { return 1; }
bool NoGrab(X11GrabSlot /*slot*/, int /*x*/, int /*y*/, int /*width*/, int /*height*/,
            X11Image* /*out*/) {
  return false;
}
void NoPointerPaint(cairo_t* /*cr*/, const X11Magnifier& /*magnifier*/) {}
void Nothing() {}
bool NoCursorPos(POINT* /*point*/) { return false; }
bool NoKeyDown(int /*virtualKey*/) { return false; }
bool No() { return false; }
FrameExtents NoFrame(HWND /*window*/) { return FrameExtents{}; }
bool NoOrigin(HWND /*window*/, POINT* /*origin*/) { return false; }
bool NoPlacing(HWND /*window*/) { return false; }
void NoWindowCall(HWND /*window*/) {}
void NoMark(cairo_t* /*cr*/, HWND /*magnifier*/) {}
const char* NoDisplayNotice() { return "no display is open."; }

constexpr DisplaySystem kNoSystem{.name = nullptr,
                                  .rootArea = NoRootArea,
                                  .scaleFactor = NoScale,
                                  .grabScreen = NoGrab,
                                  .paintPointer = NoPointerPaint,
                                  .markLens = NoMark,
                                  .forgetPointerImage = Nothing,
                                  .cursorPos = NoCursorPos,
                                  .keyDown = NoKeyDown,
                                  .buttonsSwapped = No,
                                  .listenForButtons = No,
                                  .readPendingButtons = Nothing,
                                  .frameExtents = NoFrame,
                                  .clientOrigin = NoOrigin,
                                  .placeTopLevel = NoPlacing,
                                  .windowManagerRunning = No,
                                  .raise = NoWindowCall,
                                  .keepAbove = NoWindowCall,
                                  .flush = Nothing,
                                  .screenNotice = SessionTypeNotice,
                                  .readFailureNotice = NoDisplayNotice,
                                  .watchWorkAreas = Nothing,
                                  .lensUnchanged = nullptr};

// Opens GTK's display once and picks the system GDK runs on.
const DisplaySystem* OpenSystem() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) {
    // NOTE: GDK would pick Wayland whenever it can; the program asks for it only where the
    // session names a Wayland display, and X11 everywhere else, as before.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    gdk_set_allowed_backends(wayland != nullptr && *wayland != '\0' ? "wayland,x11" : "x11");
    // NOTE: on X11, GDK asks GLX for the best visuals when it opens the display unless an earlier
    // GTK program on that display left its choice on the root window; without a GPU that loads
    // Mesa's software renderer with LLVM, 56 MB resident (measured: 167 MB before the first
    // capture, 111 MB without). The program draws nothing with OpenGL; a user's own GDK_GL wins.
    g_setenv("GDK_GL", "disable", FALSE);
    if (!gtk_init_check(nullptr, nullptr)) return nullptr;
    display = gdk_display_get_default();
  }
  if (display == nullptr) return nullptr;
  if (const DisplaySystem* system = WaylandSystemFor(display)) return system;
  return X11SystemFor(display);
}

}  // namespace

const DisplaySystem& ActiveDisplaySystem() {
  static const DisplaySystem* system = OpenSystem();
  return system != nullptr ? *system : kNoSystem;
}

bool DisplaySystemOpen() { return ActiveDisplaySystem().name != nullptr; }

int X11ScaleFactor() { return ActiveDisplaySystem().scaleFactor(); }

bool GrabScreen(X11GrabSlot slot, int x, int y, int width, int height, X11Image* out) {
  return ActiveDisplaySystem().grabScreen(slot, x, y, width, height, out);
}

// The pointer in primary-display pixels.
BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  return ActiveDisplaySystem().cursorPos(point) ? TRUE : FALSE;
}

// 0x8000 while the key or button is down now, globally, and bit 0 when it went down since the
// previous query of that key; 0 when up and for keys we do not map.
SHORT WINAPI GetAsyncKeyState(int virtualKey) {
  constexpr int kKeyDown = 0x8000;
  if (virtualKey < 0 || virtualKey > 255) return 0;
  const bool down = ActiveDisplaySystem().keyDown(virtualKey);
  // NOTE: the display shows only what is down now, so a press counts from the first query that
  // finds the key down after one that found it up; a tap between two queries goes unseen.
  bool& before = X11ScreenState().keyDownWhenAsked[virtualKey];
  const bool pressed = down && !before;
  before = down;
  return static_cast<SHORT>((down ? kKeyDown : 0) | (pressed ? 1 : 0));
}

// Returns once the display has carried out everything drawn so far, so that a grab of the screen
// sees it.
HRESULT WINAPI DwmFlush(void) {
  ActiveDisplaySystem().flush();
  return S_OK;
}
