// The cores the system reports, where no affinity mask is read.
#include <algorithm>
#include <thread>

#include "pipeline/usable_cores.h"

int UsableCores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }
