// Private working folders for the tests and benchmarks, and the installed English data.
#include "tests/support/work_folder.h"

#include <random>
#include <system_error>

namespace fs = std::filesystem;

// Tries random names until one is new (mkdtemp is POSIX only, and the pipeline tests also run as
// Windows programs).
fs::path MakeTempFolder(const std::string& prefix) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (;;) {
    fs::path candidate =
        fs::temp_directory_path() / (prefix + std::to_string(random() % 1000000000));
    if (fs::create_directory(candidate)) return candidate;
  }
}

// Looks for eng.traineddata in the data folder found at configure time.
bool EnglishDataInstalled() {
  const std::string dir = SCRIVLUME_TESSDATA_DIR;
  return !dir.empty() && fs::exists(fs::path(dir) / "eng.traineddata");
}

// Links the data folder as "tessdata", or copies it where there are no symlinks.
bool LinkEnglishData(const fs::path& folder) {
  if (!EnglishDataInstalled()) return false;
  // NOTE: MinGW's std::filesystem has no symlinks; the Windows build copies the data instead.
  std::error_code noSymlinks;
  fs::create_directory_symlink(SCRIVLUME_TESSDATA_DIR, folder / "tessdata", noSymlinks);
  if (noSymlinks) fs::copy(SCRIVLUME_TESSDATA_DIR, folder / "tessdata");
  return true;
}

// Creates the folder and enters it.
ScopedWorkingFolder::ScopedWorkingFolder(bool linkTessdata)
    : previous(fs::current_path()), folder(MakeTempFolder("scrivlume-")) {
  if (linkTessdata) LinkEnglishData(folder);
  fs::current_path(folder);
}

// Leaves the folder and removes it.
ScopedWorkingFolder::~ScopedWorkingFolder() {
  std::error_code ignored;
  fs::current_path(previous, ignored);
  fs::remove_all(folder, ignored);
}
