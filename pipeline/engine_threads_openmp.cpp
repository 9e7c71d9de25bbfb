// The engine built with OpenMP: its parallel regions kept on the calling thread.
#include <omp.h>

#include "pipeline/engine_threads.h"

void KeepEngineOnCallingThread() {
  // NOTE: an engine built with OpenMP runs parts of each recognition on worker threads that spin
  // while they wait: several cores busy for no gain in wall time, and recognition several times
  // slower when the machine is busy. With no active parallel levels every region runs on the
  // calling thread, however the program was started (the runtime reads OMP_THREAD_LIMIT only
  // at load, so setting the environment from inside the process would come too late). The setting
  // is the calling thread's own: a thread that did not make it starts teams of its own (measured:
  // a helper engine's thread grew the process from 7 to 16 threads and read 3-4 times slower).
  omp_set_max_active_levels(0);
}
