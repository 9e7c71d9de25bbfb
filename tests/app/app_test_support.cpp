// Shared set-up for the program's tests on the fake platform.
#include "tests/app/app_test_support.h"

#include <cairo.h>

#include <cstddef>

#include "app/app_state.h"
#include "platform/fake/fake_platform.h"

// Puts the program and the fake platform into a known state, runs the program's WinMain there, and
// gives tests ways to look at the result. SetUp creates the folder once, while StartAfresh resets
// only the fake and `App`, so files from an earlier run in the same test stay. The window lookups
// ask the fake on each call and keep no handle. TextImage uses cairo alone.
void AppTest::SetUp() {
  folder_.emplace(false);
  workDirectory_ = folder_->folder;
  StartAfresh();
}

void AppTest::StartAfresh() {
  FakeReset();
  // Every process-global of the program, as a fresh start finds it.
  App = AppState{};
}

void AppTest::TearDown() {
  folder_.reset();
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(FakeErrors().empty()) << FakeErrors().front();
}

bool AppTest::LinkTessdata() { return LinkEnglishData(workDirectory_); }

int AppTest::RunProgram(uint64_t at, const std::function<void()>& script, uint64_t closeAt) {
  // Both events are queued before WinMain, which returns only when the program ends.
  FakeAt(at, script);
  FakeAt(closeAt, [] { FakeUserClose(MainWindow()); });
  return WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
}

HWND MainWindow() { return FakeFindWindow("LoupewiseWindow"); }
HWND LensWindow() { return FakeFindWindow("Magnifier"); }
HWND EditWindow() { return FakeFindWindow("edit"); }

int Captures() { return static_cast<int>(FakeCallsOf("SetWindowTextA").size()); }

std::vector<uint32_t> TextImage(int width, int height, double size,
                                const std::vector<TextLine>& lines) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  for (const TextLine& line : lines) {
    cairo_move_to(cr, line.x, line.y);
    cairo_show_text(cr, line.text);
  }
  cairo_destroy(cr);
  // Cairo requires a flush before the pixels are read directly.
  cairo_surface_flush(surface);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    // The stride counts bytes and may exceed width * 4, so the row is found before the cast.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      // RGB24 leaves the top byte undefined; masking makes pixels comparable.
      pixels[static_cast<std::size_t>(y) * width + x] = row[x] & 0xFFFFFF;
    }
  }
  cairo_surface_destroy(surface);
  return pixels;
}
