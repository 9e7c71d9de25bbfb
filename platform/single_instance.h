// One running program per working folder: captures write "out.png" and "cropped.bmp" there, so
// two lenses in one folder would overwrite each other's photographs.
#pragma once

#include <cstddef>

#include "platform/seam.h"

// Claims the working folder for this process until it ends, and writes the folder's full path,
// NUL-terminated, to `folder` (an empty string when it cannot be found). The claim goes by the
// folder's identity, not by the text of its path: every path that leads to one folder (links,
// case, any name or length) makes the same claim. Returns false only when another running process
// holds the claim, whichever user or session it runs in; a claim that cannot be made for any other
// reason is not held against the user. Leaves no file in the working folder.
bool ClaimWorkingFolder(char* folder, std::size_t size);

// Gives the claim up before the process ends, leaving nothing of it behind (on Linux its lock
// file goes); nothing happens without a claim.
void ReleaseWorkingFolder();

// Tells later starts in the same folder which window is the claim holder's: they bring it
// forward. Called once the main window exists.
void PublishClaimWindow(HWND window);
// The main window of the process that holds this folder's claim, when it runs in this session and
// published one; null otherwise.
HWND ClaimHolderWindow();
