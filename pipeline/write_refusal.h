// Why Windows refused to let the program write a file, in words a user can act on.
#pragma once

#include <string>

// The reason for Windows error `error` (GetLastError's, or the C library's _doserrno) met while
// opening or writing `path`: in use by another program, read-only, refused outright (Controlled
// folder access, or no right to write there), a write-protected or full disk; otherwise the
// system's own message.
std::string WriteRefusalReason(const char* path, unsigned long error);
