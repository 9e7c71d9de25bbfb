// Definitions of the process-global state.
#include "app/app_state.h"

#include "pipeline/snapshot_png.h"

Photograph LatestPhoto;
Photograph StandbyPhoto;
bool StandbyTried = false;
DWORD StandbyGap = 0;
char TextBuffer[kTextBufferSize];
std::size_t TextBufferUsed = 0;
LensState LensZoom;
HWND LensControl = nullptr;
HWND TextBox = nullptr;
HFONT TextBoxFont = nullptr;
Recognizer* TextRecognizer = nullptr;
bool CaptureChord = false;
bool ChordKeyWasDown = false;
LARGE_INTEGER ChordPolledAt = {};
bool PolledPressAwaited = false;
bool LensPointerHidden = false;
bool ChordPressed = false;
bool ChordPressesIgnored = false;
char WorkingFolder[kWorkingFolderSize] = {};
char ProgramFolder[kWorkingFolderSize] = {};
PngWriteFunction CapturePngWriter = WriteSnapshotPng;
