// Device contexts and bitmaps in the fake platform.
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
    // NOTE: a new memory DC holds a 1x1 monochrome stock bitmap, as on Windows.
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
  stock.monochrome = true;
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

// A bitmap in the DC's format: colour for screen and window DCs, monochrome for a memory DC
// that still holds its stock bitmap (the classic Windows surprise).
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
  bitmap.monochrome = d->kind == FakeDcKind::kMemory && d->selected == Fake().stockBitmap;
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

// DCs not yet released or deleted.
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

// Every header handed to GetDIBits.
const std::vector<BITMAPINFOHEADER>& FakeDibHeaders() { return Fake().dibHeaders; }
