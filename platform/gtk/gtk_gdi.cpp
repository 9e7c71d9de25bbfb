// The minimal GDI the screen capture uses: the screen and memory device contexts, bitmaps as
// pixel blocks, BitBlt from the screen as a grab, GetDIBits as a bottom-up copy.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gtk/display_system.h"

namespace {

constexpr std::size_t kBytesPerPixel = 4;

// The bitmap every new memory DC starts with, as on Windows: 1 x 1, shared, never freed.
HGDIOBJ DefaultBitmap() {
  HGDIOBJ bitmap = &X11ScreenState().defaultBitmap;
  if (!bitmap->stock) {
    bitmap->stock = true;
    bitmap->width = 1;
    bitmap->height = 1;
  }
  return bitmap;
}

// The bytes of a width x height bitmap.
std::size_t BitmapBytes(int width, int height) {
  return static_cast<std::size_t>(width) * height * kBytesPerPixel;
}

// The bitmap's pixels, made black on first need, unless `whollyWritten` (the caller writes every
// pixel before anything reads one) and the kept block is already the bitmap's size.
// NOTE: a capture's bitmap is 8 MiB on a 1920 x 1080 screen. Taken anew from the heap, its pages
// were faulted in again whenever the heap had given the last one to something else (the first
// capture's grab took several times as long as later ones: docs/PERFORMANCE.md, "What start-up
// pays for, and why"), so the last freed bitmap's block is kept for the next one. Blackening it
// first is a pass over all of it that a whole-screen BitBlt writes over at once (a tenth of the
// cost of each photograph kept while left Ctrl is held).
uint8_t* Pixels(HGDIOBJ bitmap, bool whollyWritten) {
  if (bitmap->pixels.empty()) {
    std::vector<uint8_t>& spare = X11ScreenState().spareBitmapPixels;
    const std::size_t bytes = BitmapBytes(bitmap->width, bitmap->height);
    if (spare.capacity() >= bytes) bitmap->pixels.swap(spare);
    if (!whollyWritten || bitmap->pixels.size() != bytes) bitmap->pixels.assign(bytes, 0);
  }
  return bitmap->pixels.data();
}

}  // namespace

// A fixed handle the windowing layer never dereferences: DCs for it show the whole screen.
HWND WINAPI GetDesktopWindow(void) {
  return reinterpret_cast<HWND>(&X11ScreenState().desktopSentinel);
}

// A screen DC. NOTE: the program only asks for the screen or the desktop window; a DC limited
// to another window's area is not needed, so every window gets the screen.
HDC WINAPI GetDC(HWND /*window*/) {
  if (!DisplaySystemOpen()) return nullptr;
  HDC dc = new HDC__;
  dc->screen = true;
  return dc;
}

// Frees a DC from GetDC; 1 when released, 0 for anything else.
int WINAPI ReleaseDC(HWND /*window*/, HDC dc) {
  if (!dc || !dc->screen) return 0;
  delete dc;
  return 1;
}

// A memory DC with the default 1 x 1 bitmap selected.
HDC WINAPI CreateCompatibleDC(HDC /*dc*/) {
  HDC memory = new HDC__;
  memory->selected = DefaultBitmap();
  return memory;
}

// Frees a memory DC; the bitmap still selected into it is left to its owner, as on Windows.
BOOL WINAPI DeleteDC(HDC dc) {
  if (!dc || dc->screen) return FALSE;
  if (dc->selected && !dc->selected->stock) dc->selected->selectedInto = nullptr;
  delete dc;
  return TRUE;
}

// A width x height 32-bit bitmap, black (its memory comes with the first blit); null for an empty
// size.
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int cx, int cy) {
  if (!dc || cx <= 0 || cy <= 0) return nullptr;
  HGDIOBJ bitmap = new HGDIOBJ__;
  bitmap->width = cx;
  bitmap->height = cy;
  return bitmap;
}

// Selects a bitmap into a memory DC and returns the one it replaces; null on failure or when
// the bitmap is already selected into another DC (Windows refuses that too).
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
  if (!dc || dc->screen || !object) return nullptr;
  if (!object->stock && object->selectedInto && object->selectedInto != dc) return nullptr;
  HGDIOBJ previous = dc->selected;
  if (previous && !previous->stock) previous->selectedInto = nullptr;
  if (!object->stock) object->selectedInto = dc;
  dc->selected = object;
  return previous;
}

