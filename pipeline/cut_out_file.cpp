// The cut-out writer: Leptonica's BMP encoding, written through the snapshot files' spare.
#include "pipeline/cut_out_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "pipeline/holders.h"
#include "pipeline/snapshot_file.h"
#include "pipeline/snapshot_png.h"

namespace {

// Prints the one line for `path`, puts `why` in `failure` and says the write failed.
bool Failed(const char* line, const char* path, std::string* failure, const std::string& why) {
  std::fprintf(stderr, line, path);
  if (failure != nullptr) *failure = why;
  return false;
}

}  // namespace

bool WriteCutOutBmp(PIX* cutOut, const char* path, std::string* failure) {
  EncodedData bmp;
  if (pixWriteMemBmp(&bmp.data, &bmp.size, cutOut) != 0 || bmp.data == nullptr) {
    if (path == nullptr) return false;
    return Failed("Error encoding %s\n", path, failure, "the image library could not encode it");
  }
  if (path == nullptr) return true;
  std::string reason;
  FileCloser file(OpenSnapshotFile(path, &reason));
  if (file.file == nullptr) return Failed("Error opening %s for writing\n", path, failure, reason);
  errno = 0;
  const bool written = std::fwrite(bmp.data, 1, bmp.size, file.file) == bmp.size;
  if (FlushAndCloseFile(std::exchange(file.file, nullptr)) != 0 || !written) {
    return Failed("Error writing %s\n", path, failure,
                  errno != 0 ? std::strerror(errno) : "the file could not be completed");
  }
  if (!PutSnapshotFileInPlace(path, &reason)) {
    return Failed("Error writing %s\n", path, failure, reason);
  }
  return true;
}
