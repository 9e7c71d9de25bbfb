// Times the chain from frame buffer to text (snapshot PNG, read-back, crop, BMP, recognition) on
// a 1920 x 1080 screen with text in the lens area. Built natively and for Windows from the same
// source, so scripts/bench-wine-chain can compare the Wine run with the native one in one go.
//
// Usage: chain_timing <text image> <runs>   (in a folder with "tessdata"; writes out.png there)
// Prints the medians of the whole chain and of its two steps in milliseconds, then the text.
#include <leptonica/allheaders.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/screen_types.h"
#include "pipeline/image_memory.h"
#include "pipeline/recognizer.h"
#include "pipeline/snapshot_png.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
// The lens control of a 960 x 540 main window at the screen's centre: 960 x 270.
constexpr ScreenRect kLens = {480, 430, 1440, 700};

// Paints a light desktop with the text image, magnified to fill the lens as the lens would show
// it, into a bottom-up B, G, R, 0 frame. False when the image cannot be read.
bool RenderScreen(const char* textImage, std::vector<unsigned char>& frame) {
  PIX* text = pixRead(textImage);
  if (text == nullptr) return false;
  const int lensWidth = kLens.right - kLens.left, lensHeight = kLens.bottom - kLens.top;
  const float scale =
      std::min(static_cast<float>(lensWidth) / static_cast<float>(pixGetWidth(text)),
               static_cast<float>(lensHeight) / static_cast<float>(pixGetHeight(text)));
  PIX* scaled = pixScale(text, scale, scale);
  PIX* rgb = pixConvertTo32(scaled);
  frame.assign(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
  for (int32_t y = 0; y < kHeight; ++y) {
    unsigned char* row = frame.data() + static_cast<std::size_t>(kHeight - 1 - y) * kWidth * 4;
    for (int32_t x = 0; x < kWidth; ++x) {
      l_int32 red = 236, green = 236, blue = 236;
      const int tx = x - kLens.left, ty = y - kLens.top;
      if (tx >= 0 && ty >= 0 && tx < pixGetWidth(rgb) && ty < pixGetHeight(rgb)) {
        pixGetRGBPixel(rgb, tx, ty, &red, &green, &blue);
      }
      row[x * 4 + 0] = static_cast<unsigned char>(blue);
      row[x * 4 + 1] = static_cast<unsigned char>(green);
      row[x * 4 + 2] = static_cast<unsigned char>(red);
    }
  }
  pixDestroy(&rgb);
  pixDestroy(&scaled);
  pixDestroy(&text);
  return true;
}

// A duration in milliseconds.
double Millis(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// The median of the values (the upper one of the middle two for an even count).
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

// Runs the chain `runs` times after one warm-up run and prints the figures.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <text image> <runs>\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[2]));
  // The image memory the program itself uses, set before the first image exists.
  UseReusedImageMemory();
  std::vector<unsigned char> screen;
  if (!RenderScreen(argv[1], screen)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  Recognizer* recognizer = CreateRecognizer();
  if (recognizer == nullptr) return 1;

  std::vector<unsigned char> frame(kFrameBufferSize);
  std::string text;
  // Per run: the snapshot write, the recognition (read-back, crop, BMP, engine) and both.
  std::vector<double> write, recognize, chain;
  for (int run = 0; run <= runs; ++run) {
    // The capture's part: a fresh photograph in the frame buffer (not timed).
    std::memcpy(frame.data(), screen.data(), screen.size());
    const auto start = std::chrono::steady_clock::now();
    WriteSnapshotPng("out.png", kWidth, kHeight, frame.data(), frame.size());
    const auto written = std::chrono::steady_clock::now();
    text = RecognizeLensArea(recognizer, {kLens, {}, {}}).text;
    const auto done = std::chrono::steady_clock::now();
    if (run == 0) continue;  // run 0 warms caches and the engine up
    write.push_back(Millis(written - start));
    recognize.push_back(Millis(done - written));
    chain.push_back(Millis(done - start));
  }
  DestroyRecognizer(recognizer);

  std::printf("runs %d chain_median_ms %.1f write_median_ms %.1f recognize_median_ms %.1f\n", runs,
              Median(chain), Median(write), Median(recognize));
  std::printf("%s", text.c_str());
  return 0;
}
