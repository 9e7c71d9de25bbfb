// The program's process-global state: buffers, handles, zoom and the previous chord state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/photograph.h"
#include "common/screen_types.h"
#include "lens/lens.h"
#include "pipeline/recognizer.h"
#include "platform/seam.h"

// The latest capture's screen photograph, sized to the monitor it shows.
extern Photograph LatestPhoto;
// The photograph kept while left Ctrl is held, for the chord to come; the same size.
extern Photograph StandbyPhoto;
// Whether a kept photograph was attempted during this hold of left Ctrl.
extern bool StandbyTried;
// The shortest time, in milliseconds, from one kept photograph to the next.
extern DWORD StandbyGap;
// The latest recognized text, NUL-terminated.
extern char TextBuffer[kTextBufferSize];
// How many leading bytes of the text buffer the last capture may have written; the rest is zero.
extern std::size_t TextBufferUsed;
// The lens zoom, changed by the wheel and read by the tick.
extern LensState LensZoom;
// The magnifier child (upper half) and the text box (lower half) of the main window.
extern HWND LensControl;
extern HWND TextBox;
// The text box's font, the message font at the window's DPI; null until set.
extern HFONT TextBoxFont;
// The recognition engine, created with the main window; null when its data could not be loaded.
extern Recognizer* TextRecognizer;
// Whether left Ctrl + the primary button was down at the previous tick.
extern bool CaptureChord;
// Whether left Ctrl (not AltGr) was down at the previous tick.
extern bool ChordKeyWasDown;
// When the previous tick polled the chord, on the high-resolution clock.
extern LARGE_INTEGER ChordPolledAt;
// The poll saw the chord's press before its raw input came; that raw input is not a new press.
extern bool PolledPressAwaited;
// Whether the lens leaves the magnified pointer out (while left Ctrl is held).
extern bool LensPointerHidden;
// A press of the primary button with left Ctrl held arrived since the previous tick.
extern bool ChordPressed;
// Presses arriving now were made while a capture ran; the next tick stops ignoring them.
extern bool ChordPressesIgnored;
// The working folder's full path as the start-up claim found it; empty if it could not be found.
inline constexpr std::size_t kWorkingFolderSize = 4096;
extern char WorkingFolder[kWorkingFolderSize];
// The full path of the folder that holds the program's executable; empty if it is not known.
extern char ProgramFolder[kWorkingFolderSize];

// A function that stores the screen photograph as a PNG file: true only when the whole file was
// written, otherwise the reason in `failure`.
using PngWriteFunction = bool (*)(const char* path, int32_t width, int32_t height,
                                  unsigned char* pixels, std::size_t capacity,
                                  std::string* failure);
// The PNG writer each capture calls: WriteSnapshotPng, replaced only by tests that make it fail.
extern PngWriteFunction CapturePngWriter;

// Exit codes of WinMain: 0 after a normal close, non-zero when start-up fails.
inline constexpr int kExitMagnificationFailed = 2;
inline constexpr int kExitClassFailed = 3;
inline constexpr int kExitWindowFailed = 4;
inline constexpr int kExitChildFailed = 5;
inline constexpr int kExitAlreadyRunning = 6;
