// SetTimer and KillTimer: a GLib timeout per timer that queues one WM_TIMER at a time.
#include <glib.h>
#include <time.h>

#include <algorithm>

#include "platform/gtk/gtk_windows.h"

namespace {

// Windows never fires faster than this (USER_TIMER_MINIMUM).
constexpr UINT kMinimumPeriod = 10;

// Queues the timer's WM_TIMER unless one is still waiting: like Windows, a slow consumer sees
// one message, not a backlog.
gboolean OnTimeout(gpointer data) {
  X11Timer* timer = static_cast<X11Timer*>(data);
  if (!timer->pending) {
    timer->pending = true;
    X11PostMessage(timer->window, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->proc));
  }
  return G_SOURCE_CONTINUE;
}

// Stops the timer's GLib source and drops its queued WM_TIMER, if any.
void StopTicking(X11Timer* timer) {
  g_source_remove(timer->source);
  std::erase_if(X11WindowsState().queue, [timer](const MSG& msg) {
    return msg.message == WM_TIMER && msg.hwnd == timer->window && msg.wParam == timer->id;
  });
  timer->pending = false;
}

// Stops the timer and forgets it.
void RemoveTimer(X11Timer* timer) {
  StopTicking(timer);
  std::erase_if(X11WindowsState().timers,
                [timer](const std::unique_ptr<X11Timer>& entry) { return entry.get() == timer; });
}

}  // namespace

X11Timer* X11FindTimer(HWND window, UINT_PTR id) {
  for (const std::unique_ptr<X11Timer>& timer : X11WindowsState().timers) {
    if (timer->window == window && timer->id == id) return timer.get();
  }
  return nullptr;
}

void X11KillWindowTimers(HWND window) {
  X11Windows& state = X11WindowsState();
  for (;;) {
    auto it =
        std::find_if(state.timers.begin(), state.timers.end(),
                     [window](const std::unique_ptr<X11Timer>& t) { return t->window == window; });
    if (it == state.timers.end()) return;
    RemoveTimer(it->get());
  }
}

// Starts (or restarts) the timer; returns its identifier, never 0 on success.
UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerFunc) {
  X11Windows& state = X11WindowsState();
  if (X11FindWindow(window) == nullptr) return 0;
  const UINT period = std::clamp<UINT>(elapse, kMinimumPeriod, 0x7FFFFFFF);
  X11Timer* timer = X11FindTimer(window, id);
  if (timer != nullptr) {
    // A queued tick of the old setting would no longer match the new callback.
    StopTicking(timer);
  } else {
    state.timers.push_back(std::make_unique<X11Timer>());
    timer = state.timers.back().get();
    timer->window = window;
    timer->id = id;
  }
  timer->proc = timerFunc;
  timer->source = g_timeout_add(period, OnTimeout, timer);
  // Windows only promises a non-zero value when a window is given; identifier 0 is legal.
  return id != 0 ? id : 1;
}

// Stops the timer and drops its queued WM_TIMER.
BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  X11Timer* timer = X11FindTimer(window, id);
  if (timer == nullptr) return FALSE;
  RemoveTimer(timer);
  return TRUE;
}

// The monotonic clock in nanoseconds.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  count->QuadPart = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  return TRUE;
}

// Nanoseconds: the counter's ticks per second.
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = 1000000000;
  return TRUE;
}
