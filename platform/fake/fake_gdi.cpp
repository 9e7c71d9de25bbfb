// Device contexts, bitmaps, BitBlt from the fake screen and GetDIBits in the fake platform.
#include <algorithm>
#include <cstring>

#include "platform/fake/fake_state.h"

namespace {

// The DC behind a handle, live or not.
FakeDcState* AnyDcOf(HDC dc) {
  auto it = Fake().dcs.find(reinterpret_cast<uintptr_t>(dc));
  return it == Fake().dcs.end() ? nullptr : &it->second;
}

// A new DC record.
HDC NewDc(FakeDcKind kind, HWND window) {
  const uintptr_t handle = FakeNewHandle();
  FakeDcState dc;
  dc.name = FakeFmt("dc%zu", Fake().dcs.size() + 1);
  dc.kind = kind;
  dc.window = window;
  if (kind == FakeDcKind::kMemory) {
    // NOTE: a new memory DC holds a 1x1 stock bitmap, as on Windows.
    dc.selected = Fake().stockBitmap;
  }
  Fake().dcs[handle] = dc;
  return reinterpret_cast<HDC>(handle);
}

}  // namespace

// The live DC behind a handle, or null.
FakeDcState* FakeDcOf(HDC dc) {
  FakeDcState* d = AnyDcOf(dc);
  return d != nullptr && d->alive ? d : nullptr;
}

// The live bitmap behind a handle, or null.
FakeBitmapState* FakeBitmapOf(HGDIOBJ object) {
  auto it = Fake().bitmaps.find(reinterpret_cast<uintptr_t>(object));
  return it == Fake().bitmaps.end() || !it->second.alive ? nullptr : &it->second;
}

// Creates the stock bitmap; called by the reset.
void FakeResetGdi() {
  FakeBitmapState stock;
  stock.name = "stockbmp";
  stock.width = 1;
  stock.height = 1;
  stock.stock = true;
  stock.pixels.assign(1, 0);
  const uintptr_t handle = FakeNewHandle();
  Fake().bitmaps[handle] = stock;
  Fake().stockBitmap = reinterpret_cast<HGDIOBJ>(handle);
}

// The log name of a DC.
std::string FakeDcLabel(HDC dc) {
  if (dc == nullptr) return "null";
  if (const FakeDcState* d = AnyDcOf(dc)) return d->name;
  return FakeHex(reinterpret_cast<uintptr_t>(dc));
}

// The log name of a GDI object.
std::string FakeObjectLabel(HGDIOBJ object) {
  if (object == nullptr) return "null";
  auto it = Fake().bitmaps.find(reinterpret_cast<uintptr_t>(object));
  if (it != Fake().bitmaps.end()) return it->second.name;
  if (std::string font = FakeFontLabel(object); !font.empty()) return font;
  return FakeHex(reinterpret_cast<uintptr_t>(object));
}

// The desktop window, which exists from the start.
HWND WINAPI GetDesktopWindow(void) {
  FakeLog("GetDesktopWindow()->desktop");
  return Fake().desktop;
}

// A DC for the screen (null window or the desktop) or a window; each call gives a new one.
HDC WINAPI GetDC(HWND window) {
  const std::string line = "GetDC(" + FakeWindowLabel(window) + ")";
  HDC dc = nullptr;
  if (!FakeConsumeFailure("GetDC") && (window == nullptr || FakeWindowOf(window) != nullptr))
    dc = NewDc(
        window == nullptr || window == Fake().desktop ? FakeDcKind::kScreen : FakeDcKind::kWindow,
        window);
  FakeLog(line + "->" + FakeDcLabel(dc));
  return dc;
}

// Releases a DC from GetDC; 1 on success.
int WINAPI ReleaseDC(HWND window, HDC dc) {
  FakeLog("ReleaseDC(" + FakeWindowLabel(window) + "," + FakeDcLabel(dc) + ")");
  FakeDcState* d = FakeDcOf(dc);
  if (d == nullptr || d->kind == FakeDcKind::kMemory) {
    FakeError("ReleaseDC: " + FakeDcLabel(dc) + " is not a DC from GetDC");
    return 0;
  }
  if (d->window != window) {
    FakeError("ReleaseDC: " + FakeDcLabel(dc) + " belongs to another window");
    return 0;
  }
  d->alive = false;
  return 1;
}

// A memory DC with the stock 1x1 bitmap selected.
HDC WINAPI CreateCompatibleDC(HDC dc) {
  const std::string line = "CreateCompatibleDC(" + FakeDcLabel(dc) + ")";
  HDC memory = nullptr;
  if (!FakeConsumeFailure("CreateCompatibleDC") && (dc == nullptr || FakeDcOf(dc) != nullptr))
    memory = NewDc(FakeDcKind::kMemory, nullptr);
  FakeLog(line + "->" + FakeDcLabel(memory));
  return memory;
}

