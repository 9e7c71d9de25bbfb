// The message queue of the fake platform: posting, sending, the loop and dispatching.
#include <algorithm>
#include <cstring>

#include "platform/fake/fake_state.h"

namespace {

// The timer that has been due longest (the earliest started on ties), or null.
FakeTimer* DueTimer() {
  FakeTimer* due = nullptr;
  for (FakeTimer& t : Fake().timers) {
    if (t.nextDue <= Fake().now && (due == nullptr || t.nextDue < due->nextDue)) due = &t;
  }
  return due;
}

// The next virtual time at which something happens on its own, if any.
std::optional<uint64_t> NextEventTime() {
  std::optional<uint64_t> next;
  const FakeState& s = Fake();
  if (!s.script.empty()) next = s.script.begin()->first;
  for (const FakeTimer& t : s.timers) {
    if (!next || t.nextDue < *next) next = t.nextDue;
  }
  return next;
}

// A message with the current time and pointer.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = static_cast<DWORD>(Fake().now);
  msg.pt = Fake().cursor;
  return msg;
}

}  // namespace

// Queues a message.
void FakePostImpl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Fake().posted.push_back(MakeMessage(window, message, wParam, lParam));
}

void FakePostAtImpl(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time) {
  MSG msg = MakeMessage(window, message, wParam, lParam);
  msg.time = time;
  Fake().posted.push_back(msg);
}

LRESULT FakeSendImpl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr || w->proc == nullptr) return 0;
  return w->proc(window, message, wParam, lParam);
}

FakeNext FakeNextMessage(MSG* msg, uint64_t deadline) {
  FakeState& s = Fake();
  for (;;) {
    FakeRunDueActions();
    if (!s.posted.empty()) {
      *msg = s.posted.front();
      s.posted.pop_front();
      return FakeNext::kMessage;
    }
    if (s.quitPosted) {
      s.quitPosted = false;
      *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
      return FakeNext::kQuit;
    }
    // NOTE: as on Windows, paints come once the posted messages are done, before timers.
    FakePaintInvalidLenses();
    if (FakeTimer* timer = DueTimer()) {
      *msg = MakeMessage(timer->window, WM_TIMER, timer->id,
                         reinterpret_cast<LPARAM>(timer->callback));
      // NOTE: missed periods are not made up; one WM_TIMER stands for all of them, as on Windows.
      while (timer->nextDue <= s.now) {
        timer->nextDue = FakeClockTickAtOrAfter(FakeClockTickEighths(timer->nextDue) +
                                                uint64_t{timer->period} * 8);
      }
      return FakeNext::kMessage;
    }
    const std::optional<uint64_t> next = NextEventTime();
    if (!next) return FakeNext::kIdle;
    if (*next > deadline) {
      s.now = std::max(s.now, deadline);
      return FakeNext::kDeadline;
    }
    s.now = std::max(s.now, *next);
  }
}

// Waits for the next message in virtual time; 0 for WM_QUIT and for a stall.
BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  FakeLog(FakeFmt("GetMessageA(%s,%u,%u)", FakeWindowLabel(window).c_str(), filterMin, filterMax));
  if (msg == nullptr) return -1;
  FakeState& s = Fake();
  switch (FakeNextMessage(msg, s.timeLimit)) {
    case FakeNext::kMessage:
      s.messageTime = msg->time;
      return TRUE;
    case FakeNext::kQuit:
      s.messageTime = msg->time;
      return FALSE;
    case FakeNext::kDeadline:
      FakeError(FakeFmt("GetMessageA: virtual time limit of %llu ms reached",
                        static_cast<unsigned long long>(s.timeLimit)));
      break;
    case FakeNext::kIdle:
      FakeError("GetMessageA: would wait forever (no message, timer or scripted action left)");
      break;
  }
  *msg = MakeMessage(nullptr, WM_QUIT, kFakeStallExitCode, 0);
  return FALSE;
}

// The virtual clock's milliseconds.
DWORD WINAPI GetTickCount(void) {
  FakeLog("GetTickCount()");
  return static_cast<DWORD>(Fake().now);
}

