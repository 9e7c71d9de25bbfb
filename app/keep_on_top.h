// Keeping the main window above other windows without covering another program's menu, list or
// tooltip.
#pragma once

#include "platform/seam.h"

// Puts `window` back on top when an ordinary window (shown, captioned, not a tool window) has come
// above it, unless the foreground thread is in a menu. Called every tick.
void KeepOnTop(HWND window);
