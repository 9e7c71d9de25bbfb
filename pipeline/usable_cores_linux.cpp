// The cores in the process's affinity mask (taskset, cgroup cpusets).
#include <sched.h>

#include <algorithm>
#include <thread>

#include "pipeline/usable_cores.h"

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // NOTE: std::thread::hardware_concurrency counts every online core, also under taskset -c 0,1.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}
