// Helpers shared by the pipeline tests: a private working folder, PNG inspection and fixture
// frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Makes a fresh temporary folder the working directory, and on destruction goes back and removes
// it. With `linkTessdata`, the folder gets a "tessdata" symlink to the installed English data.
struct ScopedWorkingFolder {
  std::filesystem::path previous;
  std::filesystem::path folder;
  explicit ScopedWorkingFolder(bool linkTessdata);
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;
  ~ScopedWorkingFolder();
};

// True when the installed English recognition data was found.
bool EnglishDataInstalled();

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

// Walks the chunks of the PNG file at `path` without decoding it.
PngFileInfo InspectPng(const std::string& path);

// A decoded image as red, green, blue, alpha bytes, top row first.
struct RgbaImage {
  bool ok = false;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<unsigned char> pixels;
};

// Decodes the PNG at `path` with libpng.
RgbaImage DecodePng(const std::string& path);

// A screen photograph as the capture leaves it: bottom-up rows of blue, green, red, 0.
struct Frame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<unsigned char> bytes;
};

// Loads a committed fixture image into a frame.
Frame LoadFixtureFrame(const std::string& name);

// The bytes of a file, empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// The number of file descriptors this process has open (0 where the system does not say).
std::size_t OpenDescriptorCount();
