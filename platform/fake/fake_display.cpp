// The primary display in the fake platform: its size and its scripted content.
#include "platform/fake/fake_state.h"

uint32_t FakeDefaultPixel(int x, int y) {
  const uint32_t blue = static_cast<uint32_t>(x) & 0xFF;
  const uint32_t green = static_cast<uint32_t>(y) & 0xFF;
  const uint32_t red =
      ((static_cast<uint32_t>(x) >> 8) | (static_cast<uint32_t>(y) >> 8) << 4) & 0xFF;
  return blue | green << 8 | red << 16;
}

void FakeSetScreenSize(int width, int height) {
  Fake().screenWidth = width;
  Fake().screenHeight = height;
}

void FakeSetScreenPixels(std::function<uint32_t(int x, int y)> pixel) {
  Fake().screenPixel = std::move(pixel);
}

void FakeSetScreenImage(const std::vector<uint32_t>& topDownPixels) {
  const int width = Fake().screenWidth;
  Fake().screenPixel = [pixels = topDownPixels, width](int x, int y) {
    const std::size_t i =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    return i < pixels.size() ? pixels[i] : 0u;
  };
}

// The primary display's size and whether the buttons are swapped; 0 for anything else.
int WINAPI GetSystemMetrics(int index) {
  FakeLog(index == SM_CXSCREEN     ? std::string("GetSystemMetrics(SM_CXSCREEN)")
          : index == SM_CYSCREEN   ? std::string("GetSystemMetrics(SM_CYSCREEN)")
          : index == SM_SWAPBUTTON ? std::string("GetSystemMetrics(SM_SWAPBUTTON)")
                                   : FakeFmt("GetSystemMetrics(%d)", index));
  if (index == SM_CXSCREEN) return Fake().screenWidth;
  if (index == SM_CYSCREEN) return Fake().screenHeight;
  if (index == SM_SWAPBUTTON) return Fake().buttonsSwapped ? 1 : 0;
  return 0;
}

// The fake screen shows every paint at once: there is no compositor to wait for.
HRESULT WINAPI DwmFlush(void) {
  FakeLog("DwmFlush()");
  return S_OK;
}
