/*
 * Reads the program's capture notes back as rectangles and runs its capture command through a
 * shell to get the exit status and message.
 */
#include "tests/support/capture_times.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"

std::optional<std::pair<LensRect, LensRect>> LastLensArea(const std::filesystem::path& times) {
  std::istringstream lines(ReadText(times));
  std::optional<std::pair<LensRect, LensRect>> last;
  std::string line;
  while (std::getline(lines, line)) {
    LensRect shown;
    LensRect source;
    // A line without eight readable numbers is passed over, so the previous match stands.
    if (std::sscanf(line.c_str(), "area %ld %ld %ld %ld %ld %ld %ld %ld", &shown.left, &shown.top,
                    &shown.right, &shown.bottom, &source.left, &source.top, &source.right,
                    &source.bottom) == 8) {
      last = std::make_pair(shown, source);
    }
  }
  return last;
}

int RunCaptureCommand(const std::filesystem::path& program, const std::filesystem::path& message,
                      std::string* said) {
  // `echo $?` puts the status on the pipe, where atoi reads it from the start, so the program
  // itself must print nothing to standard output.
  const std::string status =
      CommandOutput(program.string() + " --capture 2>" + message.string() + "; echo $?");
  if (said != nullptr) *said = ReadText(message);
  return std::atoi(status.c_str());
}
