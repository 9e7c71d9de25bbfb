// Window classes, the window table, creation, destruction and styles in the fake platform.
#include "platform/fake/fake_state.h"

namespace {

// Built-in control classes behave like DefWindowProcA for everything the program sends them.
LRESULT CALLBACK BuiltinControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return FakeDefWindowProcImpl(window, message, wParam, lParam);
}

// The class record for a name, including the built-in classes available right now.
const WNDCLASSEXA* FindClass(std::string_view name, std::string* registeredName) {
  static WNDCLASSEXA builtin = [] {
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = BuiltinControlProc;
    return c;
  }();
  for (const auto& [className, info] : Fake().classes) {
    if (FakeEqualNoCase(className, name)) {
      *registeredName = className;
      return &info;
    }
  }
  if (FakeEqualNoCase(name, "edit")) {
    *registeredName = "edit";
    return &builtin;
  }
  // NOTE: the magnifier class only exists once the magnification runtime is initialized.
  if (Fake().magInitialized && FakeEqualNoCase(name, WC_MAGNIFIER)) {
    *registeredName = WC_MAGNIFIER;
    return &builtin;
  }
  return nullptr;
}

// The log name for a new window of `className`: the class name, numbered from the second one.
std::string NewWindowName(const std::string& className) {
  int count = 0;
  for (const auto& [handle, w] : Fake().windows) {
    if (FakeEqualNoCase(w.className, className)) ++count;
  }
  return count == 0 ? className : FakeFmt("%s#%d", className.c_str(), count + 1);
}

}  // namespace

// Registers a class; fails for a duplicate name as Windows does.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (windowClass == nullptr) {
    FakeLog("RegisterClassExA(null)");
    return 0;
  }
  const char* name = windowClass->lpszClassName != nullptr ? windowClass->lpszClassName : "";
  FakeLog(FakeFmt("RegisterClassExA(%s,style=0x%X,cursor=%s,background=%s)",
                  FakeQuote(name).c_str(), windowClass->style,
                  FakeHex(reinterpret_cast<uintptr_t>(windowClass->hCursor)).c_str(),
                  FakeHex(reinterpret_cast<uintptr_t>(windowClass->hbrBackground)).c_str()));
  if (FakeConsumeFailure("RegisterClassExA", name)) return 0;
  if (windowClass->cbSize != sizeof(WNDCLASSEXA) || windowClass->lpfnWndProc == nullptr ||
      *name == '\0')
    return 0;
  for (const auto& entry : Fake().classes) {
    if (FakeEqualNoCase(entry.first, name)) return 0;
  }
  WNDCLASSEXA copy = *windowClass;
  copy.lpszClassName = nullptr;
  Fake().classes.emplace_back(name, copy);
  return static_cast<ATOM>(0xC000 + Fake().classes.size());
}

// Creates a window; WM_CREATE is sent before returning, and -1 from it fails the creation.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  FakeState& s = Fake();
  std::string logLine = FakeFmt("CreateWindowExA(0x%X,%s,%s,0x%X,%d,%d,%d,%d,%s,%s)", exStyle,
                                FakeQuote(className).c_str(), FakeQuote(windowName).c_str(), style,
                                x, y, width, height, FakeWindowLabel(parent).c_str(),
                                FakeHex(reinterpret_cast<uintptr_t>(menu)).c_str());
  const std::string nameArg = className != nullptr ? className : "";
  std::string registeredName;
  const WNDCLASSEXA* windowClass = FindClass(nameArg, &registeredName);
  const bool childWithoutParent = (style & WS_CHILD) != 0 && FakeWindowOf(parent) == nullptr;
  if (FakeConsumeFailure("CreateWindowExA", nameArg) || windowClass == nullptr ||
      childWithoutParent) {
    FakeLog(logLine + "->null");
    return nullptr;
  }
  FakeWindowState w;
  w.handle = reinterpret_cast<HWND>(FakeNewHandle());
  w.className = registeredName;
  w.name = NewWindowName(registeredName);
  w.proc = windowClass->lpfnWndProc;
  w.parent = (style & WS_CHILD) != 0 ? parent : nullptr;
  w.style = style;
  w.exStyle = exStyle;
  w.text = windowName != nullptr ? windowName : "";
  w.controlId = (style & WS_CHILD) != 0 ? reinterpret_cast<uintptr_t>(menu) : 0;
  w.x = x;
  w.y = y;
  w.width = width < 0 ? 0 : width;
  w.height = height < 0 ? 0 : height;
  w.visible = (style & WS_VISIBLE) != 0;
  w.topmost = (exStyle & WS_EX_TOPMOST) != 0;
  w.zOrder = ++s.zCounter;
  const HWND handle = w.handle;
  FakeLog(logLine + "->" + w.name);
  s.windows[reinterpret_cast<uintptr_t>(handle)] = std::move(w);

  CREATESTRUCTA create{};
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = menu;
  create.hwndParent = parent;
  create.cy = height;
  create.cx = width;
  create.y = y;
  create.x = x;
  create.style = static_cast<LONG>(style);
  create.lpszName = windowName;
  create.lpszClass = className;
  create.dwExStyle = exStyle;
  if (FakeSendImpl(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    FakeDestroyWindowImpl(handle);
    return nullptr;
  }
  return handle;
}

