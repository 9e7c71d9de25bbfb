// The program's one way of saying something on the standard error stream.
#pragma once

#include <string_view>

// How a line on the standard error stream begins.
enum class ReportForm {
  // "scrivlume: <line>", as a command-line program names itself.
  kNamed,
  // The line as it stands: the capture pipeline's own messages ("Error opening out.png for
  // writing", "Could not initialize tesseract."), which the Windows program has always printed
  // so and which users and scripts match as they are.
  kAsItStands,
};

// Writes `line` on the standard error stream as one line, in the form `form`.
void ReportError(std::string_view line, ReportForm form = ReportForm::kNamed);
