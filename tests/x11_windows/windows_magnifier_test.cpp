// The magnifier control on a real X server: a known pattern on the screen comes out scaled by the
// transform, smoothly, filling the control, with the pointer drawn magnified when asked.
// clang-format off
// NOTE: GoogleTest before Xlib, whose None macro breaks GoogleTest's headers.
#include <gtest/gtest.h>
// clang-format on
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/gtk/gtk_screen.h"
#include "platform/x11/x11_system.h"
#include "tests/x11/x11_test_support.h"
#include "tests/x11_windows/windows_test_support.h"

namespace {

constexpr uint32_t kBackdrop = 0x808080;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;
// The pattern: four 40 x 40 squares meeting at (1240, 640), far from our window.
constexpr int kPatternX = 1240;
constexpr int kPatternY = 640;
constexpr int kSquare = 40;
constexpr int kLensWidth = 480;
constexpr int kLensHeight = 270;

struct ScaleCase {
  const char* name;
  float scaleX;
  float scaleY;
};

// A frame with a magnifier child in its top-left corner, shown and drawn once.
class MagnifierTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    display_ = X11Display();
    PaintRootSolid(display_, kBackdrop);
    frame_ = MakeFrame(0, 0, 800, 400);
    ASSERT_NE(frame_, nullptr);
  }

  // Creates the lens with `style`, points it at `source` with the given scales and waits until
  // the control's screen pixel `probe` (control coordinates) turns `expected`.
  HWND MakeLens(DWORD style) {
    HWND lens = CreateWindowExA(0, WC_MAGNIFIER, "lens", WS_CHILD | WS_VISIBLE | style, 0, 0,
                                kLensWidth, kLensHeight, frame_, nullptr, nullptr, nullptr);
    ShowWindow(frame_, SW_SHOWNORMAL);
    UpdateWindow(frame_);
    return lens;
  }

  // Hands the source and transform to the lens and repaints it until `ready` holds.
  bool Aim(HWND lens, RECT source, float scaleX, float scaleY, const std::function<bool()>& ready) {
    MAGTRANSFORM transform{};
    transform.v[0][0] = scaleX;
    transform.v[1][1] = scaleY;
    transform.v[2][2] = 1.0F;
    if (!MagSetWindowTransform(lens, &transform) || !MagSetWindowSource(lens, source)) return false;
    return PumpUntil([&] {
      InvalidateRect(lens, nullptr, TRUE);
      return ready();
    });
  }

  // The source rectangle that fills the lens at the given scale, centred on (x, y).
  static RECT SourceAround(int x, int y, float scaleX, float scaleY) {
    const int width = static_cast<int>(kLensWidth / scaleX);
    const int height = static_cast<int>(kLensHeight / scaleY);
    return RECT{x - width / 2, y - height / 2, x - width / 2 + width, y - height / 2 + height};
  }

  // Where the lens's client origin is on the screen.
  POINT LensOrigin(HWND lens) {
    POINT origin{0, 0};
    ClientToScreen(lens, &origin);
    return origin;
  }

  Display* display_ = nullptr;
  HWND frame_ = nullptr;
};

class MagnifierScaleTest : public MagnifierTest, public ::testing::WithParamInterface<ScaleCase> {};

