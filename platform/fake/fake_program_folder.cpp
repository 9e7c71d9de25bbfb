// The program's folder on the fake platform: whatever the test set, none by default.
#include <algorithm>

#include "platform/fake/fake_state.h"
#include "platform/program_folder.h"

bool FindProgramFolder(char* folder, std::size_t size) {
  if (size == 0) return false;
  const std::string& path = Fake().programFolder;
  const bool fits = !path.empty() && path.size() < size;
  const std::size_t copied = fits ? path.size() : 0;
  path.copy(folder, copied);
  folder[copied] = '\0';
  return fits;
}

void FakeSetProgramFolder(std::string_view folder) { Fake().programFolder = folder; }
