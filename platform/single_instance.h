// One running program per working folder: captures write "out.png" and "cropped.bmp" there, so
// two lenses in one folder would overwrite each other's photographs.
#pragma once

#include <cstddef>

// Claims the working folder for this process until it ends, and writes the folder's full path,
// NUL-terminated, to `folder` (an empty string when it cannot be found). The claim goes by the
// folder's identity, not by the text of its path: every path that leads to one folder (links,
// case, any name or length) makes the same claim. Returns false only when another running process
// holds the claim; a claim that cannot be made for any other reason is not held against the user.
// Leaves no file in the working folder.
bool ClaimWorkingFolder(char* folder, std::size_t size);
