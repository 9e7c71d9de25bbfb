// What start-up does so that the first capture runs as fast as later ones and memory use stays
// flat across captures. In order:
//   - PrepareCaptureMemory, before the first image exists: Leptonica's large pixel blocks go
//     through the pipeline's cache, and the C library keeps freed memory (pipeline/image_memory.h);
//   - RehearseFirstCapture, once the window and the engine exist: both buffers are faulted in, the
//     pipeline rehearses a capture's read-back and a recognition in memory
//     (pipeline/capture_rehearsal.h), and the heap is left room for the first captures' passing
//     blocks.
// The X11 layer rehearses its own screen grab and bitmap where it opens the display
// (platform/gtk/main.cpp).
#pragma once

#include "platform/seam.h"

// Sets the image library's and the C library's memory policy; called once, before any image.
void PrepareCaptureMemory();
// Faults in the buffers and rehearses a capture's read-back and recognition; called once the
// main `window` and its children exist.
void RehearseFirstCapture(HWND window);