// The time of the message GetMessageA returned last: for input, when it was made.
LONG WINAPI GetMessageTime(void) {
  FakeLog("GetMessageTime()");
  return static_cast<LONG>(Fake().messageTime);
}

// Nothing to translate: no keyboard messages are generated.
BOOL WINAPI TranslateMessage(const MSG* msg) {
  FakeLog("TranslateMessage(" +
          (msg == nullptr ? std::string("null") : FakeMessageLabel(msg->message)) + ")");
  return FALSE;
}

// Runs a timer callback or the window procedure for the message.
LRESULT FakeDispatchImpl(const MSG* msg) {
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    FakeState& s = Fake();
    if (s.inTimerCallback) FakeError("DispatchMessageA: timer callback re-entered");
    const bool outer = s.inTimerCallback;
    s.inTimerCallback = true;
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam,
                                             static_cast<DWORD>(s.now));
    s.inTimerCallback = outer;
    return 0;
  }
  return FakeSendImpl(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// DispatchMessageA.
LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) {
    FakeLog("DispatchMessageA(null)");
    return 0;
  }
  FakeLog(FakeFmt("DispatchMessageA(%s,%s)", FakeWindowLabel(msg->hwnd).c_str(),
                  FakeMessageLabel(msg->message).c_str()));
  return FakeDispatchImpl(msg);
}

// Default handling: WM_CLOSE destroys, the text messages use the window text, the wheel goes to
// the parent.
LRESULT FakeDefWindowProcImpl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  FakeWindowState* w = FakeWindowOf(window);
  if (w == nullptr) return 0;
  LRESULT result = 0;
  if (FakeEditMessage(*w, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_ACTIVATE:
      // Activated and not minimized: the window takes the keyboard focus.
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) Fake().focus = window;
      return 0;
    case WM_CLOSE:
      FakeDestroyWindowImpl(window);
      return 0;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      w->text = text != nullptr ? text : "";
      return TRUE;
    }
    case WM_GETTEXT: {
      char* out = reinterpret_cast<char*>(lParam);
      if (out == nullptr || wParam == 0) return 0;
      const std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
      std::memcpy(out, w->text.data(), n);
      out[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_MOUSEWHEEL:
      return w->parent != nullptr ? FakeSendImpl(w->parent, message, wParam, lParam) : 0;
    default:
      return 0;
  }
}

// DefWindowProcA.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  FakeLog(FakeFmt("DefWindowProcA(%s,%s,%s,%s)", FakeWindowLabel(window).c_str(),
                  FakeMessageLabel(message).c_str(), FakeHex(wParam).c_str(),
                  FakeHex(static_cast<uintptr_t>(lParam)).c_str()));
  return FakeDefWindowProcImpl(window, message, wParam, lParam);
}

// SendMessageA.
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  FakeLog(FakeFmt("SendMessageA(%s,%s,%s,%s)", FakeWindowLabel(window).c_str(),
                  FakeMessageLabel(message).c_str(), FakeHex(wParam).c_str(),
                  FakeHex(static_cast<uintptr_t>(lParam)).c_str()));
  return FakeSendImpl(window, message, wParam, lParam);
}

// PostMessageA: to a live window or (null) the thread.
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  FakeLog(FakeFmt("PostMessageA(%s,%s,%s,%s)", FakeWindowLabel(window).c_str(),
                  FakeMessageLabel(message).c_str(), FakeHex(wParam).c_str(),
                  FakeHex(static_cast<uintptr_t>(lParam)).c_str()));
  if (window != nullptr && FakeWindowOf(window) == nullptr) return FALSE;
  FakePostImpl(window, message, wParam, lParam);
  return TRUE;
}

// Asks the loop to end: GetMessageA returns 0 once the posted messages are handled.
void WINAPI PostQuitMessage(int exitCode) {
  FakeLog(FakeFmt("PostQuitMessage(%d)", exitCode));
  Fake().quitPosted = true;
  Fake().quitCode = exitCode;
}

bool FakePumpFor(uint64_t milliseconds) {
  FakePumpUntil([] { return false; }, milliseconds);
  return !FakeQuitCode();
}

