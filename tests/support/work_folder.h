// Private working folders for the tests and benchmarks, and the installed English data.
#pragma once

#include <filesystem>
#include <string>

// Creates a new, uniquely named folder under the system's temporary folder, its name starting
// with `prefix`.
std::filesystem::path MakeTempFolder(const std::string& prefix);

// True when the English recognition data was found when the build was configured.
bool EnglishDataInstalled();

// Gives `folder` a "tessdata" with the installed English data; false when there is none.
bool LinkEnglishData(const std::filesystem::path& folder);

// Makes a fresh temporary folder the working directory, and on destruction goes back and removes
// it. With `linkTessdata`, the folder gets the installed English data as "tessdata".
struct ScopedWorkingFolder {
  std::filesystem::path previous;
  std::filesystem::path folder;
  explicit ScopedWorkingFolder(bool linkTessdata);
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;
  ~ScopedWorkingFolder();
};
