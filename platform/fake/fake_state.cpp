// The fake platform's state instance, reset, call log, errors and failure injection.
#include "platform/fake/fake_state.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

// Holds the one state object that the fake platform functions read and change, with the call log,
// error list and queue of injected failures kept in it. The first access marks the state ready
// before resetting it, because the reset itself comes back through this accessor and would
// otherwise recurse without end. Fake calls log themselves as text built by the formatting
// helpers, and tests read that log back by function name.
FakeState& Fake() {
  static FakeState state;
  static bool ready = false;
  if (!ready) {
    ready = true;
    FakeReset();
  }
  return state;
}

void FakeReset() {
  FakeState& s = Fake();
  // Handle numbering restarts here too, so the desktop gets 0x1000 after each reset, and handles
  // kept from before may match new windows.
  s = FakeState{};
  // A default-constructed std::function is empty and throws when called, so a pixel source is set
  // at once.
  s.screenPixel = FakeDefaultPixel;
  // The desktop window exists before the program starts, as on Windows.
  FakeWindowState desktop;
  desktop.handle = reinterpret_cast<HWND>(FakeNewHandle());
  desktop.className = "#32769";
  desktop.name = "desktop";
  desktop.visible = true;
  s.desktop = desktop.handle;
  s.windows[reinterpret_cast<uintptr_t>(desktop.handle)] = desktop;
  // Must follow the assignment above, which empties the GDI maps.
  FakeResetGdi();
}

void FakeLog(std::string line) { Fake().calls.push_back(std::move(line)); }

void FakeError(std::string message) { Fake().errors.push_back(std::move(message)); }

// Compares two names ignoring ASCII case, as Windows compares class names.
bool FakeEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Uses up the oldest matching entry, so two queued failures for one function fail its next two
// matching calls. An entry without a class matches any class; one for "edit" stays queued while
// other classes are created.
bool FakeConsumeFailure(std::string_view function, std::string_view className) {
  auto& failures = Fake().failures;
  for (auto it = failures.begin(); it != failures.end(); ++it) {
    if (it->first != function) continue;
    if (!it->second.empty() && !FakeEqualNoCase(it->second, className)) continue;
    failures.erase(it);
    return true;
  }
  return false;
}

void FakeFailNext(std::string_view function, std::string_view className) {
  Fake().failures.emplace_back(std::string(function), std::string(className));
}

uintptr_t FakeNewHandle() { return Fake().nextHandle++; }

std::string FakeFmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char buffer[512];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return {};
  if (static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, n);
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  // The first pass used up the argument list, so it is restarted. A 511-character result fits the
  // buffer with its NUL; 512 characters need this second pass.
  va_start(args, format);
  std::vsnprintf(out.data(), out.size(), format, args);
  va_end(args);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// "0x1F" style.
std::string FakeHex(uintptr_t value) {
  return FakeFmt("0x%llX", static_cast<unsigned long long>(value));
}

// A quoted string with C escapes, or "null".
std::string FakeQuote(const char* text) {
  if (text == nullptr) return "null";
  std::string out = "\"";
  for (const char* p = text; *p != '\0'; ++p) {
    // Without the unsigned cast, bytes from 0x80 up could be negative and be escaped as control
    // characters.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += FakeFmt("\\x%02X", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The readable name of a message for the log.
std::string FakeMessageLabel(UINT message) {
  switch (message) {
    case WM_CREATE:
      return "WM_CREATE";
    case WM_DESTROY:
      return "WM_DESTROY";
    case WM_SIZE:
      return "WM_SIZE";
    case WM_SETTEXT:
      return "WM_SETTEXT";
    case WM_GETTEXT:
      return "WM_GETTEXT";
    case WM_GETTEXTLENGTH:
      return "WM_GETTEXTLENGTH";
    case WM_PAINT:
      return "WM_PAINT";
    case WM_CLOSE:
      return "WM_CLOSE";
    case WM_QUIT:
      return "WM_QUIT";
    case WM_TIMER:
      return "WM_TIMER";
    case WM_MOUSEWHEEL:
      return "WM_MOUSEWHEEL";
    case WM_INPUT:
      return "WM_INPUT";
    default:
      return FakeHex(message);
  }
}

const std::vector<std::string>& FakeCalls() { return Fake().calls; }

std::vector<std::string> FakeCallsOf(std::string_view function) {
  std::vector<std::string> out;
  for (const std::string& call : Fake().calls) {
    // The parenthesis check stops "GetWindowText" from matching "GetWindowTextLengthA(...)".
    if (call.size() > function.size() && call.compare(0, function.size(), function) == 0 &&
        call[function.size()] == '(')
      out.push_back(call);
  }
  return out;
}

// Errors, invalidations and pending failures stay.
void FakeClearCalls() {
  Fake().calls.clear();
  Fake().paints.clear();
}

const std::vector<std::string>& FakeErrors() { return Fake().errors; }
