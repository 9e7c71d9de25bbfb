// The cut-out writer: Leptonica's BMP encoding, written through the snapshot files' spare.
#include "pipeline/cut_out_file.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "common/report.h"
#include "pipeline/holders.h"
#include "pipeline/snapshot_file.h"
#include "pipeline/snapshot_png.h"

namespace {

// Says `line` on stderr and fails for `reason`.
Outcome Failed(const std::string& line, std::string reason) {
  // The two texts go separate ways: `line`, which names the path, to stderr, and `reason`, without
  // it, to the caller.
  ReportError(line, ReportForm::kAsItStands);
  return Outcome::Failed(std::move(reason));
}

}  // namespace

Outcome WriteCutOutBmp(PIX* cutOut, const char* path) {
  l_uint8* encoded = nullptr;
  std::size_t size = 0;
  const bool encodedOk = pixWriteMemBmp(&encoded, &size, cutOut) == 0;
  // Takes the buffer before the result is checked, so that every return below releases it.
  const EncodedBlock bmp(encoded);
  if (!encodedOk || bmp == nullptr) {
    if (path == nullptr) return Outcome::Failed("the image library could not encode it");
    return Failed(std::string("Error encoding ") + path, "the image library could not encode it");
  }
  if (path == nullptr) return {};
  OpenedSnapshotFile opened = OpenSnapshotFile(path);
  FileHolder file(opened.file);
  if (file == nullptr) {
    return Failed(std::string("Error opening ") + path + " for writing", opened.outcome.reason());
  }
  // Cleared so that a failure which sets no errno gets the fixed text below rather than the reason
  // of some earlier call.
  errno = 0;
  const bool written = std::fwrite(bmp.get(), 1, size, file.get()) == size;
  // The close stands first in the condition so that it also runs after a short write; release()
  // gives up the holder's claim, so the stream is not closed twice.
  if (FlushAndCloseFile(file.release()) != 0 || !written) {
    return Failed(std::string("Error writing ") + path,
                  errno != 0 ? std::strerror(errno) : "the file could not be completed");
  }
  // Reached only once all `size` bytes are written and the close has succeeded, so a partly
  // written spare never takes the name.
  Outcome placed = PutSnapshotFileInPlace(path, opened.spare);
  if (!placed.ok()) return Failed(std::string("Error writing ") + path, placed.reason());
  return placed;
}
