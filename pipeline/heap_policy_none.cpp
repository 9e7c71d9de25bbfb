// A C library without mallopt's limits keeps its freed heap as it sees fit.
#include "pipeline/heap_policy.h"

void KeepFreedHeapMemory() {}

void ReserveHeapForCaptures() {}
