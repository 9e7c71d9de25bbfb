// The fixture of the end-to-end cases and the pixel helpers they share.
#include "tests/e2e/program_fixture.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "tests/support/image_file.h"
#include "tests/support/monitor_layout.h"
#include "tests/support/work_folder.h"
#include "tools/xdrive.h"

namespace fs = std::filesystem;

// Supports the end-to-end tests with pixel reading and with the program's life cycle. Grabs from
// the X screen and image files from disk both come down to 0xRRGGBB values, which the comparisons
// and the steadiness check use. The fixture sets up the program under test, a temporary folder and
// a write watcher, then starts the program in that folder, so a test can wait for files, box text
// or a still lens. Teardown ends the program before its folder is deleted.
ScreenGrab::ScreenGrab(Display* display, const ScreenBox& box)
    : image_(XGetImage(display, DefaultRootWindow(display), box.left, box.top,
                       static_cast<unsigned>(box.Width()), static_cast<unsigned>(box.Height()),
                       AllPlanes, ZPixmap)) {}

ScreenGrab::~ScreenGrab() {
  if (image_ != nullptr) XDestroyImage(image_);
}

// Reads through `image_` unchecked, so callers must test Valid() first: XGetImage returns null on
// failure. The mask drops whatever lies above the 24 colour bits, so equal colours compare equal.
uint32_t ScreenGrab::Pixel(int x, int y) const {
  return static_cast<uint32_t>(XGetPixel(image_, x, y)) & 0xFFFFFFu;
}

Rgb ScreenGrab::At(int x, int y) const {
  const uint32_t p = Pixel(x, y);
  return Rgb{static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
             static_cast<int>(p & 0xff)};
}

Rgb ImageFile::At(int x, int y) const {
  // Rows lie one after another: with a width of 10, (3, 2) is index 23. Nothing checks the range.
  const uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
  return Rgb{static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
             static_cast<int>(p & 0xff)};
}

ImageFile ReadImageFile(const fs::path& path) {
  auto [pixels, width] = ImageFilePixels(path);
  ImageFile image;
  // Also keeps the division below from dividing by zero.
  if (width <= 0) return image;
  image.height = static_cast<int>(pixels.size() / static_cast<std::size_t>(width));
  image.width = width;
  image.pixels = std::move(pixels);
  return image;
}

CutOutCheck CompareCutOut(const ImageFile& cutOut, const ImageFile& photograph, int left, int top) {
  CutOutCheck check{0, 0};
  for (int y = 0; y < cutOut.height; ++y) {
    for (int x = 0; x < cutOut.width; ++x) {
      const Rgb a = cutOut.At(x, y);
      // The whole cut-out, shifted by (left, top), must lie inside the photograph, since At() does
      // not check bounds.
      const Rgb b = photograph.At(left + x, top + y);
      if (a.r != b.r || a.g != b.g || a.b != b.b) ++check.differing;
      check.dark += Dark(a) ? 1 : 0;
    }
  }
  return check;
}

// Screen coordinates put the primary at (0, 0); the root window starts at the leftmost and
// topmost monitor.
std::vector<ScreenBox> RootMonitors() {
  const ScreenPoint corner = PrimaryCornerOnRoot();
  std::vector<ScreenBox> monitors;
  for (const RigMonitor& m : RigMonitors()) {
    // With a 1920-wide second monitor at x = -1920, corner.x is 1920: the primary starts at root x
    // 1920 and the second at 0.
    monitors.push_back(ScreenBox{m.x + corner.x, m.y + corner.y, m.x + m.width + corner.x,
                                 m.y + m.height + corner.y});
  }
  return monitors;
}

ScreenPoint PrimaryCornerOnRoot() {
  ScreenPoint corner{0, 0};
  for (const RigMonitor& m : RigMonitors()) {
    // Only monitors left of or above the primary move the corner; starting from 0 keeps it at (0,
    // 0) otherwise.
    corner = ScreenPoint{std::max(corner.x, -m.x), std::max(corner.y, -m.y)};
  }
  return corner;
}

void ProgramTest::SetUp() {
  program_ = MakeProgramUnderTest();
  ASSERT_NE(program_->XDisplay(), nullptr) << "these tests run under scripts/with-xvfb";
  work_ = MakeTempFolder("scrivlume-e2e-");
  // Watching begins before any program starts, so its first write is counted too.
  writes_ = std::make_unique<FileWrites>(work_);
  ASSERT_TRUE(writes_->Watching());
}

void ProgramTest::TearDown() {
  if (program_->Process() > 0) {
    program_->RequestClose();
    // A program that ignores the close request for five seconds is stopped, so that none outlives
    // its test.
    if (!WaitExit(program_->Process(), 5000)) Stop(program_->Process());
    program_->Ended();
  }
  // The page and the display go with the program under test; no key or button stays down.
  program_.reset();
  writes_.reset();
  std::error_code ignored;
  fs::remove_all(work_, ignored);
}

void ProgramTest::StartProgram(bool withTessdata) {
  if (withTessdata) {
    ASSERT_TRUE(program_->LinkRecognitionData(work_));
  }
  ASSERT_TRUE(program_->Start(work_, work_ / "stderr.txt")) << Stderr();
}

std::string ProgramTest::Stderr() const { return program_->ReadStream(work_ / "stderr.txt"); }

bool ProgramTest::WaitForCaptures(int count, int timeoutMs) {
  return writes_->WaitFor("out.png", count, timeoutMs);
}

std::string ProgramTest::WaitForText(const std::string& previous, int timeoutMs) {
  std::string text = previous;
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&start] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
  };
  do {
    // An unreadable box counts as unchanged, so the loop tries again until the time is up.
    text = program_->BoxText().value_or(previous);
  } while ((text.empty() || text == previous) && elapsed() < timeoutMs);
  return text;
}

void ProgramTest::WaitForSteadyLens() {
  const std::optional<ScreenBox> lens = program_->Lens();
  if (!lens) return;
  std::vector<uint32_t> previous;
  // Gives up silently after 100 differing grabs, at least ten seconds; the first grab has nothing
  // to match.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const ScreenGrab grab(display(), *lens);
    if (!grab.Valid()) return;
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(lens->Width()) * lens->Height());
    for (int y = 0; y < lens->Height(); ++y) {
      for (int x = 0; x < lens->Width(); ++x) pixels.push_back(grab.Pixel(x, y));
    }
    if (pixels == previous) return;
    previous = std::move(pixels);
    SleepMs(100);
  }
}

ScreenPoint ProgramTest::OnTextPage(int pageX, int pageY) const {
  const ScreenPoint offset = program_->ReadingPoint();
  return ScreenPoint{pageX + offset.x, pageY + offset.y};
}

void ProgramTest::ChordAt(ScreenPoint where) {
  program_->PointAt(where.x, where.y);
  // The lens follows the pointer, so pressing earlier could capture a view still changing.
  WaitForSteadyLens();
  program_->PressChord();
}

std::optional<int> ProgramTest::CloseAndWait(int timeoutMs) {
  program_->RequestClose();
  const std::optional<int> status = WaitExit(program_->Process(), timeoutMs);
  // After a timeout the program is not marked as ended, which leaves it to TearDown.
  if (status) program_->Ended();
  return status;
}

ScreenBox ProgramTest::LensBox() {
  const std::optional<ScreenBox> lens = program_->Lens();
  // ASSERT_TRUE needs a void function, so a failure is recorded here and the test goes on with an
  // empty box.
  EXPECT_TRUE(lens.has_value()) << "the lens's place could not be read";
  return lens.value_or(ScreenBox{0, 0, 0, 0});
}
