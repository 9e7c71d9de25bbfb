// Capture start times for the program benchmark, which measures from the tick that sees the chord.
#pragma once

// Opens the file named by the environment variable SCRIVLUME_CAPTURE_TIMES for appending, when it
// is set; otherwise capture times go nowhere.
void OpenCaptureTimes();

// Appends the monotonic clock's reading in nanoseconds as one line, when the file is open.
void NoteCaptureStart();
