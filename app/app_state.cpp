// Definitions of the process-global state.
#include "app/app_state.h"

#include <cstring>

#include "pipeline/snapshot_png.h"

unsigned char FrameBuffer[kFrameBufferSize];
char TextBuffer[kTextBufferSize];
std::size_t FrameBufferUsed = 0;
std::size_t TextBufferUsed = 0;
LensState Lens;
HWND LensControl = nullptr;
HWND TextBox = nullptr;
Recognizer TextRecognizer = nullptr;
bool CaptureChord = false;
char WorkingFolder[kWorkingFolderSize] = {};
SnapshotWriter WriteSnapshot = WriteSnapshotPng;

// Touches both buffers once so that the first capture runs as fast as later ones and memory use
// stays flat across captures.
void PrefaultBuffers() {
  // NOTE: the arrays are demand-zero pages; faulting in 128 MiB costs about 170 ms per buffer
  // here, which would otherwise land inside the first capture.
  std::memset(FrameBuffer, 0, sizeof FrameBuffer);
  std::memset(TextBuffer, 0, sizeof TextBuffer);
  FrameBufferUsed = 0;
  TextBufferUsed = 0;
}
