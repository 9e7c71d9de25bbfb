// The run-time binding of Magnification.dll: it follows the system's own DLL and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "platform/seam.h"

namespace {

// The path of Magnification.dll in the system folder.
std::string SystemMagnificationPath() {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  return std::string(folder, length) + "\\Magnification.dll";
}

// The folder of this test program, where the build puts the stand-in DLL.
std::string ProgramFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of("\\/"));
}

// Expects the per-tick calls and the filter list to report failure, as they must while nothing is
// bound.
void ExpectUnboundTickCallsFail() {
  MAGTRANSFORM transform{};
  transform.v[0][0] = transform.v[1][1] = 2.0f;
  transform.v[2][2] = 1.0f;
  EXPECT_FALSE(MagSetWindowTransform(GetDesktopWindow(), &transform));
  EXPECT_FALSE(MagSetWindowSource(GetDesktopWindow(), RECT{0, 0, 10, 10}));
  HWND excluded = GetDesktopWindow();
  EXPECT_FALSE(MagSetWindowFilterList(GetDesktopWindow(), MW_FILTERMODE_EXCLUDE, 1, &excluded));
}

TEST(MagnificationBinding, FollowsTheSystemDllAndIgnoresOneBesideTheProgram) {
  // The stand-in beside the program must not be what the binding loads.
  ASSERT_NE(GetFileAttributesA((ProgramFolder() + "\\Magnification.dll").c_str()),
            INVALID_FILE_ATTRIBUTES)
      << "the build should have put the stand-in DLL beside the test";
  const bool systemHasIt =
      GetFileAttributesA(SystemMagnificationPath().c_str()) != INVALID_FILE_ATTRIBUTES;

  if (systemHasIt) {
    EXPECT_TRUE(MagInitialize());
    EXPECT_TRUE(MagUninitialize());
    return;
  }
  // Without the system DLL (Wine, some server editions) everything fails softly, so the program
  // ends at MagInitialize as it does for any initialization failure.
  SetLastError(0);
  EXPECT_FALSE(MagInitialize());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  ExpectUnboundTickCallsFail();
  EXPECT_FALSE(MagUninitialize());
  // A second attempt fails the same way: a failed load leaves nothing half-bound.
  EXPECT_FALSE(MagInitialize());
  ExpectUnboundTickCallsFail();
}

}  // namespace
