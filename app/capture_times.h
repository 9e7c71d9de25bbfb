// Capture start times and lens areas for the program benchmark, which measures from the tick that
// sees the chord and times the engine alone on the same work.
#pragma once

#include "pipeline/recognizer.h"

// Opens the file named by the environment variable SCRIVLUME_CAPTURE_TIMES for appending, when it
// is set; otherwise capture times go nowhere.
void OpenCaptureTimes();

// Appends "start" and the monotonic clock's reading in nanoseconds as one line, when the file is
// open.
void NoteCaptureStart();

// Appends "area" and the lens area handed to the recognizer as one line of twelve numbers (shown,
// source, own window; each left, top, right, bottom), when the file is open.
void NoteLensArea(const LensArea& area);
