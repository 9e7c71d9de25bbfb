// The capture chord: left Ctrl held with the user's primary mouse button, seen both by the tick's
// poll and by the raw-input presses that arrive between ticks.
#pragma once

#include "platform/seam.h"

// Asks for every press of the mouse buttons, wherever the pointer is and whichever window is
// active, as WM_INPUT messages to `window`.
void WatchMouseButtons(HWND window);

// Notes a press of the primary button made while the chord's key was held (a WM_INPUT's input).
void NoteRawInput(HRAWINPUT input);

// Decides at a tick whether the chord triggers a capture: the polled chord's rising edge, or a
// press noted since the previous tick. Updates the recorded state either way.
bool TakeChordTrigger();

// Drops the presses that arrive before the next tick: a capture has just run, and what the user
// did meanwhile is not queued.
void ForgetPressesDuringCapture();

// Whether left Ctrl (not AltGr) was down at the latest tick's poll.
bool ChordKeyHeld();

// Polls the primary button: true while it is down, or when it went down since it was last polled.
bool PrimaryButtonActive();
