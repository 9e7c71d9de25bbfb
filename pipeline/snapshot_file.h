// Writing the snapshot files ("out.png", "cropped.bmp") so that their names only ever hold one
// whole file: the bytes go to a spare file beside the name, which then takes the name in one step.
// Only a regular file is written, and a link in the name's place is replaced, never written
// through.
#pragma once

#include <cstdio>
#include <string>

#include "common/outcome.h"

// The spare file that stands beside `path` while it is written: a hidden name in the same folder
// ("dir/out.png" -> "dir/.out.png.tmp"), so that it can take `path`'s place in one rename.
std::string SpareSnapshotPath(const char* path);

// The spare opened for writing, or why it could not be.
struct OpenedSnapshotFile {
  std::FILE* file = nullptr;  // the caller's to close; null after a failure
  Outcome outcome;
  // The spare's path, for PutSnapshotFileInPlace.
  std::string spare;
};

// Opens a spare of `path` for binary writing from its first byte, creating it when it cannot be
// reused, readable and writable by the user only unless `path` is a regular file now (then with
// its permissions). Refuses, without waiting for a reader or a device, when `path` is a FIFO, a
// device, a folder or anything else that is neither a regular file nor a link; the reason of a
// failure is in a few words. On Linux the spare is SpareSnapshotPath's name, or, when another
// user's file or a folder stands there, the same name with the user's number before ".tmp"
// ("dir/.out.png.1000.tmp"); another user's file is never touched.
OpenedSnapshotFile OpenSnapshotFile(const char* path);

// Ends the open spare file after `length` bytes; false, with the reason in errno, on failure.
bool CutSnapshotFile(std::FILE* file, long length);

// Puts the written and closed `spare` (OpenSnapshotFile's) in `path`'s place in one step: a reader
// of `path` sees the old file or the new one, each whole. Fails with the reason when the system
// refuses (naming the owner when `path` is another user's file that the folder lets only them
// replace); `path` then keeps what it held, and on Linux the spare is removed.
Outcome PutSnapshotFileInPlace(const char* path, const std::string& spare);

// Removes the user's spares of `path` (one left by a capture that was killed, or kept for the
// next capture); nothing else is touched: no folder and no other user's file.
void RemoveSpareSnapshotFile(const char* path);
