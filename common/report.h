// The program's one way of saying something on the standard error stream.
#pragma once

#include <string_view>

// Writes `line` on the standard error stream as one line after the program's name:
// "scrivlume: <line>".
void ReportError(std::string_view line);
