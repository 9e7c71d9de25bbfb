// BitBlt and GetDIBits in the fake platform: copies from the fake screen and out of bitmaps.
#include <cstring>

#include "platform/fake/fake_state.h"

namespace {

constexpr DWORD kRopMask = ~CAPTUREBLT;

// The pixel a source DC shows at (x, y): screen and window DCs show the fake screen, memory DCs
// their bitmap; black outside.
uint32_t SourcePixel(const FakeDcState& dc, int x, int y) {
  if (dc.kind == FakeDcKind::kMemory) {
    const FakeBitmapState* b = FakeBitmapOf(dc.selected);
    if (b == nullptr || x < 0 || y < 0 || x >= b->width || y >= b->height) return 0;
    return b->pixels[static_cast<std::size_t>(y) * b->width + x];
  }
  if (dc.kind == FakeDcKind::kWindow) {
    if (const FakeWindowState* w = FakeAnyWindowOf(dc.window)) {
      const POINT origin = FakeClientOrigin(*w);
      x += origin.x;
      y += origin.y;
    }
  }
  const FakeState& s = Fake();
  if (x < 0 || y < 0 || x >= s.screenWidth || y >= s.screenHeight) return 0;
  if (const std::optional<uint32_t> lens = FakeLensPixel(x, y)) return *lens;
  return s.screenPixel(x, y);
}

}  // namespace

// Copies a block (SRCCOPY, with or without CAPTUREBLT) into the bitmap selected in `dest`.
BOOL WINAPI BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
  FakeLog(FakeFmt("BitBlt(%s,%d,%d,%d,%d,%s,%d,%d,0x%08X)", FakeDcLabel(dest).c_str(), x, y, cx, cy,
                  FakeDcLabel(src).c_str(), x1, y1, rop));
  const FakeDcState* d = FakeDcOf(dest);
  const FakeDcState* s = FakeDcOf(src);
  if (FakeConsumeFailure("BitBlt")) return FALSE;
  if (d == nullptr || s == nullptr || d->kind != FakeDcKind::kMemory) {
    FakeError("BitBlt: needs a live memory DC as destination and a live source DC");
    return FALSE;
  }
  if ((rop & kRopMask) != SRCCOPY) {
    FakeError("BitBlt: only SRCCOPY is supported");
    return FALSE;
  }
  FakeBitmapState* b = FakeBitmapOf(d->selected);
  if (b == nullptr) return FALSE;
  for (int row = 0; row < cy; ++row) {
    const int ty = y + row;
    if (ty < 0 || ty >= b->height) continue;
    for (int col = 0; col < cx; ++col) {
      const int tx = x + col;
      if (tx < 0 || tx >= b->width) continue;
      uint32_t pixel = SourcePixel(*s, x1 + col, y1 + row);
      // NOTE: colour to monochrome keeps only pixels equal to the background (white) as white.
      if (b->monochrome) pixel = (pixel & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0;
      b->pixels[static_cast<std::size_t>(ty) * b->width + tx] = pixel;
    }
  }
  return TRUE;
}

// Copies scan lines out as a 32-bit BI_RGB DIB (bottom-up for a positive height): exactly
// `lines` x width x 4 bytes when the lines exist; returns the lines copied.
int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
                     UINT usage) {
  const BITMAPINFOHEADER* h = info != nullptr ? &info->bmiHeader : nullptr;
  FakeLog(FakeFmt("GetDIBits(%s,%s,%u,%u,%s,%s,%u)", FakeDcLabel(dc).c_str(),
                  FakeObjectLabel(bitmap).c_str(), start, lines, bits == nullptr ? "null" : "bits",
                  h == nullptr ? "null"
                               : FakeFmt("{%u,%d,%d,%u,%u,%u}", h->biSize, h->biWidth, h->biHeight,
                                         h->biPlanes, h->biBitCount, h->biCompression)
                                     .c_str(),
                  usage));
  if (h != nullptr) Fake().dibHeaders.push_back(*h);
  if (FakeConsumeFailure("GetDIBits")) return 0;
  const FakeBitmapState* b = FakeBitmapOf(bitmap);
  if (FakeDcOf(dc) == nullptr || b == nullptr || h == nullptr) {
    FakeError("GetDIBits: needs a live DC, a live bitmap and a header");
    return 0;
  }
  // NOTE: the bitmap must not be selected into a DC while its bits are read (Windows documents
  // the result as undefined); the copy still happens so the rest of a test can proceed.
  if (b->selectedInto != nullptr)
    FakeError("GetDIBits: " + b->name + " is still selected into " + FakeDcLabel(b->selectedInto));
  if (h->biSize != sizeof(BITMAPINFOHEADER) || h->biBitCount != 32 || h->biCompression != BI_RGB ||
      h->biWidth != b->width || h->biPlanes != 1 || usage != DIB_RGB_COLORS || h->biHeight == 0) {
    FakeError("GetDIBits: the fake supports 32-bit BI_RGB DIBs of the bitmap's width only");
    return 0;
  }
  if (bits == nullptr) return 1;
  const bool bottomUp = h->biHeight > 0;
  const long dibHeight = bottomUp ? h->biHeight : -static_cast<long>(h->biHeight);
  if (start >= static_cast<UINT>(dibHeight)) return 0;
  const UINT count = lines < dibHeight - start ? lines : static_cast<UINT>(dibHeight - start);
  const std::size_t rowBytes = static_cast<std::size_t>(b->width) * 4;
  auto* out = static_cast<unsigned char*>(bits);
  for (UINT i = 0; i < count; ++i) {
    // Scan line numbers count from the bottom of a bottom-up DIB.
    const long scan = static_cast<long>(start) + i;
    const long row = bottomUp ? dibHeight - 1 - scan : scan;
    unsigned char* dst = out + i * rowBytes;
    if (row < b->height) {
      std::memcpy(dst, b->pixels.data() + static_cast<std::size_t>(row) * b->width, rowBytes);
    } else {
      std::memset(dst, 0, rowBytes);
    }
  }
  return static_cast<int>(count);
}

// The fake screen shows every paint at once: there is no compositor to wait for.
HRESULT WINAPI DwmFlush(void) {
  FakeLog("DwmFlush()");
  return S_OK;
}