// Sends WM_DESTROY to the window, then to its children, then forgets them all.
BOOL FakeDestroyWindowImpl(HWND window) {
  FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr || window == Fake().desktop) return FALSE;
  // NOTE: as on Windows, the window gets WM_DESTROY before its children; all of them are still
  // valid windows while it is handled.
  std::vector<HWND> order{window};
  for (std::size_t i = 0; i < order.size(); ++i) {
    for (const auto& [handle, other] : Fake().windows) {
      if (other.alive && other.parent == order[i]) order.push_back(other.handle);
    }
  }
  for (HWND h : order) FakeSendImpl(h, WM_DESTROY, 0, 0);
  for (HWND h : order) {
    if (FakeWindowState* gone = FakeAnyWindowOf(h)) gone->alive = false;
    FakeKillTimersOf(h);
  }
  return TRUE;
}

// Destroys a window and its children.
BOOL WINAPI DestroyWindow(HWND window) {
  FakeLog("DestroyWindow(" + FakeWindowLabel(window) + ")");
  if (FakeWindowOf(window) == nullptr) FakeError("DestroyWindow: not a window");
  return FakeDestroyWindowImpl(window);
}

// True for a live window.
BOOL WINAPI IsWindow(HWND window) {
  FakeLog("IsWindow(" + FakeWindowLabel(window) + ")");
  return FakeWindowOf(window) != nullptr ? TRUE : FALSE;
}

// Any non-null cursor for the predefined cursors.
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
  const uintptr_t id = reinterpret_cast<uintptr_t>(cursorName);
  FakeLog(FakeFmt("LoadCursorA(%s,%s)", instance == nullptr ? "null" : "instance",
                  cursorName == IDC_ARROW ? "IDC_ARROW" : FakeHex(id).c_str()));
  if (instance != nullptr || id > 0xFFFF) return nullptr;
  return reinterpret_cast<HCURSOR>(0xC0000 + id);
}

// The live window behind a handle, or null.
FakeWindowState* FakeWindowOf(HWND window) {
  FakeWindowState* w = FakeAnyWindowOf(window);
  return w != nullptr && w->alive ? w : nullptr;
}

// The window behind a handle, destroyed or not, or null.
FakeWindowState* FakeAnyWindowOf(HWND window) {
  auto it = Fake().windows.find(reinterpret_cast<uintptr_t>(window));
  return it == Fake().windows.end() ? nullptr : &it->second;
}

// The log name of a window handle.
std::string FakeWindowLabel(HWND window) {
  if (window == nullptr) return "null";
  if (const FakeWindowState* w = FakeAnyWindowOf(window)) return w->name;
  return FakeHex(reinterpret_cast<uintptr_t>(window));
}

// Reads the style or extended style.
LONG WINAPI GetWindowLongA(HWND window, int index) {
  FakeLog(FakeFmt("GetWindowLongA(%s,%d)", FakeWindowLabel(window).c_str(), index));
  const FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr || (index != GWL_STYLE && index != GWL_EXSTYLE)) return 0;
  return static_cast<LONG>(index == GWL_STYLE ? w->style : w->exStyle);
}

// Replaces the style or extended style and returns the old one; the lens shows a changed style
// at its next paint.
LONG WINAPI SetWindowLongA(HWND window, int index, LONG newLong) {
  FakeLog(FakeFmt("SetWindowLongA(%s,%d,0x%X)", FakeWindowLabel(window).c_str(), index,
                  static_cast<unsigned>(newLong)));
  FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr || (index != GWL_STYLE && index != GWL_EXSTYLE)) return 0;
  DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
  const LONG old = static_cast<LONG>(field);
  field = static_cast<DWORD>(newLong);
  if (index == GWL_STYLE) w->visible = (field & WS_VISIBLE) != 0;
  return old;
}
