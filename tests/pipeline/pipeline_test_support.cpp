// Helpers shared by the pipeline tests.
#include "tests/pipeline/pipeline_test_support.h"

#include <leptonica/allheaders.h>
#include <png.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "pipeline/snapshot_png.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace fs = std::filesystem;

// Reads a 4-byte big-endian number.
static uint32_t BigEndian32(const unsigned char* bytes) {
  // Each byte is widened to 32 bits before its shift; promoted to a signed int instead, a first
  // byte of 128 or more would be shifted into the sign bit. The bytes 0, 0, 3, 192 give 3 * 256 +
  // 192 = 960.
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
         uint32_t{bytes[3]};
}

PngFileInfo InspectPng(const std::string& path) {
  static const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  const std::string file = ReadFileBytes(path);
  const auto* data = reinterpret_cast<const unsigned char*>(file.data());
  PngFileInfo info;
  // An unreadable file arrives as an empty string and ends here with signatureOk false. The size
  // test has to come first, because the comparison reads eight bytes.
  if (file.size() < 8 || !std::equal(kSignature, kSignature + 8, data)) return info;
  info.signatureOk = true;
  std::size_t at = 8;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so 12 bytes besides
  // the data. An IHDR of 13 bytes at offset 8 puts the next chunk at 33. The checksum is stepped
  // over, not verified.
  while (at + 12 <= file.size()) {
    const uint32_t length = BigEndian32(data + at);
    if (at + 12 + length > file.size()) break;
    const std::string type(file.data() + at + 4, 4);
    info.chunks.push_back(type);
    if (type == "IHDR" && length == 13) {
      const unsigned char* header = data + at + 8;
      info.width = BigEndian32(header);
      info.height = BigEndian32(header + 4);
      info.bitDepth = header[8];
      info.colorType = header[9];
      info.compression = header[10];
      info.filter = header[11];
      info.interlace = header[12];
    }
    at += 12 + length;
  }
  return info;
}

RgbaImage DecodePng(const std::string& path) {
  RgbaImage result;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  image.format = PNG_FORMAT_RGBA;
  // The size macro depends on image.format, so the format has to be set before the buffer is
  // sized.
  result.pixels.resize(PNG_IMAGE_SIZE(image));
  // After a failed decode the buffer keeps its size, so callers must go by `ok` and not by whether
  // `pixels` is empty.
  if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return result;
  }
  result.ok = true;
  result.width = image.width;
  result.height = image.height;
  return result;
}

Frame LoadFixtureFrame(const std::string& name) {
  Frame frame;
  const std::string path = std::string(SCRIVLUME_FIXTURES_DIR) + "/" + name;
  PIX* pix = pixRead(path.c_str());
  if (pix == nullptr) return frame;
  PIX* rgb = pixConvertTo32(pix);
  frame.width = pixGetWidth(rgb);
  frame.height = pixGetHeight(rgb);
  frame.bytes.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
  for (int32_t y = 0; y < frame.height; ++y) {
    // Image row 0 goes to the last row of the frame: at height 150, y = 0 fills row 149 and y =
    // 149 fills row 0.
    unsigned char* row =
        frame.bytes.data() + static_cast<std::size_t>(frame.height - 1 - y) * frame.width * 4;
    for (int32_t x = 0; x < frame.width; ++x) {
      l_int32 red = 0, green = 0, blue = 0;
      pixGetRGBPixel(rgb, x, y, &red, &green, &blue);
      row[x * 4 + 0] = static_cast<unsigned char>(blue);
      row[x * 4 + 1] = static_cast<unsigned char>(green);
      row[x * 4 + 2] = static_cast<unsigned char>(red);
      row[x * 4 + 3] = 0;
    }
  }
  pixDestroy(&rgb);
  pixDestroy(&pix);
  return frame;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef _WIN32
// Counts the process's open handles: every open file holds one.
// NOTE: under Wine, /proc/self/fd is reachable too, but counts Wine's own descriptors, which come
// and go with its server traffic.
std::size_t OpenDescriptorCount() {
  DWORD handles = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles);
  return handles;
}
#else
// Counts the entries of /proc/self/fd (the iterator's own descriptor included, on both counts).
std::size_t OpenDescriptorCount() {
  std::error_code unavailable;
  std::size_t count = 0;
  // The error_code overloads report a failure instead of throwing, so a folder that cannot be
  // opened gives 0.
  for (fs::directory_iterator entry("/proc/self/fd", unavailable), end;
       !unavailable && entry != end; entry.increment(unavailable)) {
    ++count;
  }
  return count;
}
#endif

// A shade of 100 gives the bytes 100, 155, 50, 0 for each pixel; the fourth stays 0 from the
// vector's own initialisation.
std::vector<unsigned char> UniformFrame(int32_t width, int32_t height, unsigned char shade) {
  std::vector<unsigned char> frame(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < frame.size(); i += 4) {
    frame[i] = shade;
    frame[i + 1] = static_cast<unsigned char>(255 - shade);
    frame[i + 2] = static_cast<unsigned char>(shade / 2);
  }
  return frame;
}

Outcome WriteUniformPhotograph(int32_t width, int32_t height, unsigned char shade) {
  std::vector<unsigned char> frame = UniformFrame(width, height, shade);
  return WriteSnapshotPng("out.png", width, height, frame.data(), frame.size());
}

std::optional<unsigned char> WholeShade(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) || pixels.size() < 4) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Each byte is compared with the same channel of the first pixel, which i % 4 selects, so one
  // differing pixel is enough to give none.
  for (std::size_t i = 4; i < pixels.size(); ++i) {
    if (pixels[i] != pixels[i % 4]) return std::nullopt;
  }
  // Blue holds the shade itself, while green holds 255 minus it and red its half, which loses the
  // lowest bit.
  return pixels[2];  // blue, as written
}
