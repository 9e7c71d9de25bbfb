// The text box's font, focus and keys: readable at the monitor's scale, reached without a click.
#pragma once

#include "platform/seam.h"

// Gives the text box the system's message font at the DPI of `window`'s monitor (WM_SETFONT), and
// frees the font it had. Called at creation and after each scale change.
void SetTextBoxFont(HWND window);
// Puts the text box back on the system font and frees ours; called when the window goes.
void FreeTextBoxFont();
// Handles a queued message before it is dispatched, where the box's own handling falls short:
// Ctrl+A in the box selects all of its text (not every Windows's edit control does, nor Wine's),
// and the wheel over the lens zooms even while the box has the focus (the wheel goes to the focus
// window). Returns true when the message was handled and must not be dispatched; may retarget it.
bool PreTranslateMessage(MSG* message, HWND window);
