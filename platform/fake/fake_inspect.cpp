// Read-only views of the fake platform's windows and records, for test assertions.
#include "platform/fake/fake_state.h"

namespace {

// The window record, destroyed or not; a shared empty record for unknown handles.
const FakeWindowState& View(HWND window) {
  // Static because callers get a reference; it has to outlive the call that found no window.
  static const FakeWindowState none;
  const FakeWindowState* w = FakeAnyWindowOf(window);
  return w != nullptr ? *w : none;
}

}  // namespace

// Counts matches from zero, ignoring case: nth 1 skips the first match and returns the second.
// Destroyed windows whose records remain are counted too, since nothing here checks `alive`.
HWND FakeFindWindow(std::string_view className, int nth) {
  for (const auto& [handle, w] : Fake().windows) {
    // The class test must come first: short-circuiting lowers nth only on a match.
    if (FakeEqualNoCase(w.className, className) && nth-- == 0) return w.handle;
  }
  return nullptr;
}

std::vector<HWND> FakeAllWindows() {
  std::vector<HWND> out;
  for (const auto& [handle, w] : Fake().windows) {
    // The desktop has a record of its own among the windows, so it is left out here.
    if (w.handle != Fake().desktop) out.push_back(w.handle);
  }
  return out;
}

// Renames a window in the call log from now on.
void FakeSetWindowName(HWND window, std::string_view name) {
  if (FakeWindowState* w = FakeAnyWindowOf(window)) w->name = std::string(name);
}

std::string FakeWindowName(HWND window) { return FakeWindowLabel(window); }
bool FakeIsAlive(HWND window) { return FakeWindowOf(window) != nullptr; }
HWND FakeParent(HWND window) { return View(window).parent; }
std::string FakeClassName(HWND window) { return View(window).className; }
std::string FakeText(HWND window) { return View(window).text; }
DWORD FakeStyle(HWND window) { return View(window).style; }
DWORD FakeExStyle(HWND window) { return View(window).exStyle; }
bool FakeVisible(HWND window) { return View(window).visible; }
bool FakeMinimized(HWND window) { return View(window).minimized; }
bool FakeTopmost(HWND window) { return View(window).topmost; }
uintptr_t FakeControlId(HWND window) { return View(window).controlId; }
// Counts each FakeSendSize, minimizing included: a first show, a minimize and a restore add three.
int FakeSizeMessages(HWND window) { return View(window).sizeMessages; }
FakeLayered FakeLayeredAttributes(HWND window) { return View(window).layered; }

// Unlike GetClientRect, this adds nothing to the call log and still answers for a destroyed
// window. A minimized window gives a zero size.
RECT FakeClientRect(HWND window) {
  const FakeWindowState& w = View(window);
  return RECT{0, 0, FakeClientWidth(w), FakeClientHeight(w)};
}

std::optional<WNDCLASSEXA> FakeRegisteredClass(std::string_view className) {
  for (const auto& [name, info] : Fake().classes) {
    if (FakeEqualNoCase(name, className)) return info;
  }
  return std::nullopt;
}

const std::vector<FakeMessageBox>& FakeMessageBoxes() { return Fake().messageBoxes; }
// Refers to the live list, so a later InvalidateRect shows up in it and may invalidate references
// to its elements.
const std::vector<FakeInvalidation>& FakeInvalidations() { return Fake().invalidations; }
bool FakeMagInitialized() { return Fake().magInitialized; }
std::optional<RECT> FakeMagSource(HWND magnifier) { return View(magnifier).magSource; }
std::optional<MAGTRANSFORM> FakeMagTransform(HWND magnifier) {
  return View(magnifier).magTransform;
}
// No value means no list was ever accepted; an accepted call with count 0 gives an empty list
// instead.
std::optional<std::vector<HWND>> FakeMagFilterList(HWND magnifier) {
  return View(magnifier).magFilter;
}