// Each colour square's centre lands where the transform puts it; the control is filled; the
// red/green edge is blended, as smooth scaling does and nearest-neighbour would not.
TEST_P(MagnifierScaleTest, ShowsThePatternScaledSmoothlyAndFillsTheControl) {
  const ScaleCase scale = GetParam();
  MapSolidWindow(display_, {kPatternX - kSquare, kPatternY - kSquare, kSquare, kSquare, kRed});
  MapSolidWindow(display_, {kPatternX, kPatternY - kSquare, kSquare, kSquare, kGreen});
  MapSolidWindow(display_, {kPatternX - kSquare, kPatternY, kSquare, kSquare, kBlue});
  MapSolidWindow(display_, {kPatternX, kPatternY, kSquare, kSquare, kWhite});
  XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, 10, 1000);
  XSync(display_, False);

  HWND lens = MakeLens(0);
  ASSERT_NE(lens, nullptr);
  const RECT source = SourceAround(kPatternX, kPatternY, scale.scaleX, scale.scaleY);
  const POINT origin = LensOrigin(lens);
  // Screen point of the source point (x, y) inside the lens.
  auto shown = [&](int x, int y) {
    return POINT{origin.x + static_cast<int>((x - source.left + 0.5) * scale.scaleX),
                 origin.y + static_cast<int>((y - source.top + 0.5) * scale.scaleY)};
  };
  const POINT redCentre = shown(kPatternX - kSquare / 2, kPatternY - kSquare / 2);
  ASSERT_TRUE(Aim(lens, source, scale.scaleX, scale.scaleY,
                  [&] { return ScreenRgb(redCentre.x, redCentre.y) == kRed; }));

  struct Probe {
    int x;
    int y;
    uint32_t rgb;
  };
  const Probe probes[] = {
      {kPatternX - kSquare / 2, kPatternY - kSquare / 2, kRed},
      {kPatternX + kSquare / 2, kPatternY - kSquare / 2, kGreen},
      {kPatternX - kSquare / 2, kPatternY + kSquare / 2, kBlue},
      {kPatternX + kSquare / 2, kPatternY + kSquare / 2, kWhite},
      {kPatternX - kSquare - 6, kPatternY - kSquare / 2, kBackdrop},
  };
  for (const Probe& probe : probes) {
    const POINT at = shown(probe.x, probe.y);
    EXPECT_EQ(ScreenRgb(at.x, at.y), probe.rgb) << "source (" << probe.x << ", " << probe.y << ")";
  }
  // The whole control shows the screen: its corners are backdrop, not the black behind the view.
  EXPECT_EQ(ScreenRgb(origin.x, origin.y), kBackdrop);
  EXPECT_EQ(ScreenRgb(origin.x + kLensWidth - 1, origin.y + kLensHeight - 1), kBackdrop);

  // Across the red/green edge: a pixel that is neither colour exists only with smooth scaling.
  const POINT edge = shown(kPatternX, kPatternY - kSquare / 2);
  const std::vector<uint32_t> row = ScreenBlock(edge.x - 4, edge.y, 8, 1);
  const bool blended = std::any_of(row.begin(), row.end(), [](uint32_t rgb) {
    return rgb != kRed && rgb != kGreen && ((rgb >> 16) & 0xFF) > 0 && ((rgb >> 8) & 0xFF) > 0;
  });
  EXPECT_TRUE(blended) << "no blended pixel across the edge";
}

INSTANTIATE_TEST_SUITE_P(Scales, MagnifierScaleTest,
                         ::testing::Values(ScaleCase{"Double", 2.0F, 2.0F},
                                           ScaleCase{"Triple", 3.0F, 3.0F},
                                           ScaleCase{"WiderThanTall", 4.0F, 2.0F}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) {
                           return std::string(info.param.name);
                         });

// The bounding box of the pointer image's visible pixels, from XFixes.
struct Box {
  int width;
  int height;
};
Box CursorBox(Display* display) {
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return {0, 0};
  int left = image->width, top = image->height, right = -1, bottom = -1;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      if ((image->pixels[y * image->width + x] >> 24) == 0) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  XFree(image);
  return right < 0 ? Box{0, 0} : Box{right - left + 1, bottom - top + 1};
}

struct CursorCase {
  const char* name;
  float scale;
};

class MagnifierCursorTest : public MagnifierTest,
                            public ::testing::WithParamInterface<CursorCase> {};

