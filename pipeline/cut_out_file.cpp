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
  l_uint8* encoded = nullptr;
  std::size_t size = 0;
  const bool encodedOk = pixWriteMemBmp(&encoded, &size, cutOut) == 0;
  const EncodedBlock bmp(encoded);
  if (!encodedOk || bmp == nullptr) {
    if (path == nullptr) return false;
    return Failed("Error encoding %s\n", path, failure, "the image library could not encode it");
  }
  if (path == nullptr) return true;
  std::string reason;
  FileHolder file(OpenSnapshotFile(path, &reason));
  if (file == nullptr) return Failed("Error opening %s for writing\n", path, failure, reason);
  errno = 0;
  const bool written = std::fwrite(bmp.get(), 1, size, file.get()) == size;
  if (FlushAndCloseFile(file.release()) != 0 || !written) {
    return Failed("Error writing %s\n", path, failure,
                  errno != 0 ? std::strerror(errno) : "the file could not be completed");
  }
  if (!PutSnapshotFileInPlace(path, &reason)) {
    return Failed("Error writing %s\n", path, failure, reason);
  }
  return true;
}
