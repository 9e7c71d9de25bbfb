// The message queue and the message functions: GetMessageA runs the GLib main loop until a
// message is queued; GTK signals turn into queued or sent messages.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>

#include "platform/gtk/gtk_windows.h"

namespace {

// How many ready GLib sources GetMessageA lets run before it hands out a queued message, so that
// drawing and X events keep flowing while the program is busy with messages.
constexpr int kMaxIdleDispatches = 32;

// True when `window` is `ancestor` or one of its descendants.
bool IsSelfOrChild(HWND ancestor, HWND window) {
  for (HWND current = X11FindWindow(window); current != nullptr; current = current->parent) {
    if (current == ancestor) return true;
  }
  return false;
}

// True when the queued message passes GetMessageA's window and range filters.
bool PassesFilter(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
  if (window != nullptr && !IsSelfOrChild(window, msg.hwnd)) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

// Takes the first matching message off the queue; timer messages only when `timers` is set,
// because Windows hands them out after everything else.
bool TakeMessage(HWND window, UINT filterMin, UINT filterMax, bool timers, MSG* out) {
  std::deque<MSG>& queue = X11WindowsState().queue;
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if ((it->message == WM_TIMER) != timers) continue;
    if (!PassesFilter(*it, window, filterMin, filterMax)) continue;
    *out = *it;
    queue.erase(it);
    if (out->message == WM_TIMER) {
      if (X11Timer* timer = X11FindTimer(out->hwnd, out->wParam)) timer->pending = false;
    }
    return true;
  }
  return false;
}

// Runs the timer's callback unless it is already running further up the stack.
LRESULT DispatchTimerCallback(const MSG& msg) {
  X11Timer* timer = X11FindTimer(msg.hwnd, msg.wParam);
  if (timer == nullptr || reinterpret_cast<LPARAM>(timer->proc) != msg.lParam || timer->running) {
    return 0;
  }
  timer->running = true;
  timer->proc(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
  // The callback may have killed (or replaced) its own timer.
  if (X11Timer* after = X11FindTimer(msg.hwnd, msg.wParam)) after->running = false;
  return 0;
}

// Copies `text` into `buffer` of `capacity` bytes, NUL-terminated; returns the bytes copied.
LRESULT CopyText(const std::string& text, WPARAM capacity, LPARAM buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  if (out == nullptr || capacity == 0) return 0;
  const std::size_t count = std::min<std::size_t>(text.size(), capacity - 1);
  std::memcpy(out, text.data(), count);
  out[count] = '\0';
  return static_cast<LRESULT>(count);
}

}  // namespace

LRESULT X11CopyWindowText(const std::string& text, WPARAM capacity, LPARAM buffer) {
  return CopyText(text, capacity, buffer);
}

DWORD X11TickCount() { return static_cast<DWORD>(g_get_monotonic_time() / 1000); }

void X11PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  X11PostMessageAt(window, message, wParam, lParam, X11TickCount());
}

void X11PostMessageAt(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = time;
  X11WindowsState().queue.push_back(msg);
}

// The milliseconds since an arbitrary start, on the clock messages are stamped with.
DWORD WINAPI GetTickCount(void) { return X11TickCount(); }

// The time of the message GetMessageA returned last: for input, when it was made.
LONG WINAPI GetMessageTime(void) { return static_cast<LONG>(X11WindowsState().messageTime); }

void X11PurgeMessages(HWND window) {
  std::erase_if(X11WindowsState().queue, [window](const MSG& msg) { return msg.hwnd == window; });
}

