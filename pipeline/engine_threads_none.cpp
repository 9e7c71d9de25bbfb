// The engine built without OpenMP runs on the calling thread already.
#include "pipeline/engine_threads.h"

void KeepEngineOnCallingThread() {}