// Frees a bitmap. Like Windows, refuses one still selected into a DC; the stock bitmap stays.
BOOL WINAPI DeleteObject(HGDIOBJ object) {
  if (!object) return FALSE;
  if (object->stock) return TRUE;
  if (object->font) {
    delete object;
    return TRUE;
  }
  if (object->selectedInto) return FALSE;
  std::vector<uint8_t>& spare = X11ScreenState().spareBitmapPixels;
  if (object->pixels.capacity() > spare.capacity()) spare.swap(object->pixels);
  delete object;
  return TRUE;
}

// A font object that only holds its description; the text box reads it on WM_SETFONT.
HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font) {
  if (font == nullptr) return nullptr;
  auto* object = new HGDIOBJ__{};
  object->font = true;
  object->description = *font;
  return object;
}

void X11PrepareBitmapMemory(int width, int height) {
  if (width <= 0 || height <= 0) return;
  X11ScreenState().spareBitmapPixels.assign(BitmapBytes(width, height), 0);
}

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

// Copies a screen area into the bitmap selected into a memory DC (SRCCOPY, with or without
// CAPTUREBLT; our grab always includes every window). Other combinations fail.
BOOL WINAPI BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
  if ((rop & ~CAPTUREBLT) != SRCCOPY) return FALSE;
  if (!dest || dest->screen || !dest->selected || !src || !src->screen) return FALSE;
  HGDIOBJ bitmap = dest->selected;
  // Clip the destination to the bitmap and move the source corner along with it.
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  // The far edges stay in 64 bits until checked: with a negative size x + cx can fall below the
  // range of int, and wrapping around would turn an empty area into a non-empty one.
  const long long rightEdge =
      std::min(static_cast<long long>(x) + cx, static_cast<long long>(bitmap->width));
  const long long bottomEdge =
      std::min(static_cast<long long>(y) + cy, static_cast<long long>(bitmap->height));
  if (rightEdge <= left || bottomEdge <= top) return TRUE;
  // Now within (left, width] and (top, height].
  const int right = static_cast<int>(rightEdge);
  const int bottom = static_cast<int>(bottomEdge);
  X11Image image;
  if (!GrabScreen(X11GrabSlot::kCapture, x1 + (left - x), y1 + (top - y), right - left,
                  bottom - top, &image)) {
    return FALSE;
  }
  const std::size_t bitmapStride = static_cast<std::size_t>(bitmap->width) * kBytesPerPixel;
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * kBytesPerPixel;
  const bool whole = left == 0 && top == 0 && right == bitmap->width && bottom == bitmap->height &&
                     image.width == right && image.height == bottom;
  uint8_t* to = Pixels(bitmap, whole) + top * bitmapStride + left * kBytesPerPixel;
  for (int row = 0; row < image.height; ++row, to += bitmapStride) {
    std::memcpy(to, image.pixels + static_cast<std::size_t>(row) * image.stride, rowBytes);
  }
  return TRUE;
}

// Copies scan lines [start, start + lines) of a bitmap into `bits` as a 32-bit BI_RGB DIB
// (bottom-up for a positive height, top-down for a negative one), rows width x 4 bytes apart.
// Returns the number of lines copied; 0 for formats the program never asks for.
int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
                     UINT usage) {
  if (!dc || !bitmap || !bits || !info || usage != DIB_RGB_COLORS) return 0;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  const bool bottomUp = header.biHeight > 0;
  const long long height = bottomUp ? header.biHeight : -static_cast<long long>(header.biHeight);
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biBitCount != 32 ||
      header.biCompression != BI_RGB || header.biWidth != bitmap->width ||
      height != bitmap->height) {
    return 0;
  }
  if (start >= static_cast<UINT>(bitmap->height)) return 0;
  const int count = static_cast<int>(std::min<long long>(lines, bitmap->height - start));
  const std::size_t stride = static_cast<std::size_t>(bitmap->width) * kBytesPerPixel;
  uint8_t* out = static_cast<uint8_t*>(bits);
  if (bitmap->pixels.empty()) {
    std::memset(out, 0, count * stride);  // never drawn on: black
    return count;
  }
  for (int line = 0; line < count; ++line) {
    // Scan line 0 of a bottom-up DIB is the bitmap's last (bottom) row.
    const int scanLine = static_cast<int>(start) + line;
    const int row = bottomUp ? bitmap->height - 1 - scanLine : scanLine;
    std::memcpy(out + line * stride, bitmap->pixels.data() + row * stride, stride);
  }
  return count;
}
