// Screen size and content, pointer and keys in the fake platform.
#include "platform/fake/fake_state.h"

// The default screen pattern: unique per pixel up to 4096x4096.
uint32_t FakeDefaultPixel(int x, int y) {
  const uint32_t blue = static_cast<uint32_t>(x) & 0xFF;
  const uint32_t green = static_cast<uint32_t>(y) & 0xFF;
  const uint32_t red =
      ((static_cast<uint32_t>(x) >> 8) | (static_cast<uint32_t>(y) >> 8) << 4) & 0xFF;
  return blue | green << 8 | red << 16;
}

// Sets the primary display size.
void FakeSetScreenSize(int width, int height) {
  Fake().screenWidth = width;
  Fake().screenHeight = height;
}

// Screen content as a function.
void FakeSetScreenPixels(std::function<uint32_t(int x, int y)> pixel) {
  Fake().screenPixel = std::move(pixel);
}

// Screen content as a top-down array for the current screen size.
void FakeSetScreenImage(const std::vector<uint32_t>& topDownPixels) {
  const int width = Fake().screenWidth;
  Fake().screenPixel = [pixels = topDownPixels, width](int x, int y) {
    const std::size_t i =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    return i < pixels.size() ? pixels[i] : 0u;
  };
}

// Moves the pointer.
void FakeSetCursorPos(int x, int y) { Fake().cursor = POINT{x, y}; }

// Presses or releases a key or button.
void FakeSetKeyDown(int virtualKey, bool down) {
  if (virtualKey < 0 || virtualKey > 255) return;
  FakeState& s = Fake();
  if (down && !s.keyDown[virtualKey]) s.keyPressedSinceQuery[virtualKey] = true;
  s.keyDown[virtualKey] = down;
}

// The pointer in screen pixels.
BOOL WINAPI GetCursorPos(LPPOINT point) {
  FakeLog("GetCursorPos()");
  if (point == nullptr) return FALSE;
  *point = Fake().cursor;
  return TRUE;
}

// 0x8000 while down; bit 0 when pressed since the previous query of the key.
SHORT WINAPI GetAsyncKeyState(int virtualKey) {
  FakeLog(FakeFmt("GetAsyncKeyState(0x%02X)", virtualKey));
  if (virtualKey < 0 || virtualKey > 255) return 0;
  FakeState& s = Fake();
  bool down = s.keyDown[virtualKey];
  bool pressed = s.keyPressedSinceQuery[virtualKey];
  // NOTE: the generic Ctrl code is down while either Ctrl key is, as on Windows.
  if (virtualKey == VK_CONTROL) {
    down = down || s.keyDown[VK_LCONTROL] || s.keyDown[VK_RCONTROL];
    pressed = pressed || s.keyPressedSinceQuery[VK_LCONTROL] || s.keyPressedSinceQuery[VK_RCONTROL];
  }
  s.keyPressedSinceQuery[virtualKey] = false;
  return static_cast<SHORT>((down ? 0x8000 : 0) | (pressed ? 1 : 0));
}

// The primary display's size; 0 for anything else.
int WINAPI GetSystemMetrics(int index) {
  FakeLog(index == SM_CXSCREEN   ? std::string("GetSystemMetrics(SM_CXSCREEN)")
          : index == SM_CYSCREEN ? std::string("GetSystemMetrics(SM_CYSCREEN)")
                                 : FakeFmt("GetSystemMetrics(%d)", index));
  if (index == SM_CXSCREEN) return Fake().screenWidth;
  if (index == SM_CYSCREEN) return Fake().screenHeight;
  return 0;
}

// Fills a rectangle.
BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  FakeLog(FakeFmt("SetRect(%d,%d,%d,%d)", left, top, right, bottom));
  if (rect == nullptr) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}
