// Reading the kept photograph before the chord comes: while left Ctrl is held over a still lens,
// the recognizer reads the photograph on a thread of its own, so that a chord whose photograph it
// is has its text at once. The recognizer is never used by two threads at a time: the tick waits
// for the read ahead before it reads anything itself.
#pragma once

#include <cstdint>

#include "pipeline/frame_photo.h"
#include "pipeline/recognizer.h"

// The worker thread and what it reads; only app/read_ahead.cpp looks inside.
struct ReadAheadWorker;
// Stops the worker, waiting for a reading in progress, and frees it.
struct ReadAheadStop {
  void operator()(ReadAheadWorker* worker) const;
};

// Starts reading `area` of `frame` for the kept photograph `photoId` on the worker (started on
// first use). The photograph's pixels must stay as they are until WaitReadAheadLetGoOfPhotograph
// returns. Does nothing while the worker still reads.
void StartReadAhead(Recognizer* recognizer, FrameView frame, const LensArea& area,
                    uint64_t photoId);

// True while the worker reads.
bool ReadAheadBusy();

// The kept photograph the read ahead, running or done, is for; 0: none.
uint64_t ReadAheadPhotograph();

// The read ahead stands for `photoId`, a later photograph whose reading region holds the same
// pixels.
void MoveReadAheadTo(uint64_t photoId);

// Waits for the read ahead to be done and hands over what it read; it is forgotten.
Recognition TakeReadAhead();

// Forgets the read ahead: what it reads, if it still reads, is thrown away when it is done.
void DropReadAhead();

// Waits until the worker no longer reads, so that this thread may use the recognizer.
void WaitReadAheadIdle();

// Waits until the worker no longer reads the photograph's pixels (it reads them into an image of
// its own first), so that they may be written over.
void WaitReadAheadLetGoOfPhotograph();

// How long the latest read ahead took, in milliseconds; 0 before the first one is done.
uint32_t LastReadAheadMilliseconds();