bool FakePumpUntil(const std::function<bool()>& done, uint64_t maxMilliseconds) {
  FakeState& s = Fake();
  const uint64_t deadline = s.now + maxMilliseconds;
  s.pumpQuitCode.reset();
  if (done()) return true;
  for (;;) {
    MSG msg{};
    switch (FakeNextMessage(&msg, deadline)) {
      case FakeNext::kMessage:
        FakeDispatchImpl(&msg);
        break;
      case FakeNext::kQuit:
        s.pumpQuitCode = static_cast<int>(msg.wParam);
        break;
      case FakeNext::kIdle:
        s.now = std::max(s.now, deadline);
        return done();
      case FakeNext::kDeadline:
        return done();
    }
    if (done()) return true;
  }
}

std::optional<int> FakeQuitCode() { return Fake().pumpQuitCode; }

void FakeWheel(int notches) { FakeWheelDelta(notches * WHEEL_DELTA); }

void FakeWheelDelta(int delta) {
  const FakeState& s = Fake();
  HWND target = nullptr;
  int bestZ = 0;
  for (const auto& [handle, w] : s.windows) {
    if (!w.alive || !w.visible || w.parent != nullptr || w.handle == s.desktop) continue;
    const RECT r = FakeScreenRect(w.handle);
    const bool under = s.cursor.x >= r.left && s.cursor.x < r.right && s.cursor.y >= r.top &&
                       s.cursor.y < r.bottom;
    const int z = FakeStackingKey(w);
    if (under && (target == nullptr || z > bestZ)) {
      target = w.handle;
      bestZ = z;
    }
  }
  if (target == nullptr) {
    for (const auto& [handle, w] : s.windows) {
      if (w.alive && w.visible && w.parent == nullptr && w.handle != s.desktop) target = w.handle;
    }
  }
  if (target == nullptr) return;
  FakePostImpl(target, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(s.cursor.x, s.cursor.y));
}

void FakeUserClose(HWND window) { FakePostImpl(window, WM_CLOSE, 0, 0); }

// Sends WM_SETTEXT, as Windows does (the text box shows the text as given, CR LF included).
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
  FakeLog("SetWindowTextA(" + FakeWindowLabel(window) + "," + FakeQuote(text) + ")");
  if (FakeWindowOf(window) == nullptr) return FALSE;
  return FakeSendImpl(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

// Sends WM_GETTEXT, as Windows does for a window of this process; the characters copied.
int WINAPI GetWindowTextA(HWND window, LPSTR text, int maxCount) {
  FakeLog(FakeFmt("GetWindowTextA(%s,%d)", FakeWindowLabel(window).c_str(), maxCount));
  if (text == nullptr || maxCount <= 0) return 0;
  text[0] = '\0';
  return static_cast<int>(FakeSendImpl(window, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                       reinterpret_cast<LPARAM>(text)));
}

// Sends WM_GETTEXTLENGTH, as Windows does for a window of this process.
int WINAPI GetWindowTextLengthA(HWND window) {
  FakeLog("GetWindowTextLengthA(" + FakeWindowLabel(window) + ")");
  return static_cast<int>(FakeSendImpl(window, WM_GETTEXTLENGTH, 0, 0));
}

// Waits for no handle: WAIT_OBJECT_0 when a message is posted and `wakeMask` asks for posted
// messages, else virtual time moves on by `milliseconds` and the wait times out. It never takes a
// message off the queue nor dispatches one.
DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                       DWORD milliseconds, DWORD wakeMask) {
  FakeLog(FakeFmt("MsgWaitForMultipleObjects(%u,%s,%d,%u,0x%X)", count,
                  handles == nullptr ? "null" : "handles", waitAll, milliseconds, wakeMask));
  if (count != 0 || handles != nullptr) {
    FakeError("MsgWaitForMultipleObjects: the fake has no handles to wait for");
    return WAIT_FAILED;
  }
  if ((wakeMask & QS_POSTMESSAGE) != 0 && !Fake().posted.empty()) return WAIT_OBJECT_0;
  if (milliseconds != 0) FakeAdvance(milliseconds);
  return WAIT_TIMEOUT;
}
