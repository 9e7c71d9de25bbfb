// What the tests read back of the program's captures: the lens areas it notes in its capture
// times file, and the answer of `scrivlume --capture`.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

// A rectangle as the capture times file writes it: right and bottom outside.
struct LensRect {
  long left = 0;
  long top = 0;
  long right = 0;
  long bottom = 0;
};

// The lens and its source from the last "area" line of the capture times file `times`.
std::optional<std::pair<LensRect, LensRect>> LastLensArea(const std::filesystem::path& times);

// Runs `program --capture` as a desktop shortcut would, its standard error into `message`;
// returns its exit status, and what it said in `said` when given.
int RunCaptureCommand(const std::filesystem::path& program, const std::filesystem::path& message,
                      std::string* said = nullptr);
