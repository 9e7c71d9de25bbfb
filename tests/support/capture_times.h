// The lens areas the program notes in its capture times file, read back by the tests.
#pragma once

#include <filesystem>
#include <optional>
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