// Waits for the next message, running GTK meanwhile; 0 for WM_QUIT, -1 for a bad window filter.
BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  if (msg == nullptr || (window != nullptr && X11FindWindow(window) == nullptr)) return -1;
  X11Windows& state = X11WindowsState();
  for (;;) {
    for (int i = 0; i < kMaxIdleDispatches && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    if (TakeMessage(window, filterMin, filterMax, false, msg)) {
      state.messageTime = msg->time;
      return TRUE;
    }
    if (state.quitPending) {
      state.quitPending = false;
      *msg = MSG{};
      msg->message = WM_QUIT;
      msg->wParam = static_cast<WPARAM>(state.quitCode);
      msg->time = X11TickCount();
      state.messageTime = msg->time;
      return FALSE;
    }
    if (TakeMessage(window, filterMin, filterMax, true, msg)) {
      state.messageTime = msg->time;
      return TRUE;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
}

// Keyboard input reaches GTK's widgets directly, so there are no character messages to make.
BOOL WINAPI TranslateMessage(const MSG* /*msg*/) { return FALSE; }

// Calls the window procedure, or the timer callback a WM_TIMER carries.
LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) return DispatchTimerCallback(*msg);
  HWND window = X11FindWindow(msg->hwnd);
  if (window == nullptr) return 0;
  return window->proc(window, msg->message, msg->wParam, msg->lParam);
}

// Calls the window procedure at once.
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND record = X11FindWindow(window);
  if (record == nullptr) return 0;
  return record->proc(record, message, wParam, lParam);
}

// Queues the message for the window (or for the thread when `window` is null).
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && X11FindWindow(window) == nullptr) return FALSE;
  X11PostMessage(window, message, wParam, lParam);
  return TRUE;
}

// Makes GetMessageA return 0 with `exitCode` once the posted messages ahead of it are handled.
void WINAPI PostQuitMessage(int exitCode) {
  X11Windows& state = X11WindowsState();
  state.quitPending = true;
  state.quitCode = exitCode;
}

// The default handling: closing destroys, window text is stored (and is a top-level's title),
// the wheel goes up to the parent.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND record = X11FindWindow(window);
  if (record == nullptr) return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(record);
      return 0;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      record->text = text != nullptr ? text : "";
      if (record->kind == X11WindowKind::kTopLevel && record->widget != nullptr) {
        gchar* title = g_utf8_make_valid(record->text.c_str(), -1);
        gtk_window_set_title(GTK_WINDOW(record->widget), title);
        g_free(title);
      }
      return TRUE;
    }
    case WM_GETTEXT:
      return CopyText(record->text, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(record->text.size());
    case WM_MOUSEWHEEL:
      if (record->parent != nullptr) return SendMessageA(record->parent, message, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}

// Sends WM_SETTEXT, as Windows does.
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
  if (X11FindWindow(window) == nullptr) return FALSE;
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

// Sends WM_GETTEXT; the number of bytes copied, without the NUL.
int WINAPI GetWindowTextA(HWND window, LPSTR text, int maxCount) {
  if (text == nullptr || maxCount <= 0) return 0;
  text[0] = '\0';
  return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                       reinterpret_cast<LPARAM>(text)));
}

// The length of the window text in bytes.
int WINAPI GetWindowTextLengthA(HWND window) {
  return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}

// Waits for no handle: WAIT_OBJECT_0 when a message is queued and `wakeMask` asks for posted
// messages, else WAIT_TIMEOUT after `milliseconds`. Never takes or dispatches a message.
// NOTE: messages are queued only by the GLib main loop, which this does not run, so nothing can
// arrive while it sleeps; Windows would also wake for a message posted meanwhile by another thread.
DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL /*waitAll*/,
                                       DWORD milliseconds, DWORD wakeMask) {
  constexpr DWORD kInfinite = 0xFFFFFFFF;  // INFINITE: with nothing to wake it, never returns
  if (count != 0 || handles != nullptr || milliseconds == kInfinite) return WAIT_FAILED;
  if ((wakeMask & QS_POSTMESSAGE) != 0 && !X11WindowsState().queue.empty()) return WAIT_OBJECT_0;
  if (milliseconds != 0) g_usleep(static_cast<gulong>(milliseconds) * 1000);
  return WAIT_TIMEOUT;
}