// Over a plain backdrop the only thing that can differ from it is the pointer: with the style it
// is there, magnified like the screen, around the pointer's magnified place. (No pointer without
// the style: the contract suite.)
TEST_P(MagnifierCursorTest, DrawsThePointerMagnifiedWithTheStyle) {
  const CursorCase c = GetParam();
  const int pointerX = 1500;
  const int pointerY = 800;
  XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, pointerX, pointerY);
  XSync(display_, False);
  int major = 4, minor = 0, eventBase = 0, errorBase = 0;
  ASSERT_TRUE(XFixesQueryExtension(display_, &eventBase, &errorBase));
  XFixesQueryVersion(display_, &major, &minor);
  const Box cursor = CursorBox(display_);
  ASSERT_GT(cursor.width, 0);

  HWND lens = MakeLens(MS_SHOWMAGNIFIEDCURSOR);
  ASSERT_NE(lens, nullptr);
  const RECT source = SourceAround(pointerX, pointerY, c.scale, c.scale);
  const POINT origin = LensOrigin(lens);
  ASSERT_TRUE(Aim(lens, source, c.scale, c.scale,
                  [&] { return ScreenRgb(origin.x + 2, origin.y + 2) == kBackdrop; }));
  PumpFor(100);  // one more frame, so the pointer (drawn last) is surely in it

  const std::vector<uint32_t> view = ScreenBlock(origin.x, origin.y, kLensWidth, kLensHeight);
  ASSERT_EQ(view.size(), static_cast<std::size_t>(kLensWidth) * kLensHeight);
  int left = kLensWidth, top = kLensHeight, right = -1, bottom = -1;
  for (int y = 0; y < kLensHeight; ++y) {
    for (int x = 0; x < kLensWidth; ++x) {
      if (view[static_cast<std::size_t>(y) * kLensWidth + x] == kBackdrop) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0) << "no pointer in the view";
  // Smooth scaling may add a pixel of blend on each side.
  EXPECT_NEAR(right - left + 1, cursor.width * c.scale, 2 + c.scale);
  EXPECT_NEAR(bottom - top + 1, cursor.height * c.scale, 2 + c.scale);
  // It sits around the pointer's magnified place (the hot spot lies within the image).
  const int pointerInLensX = static_cast<int>(static_cast<float>(pointerX - source.left) * c.scale);
  const int pointerInLensY = static_cast<int>(static_cast<float>(pointerY - source.top) * c.scale);
  EXPECT_LE(left, pointerInLensX + 1);
  EXPECT_GE(right, pointerInLensX - 1);
  EXPECT_LE(top, pointerInLensY + 1);
  EXPECT_GE(bottom, pointerInLensY - 1);
}

INSTANTIATE_TEST_SUITE_P(Scales, MagnifierCursorTest,
                         ::testing::Values(CursorCase{"Double", 2.0F}, CursorCase{"Triple", 3.0F}),
                         [](const ::testing::TestParamInfo<CursorCase>& info) {
                           return std::string(info.param.name);
                         });

// A source reaching past the screen's edge shows black there and the screen beside it.
TEST_F(MagnifierTest, SourceBeyondTheScreenIsBlackThere) {
  XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, 1900, 1060);
  XSync(display_, False);
  HWND lens = MakeLens(0);
  ASSERT_NE(lens, nullptr);
  const POINT origin = LensOrigin(lens);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  // Half of the 240 x 135 source lies right of the screen.
  const RECT source{screenWidth - 120, 700, screenWidth + 120, 835};
  ASSERT_TRUE(Aim(lens, source, 2.0F, 2.0F,
                  [&] { return ScreenRgb(origin.x + 10, origin.y + 10) == kBackdrop; }));
  EXPECT_EQ(ScreenRgb(origin.x + 200, origin.y + 100), kBackdrop);
  EXPECT_EQ(ScreenRgb(origin.x + 280, origin.y + 100), 0x000000u);
  EXPECT_EQ(ScreenRgb(origin.x + kLensWidth - 1, origin.y + kLensHeight - 1), 0x000000u);
}

// The Magnification calls refuse what is not a magnifier, and the class needs MagInitialize.
TEST_F(MagnifierTest, CallsRefuseOtherWindowsAndTheClassNeedsInitialization) {
  MAGTRANSFORM transform{};
  transform.v[0][0] = transform.v[1][1] = transform.v[2][2] = 1.0F;
  EXPECT_FALSE(MagSetWindowTransform(frame_, &transform));
  EXPECT_FALSE(MagSetWindowSource(frame_, RECT{0, 0, 10, 10}));
  HWND lens = MakeLens(0);
  ASSERT_NE(lens, nullptr);
  EXPECT_FALSE(MagSetWindowTransform(lens, nullptr));
  MAGTRANSFORM zero{};
  EXPECT_FALSE(MagSetWindowTransform(lens, &zero));
  EXPECT_TRUE(MagSetWindowTransform(lens, &transform));
  MagUninitialize();
  EXPECT_EQ(CreateWindowExA(0, WC_MAGNIFIER, "", WS_CHILD, 0, 0, 10, 10, frame_, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_TRUE(MagInitialize());
}

}  // namespace
