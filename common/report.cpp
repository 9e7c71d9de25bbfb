// Lines on the standard error stream.
#include "common/report.h"

#include <cstdio>

void ReportError(std::string_view line) {
  std::fprintf(stderr, "scrivlume: %.*s\n", static_cast<int>(line.size()), line.data());
}
