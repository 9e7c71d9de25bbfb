// Lines on the standard error stream.
#include "common/report.h"

#include <cstdio>

void ReportError(std::string_view line, ReportForm form) {
  const char* name = form == ReportForm::kNamed ? "scrivlume: " : "";
  std::fprintf(stderr, "%s%.*s\n", name, static_cast<int>(line.size()), line.data());
}
