// Keeping the main window on top.
#include "app/keep_on_top.h"

namespace {

// True while the foreground thread has a menu open (a menu bar, a context or system menu).
// NOTE: a menu's window is topmost and appears above ours; putting ours back above it while the
// menu is open hides the menu under our window and its clicks land on us.
bool ForegroundInMenu() {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // Unknown: leave the stacking alone rather than risk covering a menu.
  if (!GetGUIThreadInfo(0, &info)) return true;
  return (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) != 0;
}

// True when an ordinary window lies above `window`: shown, with a caption, not a tool window. The
// others are transient (menus, combo-box lists, tooltips, notifications, the taskbar): they may
// cover ours.
bool OrdinaryWindowAbove(HWND window) {
  for (HWND above = GetWindow(window, GW_HWNDPREV); above != nullptr;
       above = GetWindow(above, GW_HWNDPREV)) {
    const auto style = static_cast<DWORD>(GetWindowLongA(above, GWL_STYLE));
    if ((style & WS_VISIBLE) == 0 || (style & WS_CAPTION) != WS_CAPTION) continue;
    if ((static_cast<DWORD>(GetWindowLongA(above, GWL_EXSTYLE)) & WS_EX_TOOLWINDOW) != 0) continue;
    return true;
  }
  return false;
}

}  // namespace

void KeepOnTop(HWND window) {
  // NOTE: the window is created WS_EX_TOPMOST; SetWindowPos(HWND_TOPMOST) only lifts it above
  // other topmost windows, so it is asked for only when one of those has come above ours.
  if (!OrdinaryWindowAbove(window) || ForegroundInMenu()) return;
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}
