// Memory for the image library's pixel blocks that keeps the large ones for the next capture.
#pragma once

// Routes the image library's pixel allocations through a small cache of large blocks, so that
// each capture reuses the blocks of the one before instead of mapping them anew. Called once,
// before the first image exists.
void UseReusedImageMemory();

// Lets the C library keep freed heap memory for the next capture instead of giving it back to the
// system and mapping it anew; does nothing where the C library already keeps it.
void KeepFreedHeapMemory();

// Grows the C library's heap by the room a capture's passing blocks need and leaves it free for
// them; called last at start, after everything start-up keeps. Does nothing where the C library
// gives freed memory back as it sees fit.
void ReserveHeapForCaptures();
