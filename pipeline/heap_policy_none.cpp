// A C library without mallopt's limits keeps its freed heap as it sees fit.
#include "pipeline/image_memory.h"

void KeepFreedHeapMemory() {}

void ReserveHeapForCaptures() {}
