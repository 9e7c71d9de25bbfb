// Opening the snapshot file for writing: only ever a regular file, never anything that could
// block the program or swallow the photograph (a FIFO, a device, a socket).
#pragma once

#include <cstdio>
#include <string>

// Opens `path` for binary writing, creating it or truncating it, when it is or becomes a regular
// file. Returns null on failure and puts the reason, in a few words, in `reason`; never waits for
// a reader or a device.
std::FILE* OpenSnapshotFile(const char* path, std::string* reason);
