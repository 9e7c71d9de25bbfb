// Helpers shared by the pipeline tests: PNG inspection and fixture frames; the private working
// folder comes from tests/support.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/recognizer.h"
#include "tests/support/work_folder.h"

// The chunk types of a PNG file in file order, and its header fields.
struct PngFileInfo {
  bool signatureOk = false;
  std::vector<std::string> chunks;
  uint32_t width = 0;
  uint32_t height = 0;
  int bitDepth = -1;
  int colorType = -1;
  int compression = -1;
  int filter = -1;
  int interlace = -1;
};

// Walks the signature and the chunk headers of the PNG file at `path` without decoding it; stops
// at the first incomplete chunk.
PngFileInfo InspectPng(const std::string& path);

// A decoded image as red, green, blue, alpha bytes, top row first.
struct RgbaImage {
  bool ok = false;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<unsigned char> pixels;
};

// Decodes the PNG at `path` into 8-bit RGBA with libpng's simplified reading interface.
RgbaImage DecodePng(const std::string& path);

// A screen photograph as the capture leaves it: bottom-up rows of blue, green, red, 0.
struct Frame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<unsigned char> bytes;
};

// Loads a committed fixture image into a frame in the capture's layout: bottom-up, fourth byte 0.
Frame LoadFixtureFrame(const std::string& name);

// A photograph of one shade in the capture's layout (blue, green, red, fourth byte).
std::vector<unsigned char> UniformFrame(int32_t width, int32_t height, unsigned char shade);

// Writes a `width` x `height` photograph of `shade` as "out.png" with WriteSnapshotPng.
Outcome WriteUniformPhotograph(int32_t width, int32_t height, unsigned char shade);

// The shade of a whole photograph of one shade in PNG `bytes`; none when the bytes do not decode
// to one (cut short, a checksum that fails) or its pixels are not all alike (rows of two).
std::optional<unsigned char> WholeShade(const std::string& bytes);

// The bytes of a file, empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// The number of file descriptors this process has open (0 where the system does not say).
std::size_t OpenDescriptorCount();

// Gives each test its own working folder with the English data and its own recognizer; skips the
// test where the data is not installed.
template <typename Base = testing::Test>
class WithRecognizer : public Base {
 protected:
  void SetUp() override {
    if (!EnglishDataInstalled()) GTEST_SKIP() << "English recognition data is not installed";
    recognizer = CreateRecognizer();
    ASSERT_NE(recognizer, nullptr);
  }
  void TearDown() override { DestroyRecognizer(recognizer); }

  ScopedWorkingFolder folder{true};
  Recognizer* recognizer = nullptr;
};
