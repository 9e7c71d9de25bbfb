// Definitions of the process-global state.
#include "app/app_state.h"

#include "pipeline/snapshot_png.h"

unsigned char FrameBuffer[kFrameBufferSize];
char TextBuffer[kTextBufferSize];
std::size_t FrameBufferUsed = 0;
std::size_t TextBufferUsed = 0;
LensState LensZoom;
HWND LensControl = nullptr;
HWND TextBox = nullptr;
HFONT TextBoxFont = nullptr;
Recognizer* TextRecognizer = nullptr;
bool CaptureChord = false;
bool ChordPressed = false;
bool ChordPressesIgnored = false;
char WorkingFolder[kWorkingFolderSize] = {};
char ProgramFolder[kWorkingFolderSize] = {};
PngWriteFunction CapturePngWriter = WriteSnapshotPng;
