// Where the running program's executable lies: the recognition data may sit beside it (the
// Windows zip lays it out so), whatever folder the program was started in. Not part of the Win32
// subset: each platform answers it in its own way.
#pragma once

#include <cstddef>

// Writes the full path of the folder that holds the running executable, NUL-terminated and
// without a trailing separator, to `folder`, in the 8-bit encoding the C library's file functions
// take. Returns false (and an empty string) when it cannot be found or does not fit.
bool FindProgramFolder(char* folder, std::size_t size);