// Deletes a memory DC; DCs from GetDC must be released instead.
BOOL WINAPI DeleteDC(HDC dc) {
  FakeLog("DeleteDC(" + FakeDcLabel(dc) + ")");
  FakeDcState* d = FakeDcOf(dc);
  if (d == nullptr) {
    FakeError("DeleteDC: " + FakeDcLabel(dc) + " is not a live DC");
    return FALSE;
  }
  if (d->kind != FakeDcKind::kMemory) {
    FakeError("DeleteDC: " + FakeDcLabel(dc) + " came from GetDC and must be released");
    return FALSE;
  }
  if (FakeBitmapState* b = FakeBitmapOf(d->selected)) b->selectedInto = nullptr;
  d->selected = nullptr;
  d->alive = false;
  return TRUE;
}

// A colour bitmap. NOTE: on Windows a memory DC that still holds its stock bitmap makes a
// monochrome one (the classic surprise), so asking that DC is recorded as misuse.
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int cx, int cy) {
  const std::string line =
      FakeFmt("CreateCompatibleBitmap(%s,%d,%d)", FakeDcLabel(dc).c_str(), cx, cy);
  const FakeDcState* d = FakeDcOf(dc);
  if (FakeConsumeFailure("CreateCompatibleBitmap") || d == nullptr || cx < 0 || cy < 0) {
    FakeLog(line + "->null");
    return nullptr;
  }
  FakeBitmapState bitmap;
  int count = 0;
  for (const auto& [h, b] : Fake().bitmaps) count += b.stock ? 0 : 1;
  bitmap.name = FakeFmt("bmp%d", count + 1);
  bitmap.width = cx;
  bitmap.height = cy;
  if (d->kind == FakeDcKind::kMemory && d->selected == Fake().stockBitmap)
    FakeError("CreateCompatibleBitmap: " + d->name +
              " holds its stock bitmap: monochrome on Windows");
  bitmap.pixels.assign(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy), 0);
  const uintptr_t handle = FakeNewHandle();
  FakeLog(line + "->" + bitmap.name);
  Fake().bitmaps[handle] = std::move(bitmap);
  return reinterpret_cast<HBITMAP>(handle);
}

// Selects a bitmap into a memory DC; returns the previous one, or null on failure.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
  const std::string line = "SelectObject(" + FakeDcLabel(dc) + "," + FakeObjectLabel(object) + ")";
  FakeDcState* d = FakeDcOf(dc);
  FakeBitmapState* b = FakeBitmapOf(object);
  HGDIOBJ previous = nullptr;
  // NOTE: a bitmap can be selected into one memory DC at a time; the stock one into any.
  if (d != nullptr && b != nullptr && d->kind == FakeDcKind::kMemory &&
      (b->stock || b->selectedInto == nullptr || b->selectedInto == dc)) {
    previous = d->selected;
    if (FakeBitmapState* old = FakeBitmapOf(previous)) old->selectedInto = nullptr;
    d->selected = object;
    if (!b->stock) b->selectedInto = dc;
  } else {
    FakeError(line + ": cannot select");
  }
  FakeLog(line + "->" + FakeObjectLabel(previous));
  return previous;
}

// Deletes a bitmap that is not selected into a DC.
BOOL WINAPI DeleteObject(HGDIOBJ object) {
  FakeLog("DeleteObject(" + FakeObjectLabel(object) + ")");
  if (FakeDeleteFont(object)) return TRUE;
  FakeBitmapState* b = FakeBitmapOf(object);
  if (b == nullptr) {
    FakeError("DeleteObject: " + FakeObjectLabel(object) + " is not a live object");
    return FALSE;
  }
  if (b->stock) return TRUE;
  if (b->selectedInto != nullptr) {
    FakeError("DeleteObject: " + b->name + " is still selected into " +
              FakeDcLabel(b->selectedInto));
    return FALSE;
  }
  b->alive = false;
  return TRUE;
}

int FakeLiveDcs() {
  int n = 0;
  for (const auto& [h, d] : Fake().dcs) n += d.alive ? 1 : 0;
  return n;
}

// Bitmaps not yet deleted, the stock one not counted.
int FakeLiveBitmaps() {
  int n = 0;
  for (const auto& [h, b] : Fake().bitmaps) n += b.alive && !b.stock ? 1 : 0;
  return n;
}

const std::vector<BITMAPINFOHEADER>& FakeDibHeaders() { return Fake().dibHeaders; }

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  FakeLog(FakeFmt("SetRect(%d,%d,%d,%d)", left, top, right, bottom));
  if (rect == nullptr) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}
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
  // Between and beyond the monitors there is nothing to copy, as on Windows.
  if (!FakeOnAMonitor(x, y)) return 0;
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
      b->pixels[static_cast<std::size_t>(ty) * b->width + tx] = SourcePixel(*s, x1 + col, y1 + row);
    }
  }
  // Reading the screen takes time, in proportion to the rows read, during which the user's input
  // goes on (scripted actions due meanwhile run now); the pixels are those of the moment the read
  // began.
  if (s->kind == FakeDcKind::kScreen && Fake().screenReadTime > 0 && cy > 0) {
    const uint64_t height = static_cast<uint64_t>(std::max(Fake().screenHeight, 1));
    FakeAdvance((Fake().screenReadTime * static_cast<uint64_t>(cy) + height - 1) / height);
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
