// Opening the snapshot file for writing: only ever a regular file, never anything that could
// block the program or swallow the photograph (a FIFO, a device, a socket).
#pragma once

#include <cstdio>
#include <string>

// Opens `path` for binary writing from its first byte, creating it, when it is or becomes a
// regular file. What an earlier photograph left stays until CutSnapshotFile: overwriting it in
// place spares the system giving its blocks back and taking new ones. Returns null on failure and
// puts the reason, in a few words, in `reason`; never waits for a reader or a device.
std::FILE* OpenSnapshotFile(const char* path, std::string* reason);

// Ends the open snapshot file after `length` bytes; false, with the reason in errno, on failure.
bool CutSnapshotFile(std::FILE* file, long length);
