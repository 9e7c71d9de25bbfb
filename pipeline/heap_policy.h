// The C library's heap policy for the captures: freed memory kept for the next capture, and room
// made at start. The build picks the implementation (heap_policy_mallopt.cpp where the C library
// has mallopt's limits, heap_policy_none.cpp elsewhere).
#pragma once

// Lets the C library keep freed heap memory for the next capture instead of giving it back to the
// system and mapping it anew; does nothing where the C library already keeps it.
void KeepFreedHeapMemory();

// Grows the C library's heap by the room a capture's passing blocks need and leaves it free for
// them; called last at start, after everything start-up keeps. Does nothing where the C library
// gives freed memory back as it sees fit.
void ReserveHeapForCaptures();
