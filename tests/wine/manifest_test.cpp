// The built program's application manifest, read back from the exe's resources the way the
// loader finds it (RT_MANIFEST, id 1): per-monitor DPI awareness v2, with the system-aware entry
// that Windows versions before per-monitor v2 read instead.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <string>

namespace {

// Set by main() from the command line: the path of scrivlume.exe.
const char* programPath = nullptr;

// The manifest resource of `path`, with every run of white space made one blank, so the checks
// do not depend on the file's layout; empty when there is none.
std::string ManifestOf(const char* path) {
  HMODULE module =
      LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return {};
  std::string text;
  if (HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
    const DWORD size = SizeofResource(module, resource);
    HGLOBAL loaded = LoadResource(module, resource);
    const char* bytes =
        loaded != nullptr ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (bytes != nullptr) {
      for (DWORD i = 0; i < size; ++i) {
        const bool blank = std::isspace(static_cast<unsigned char>(bytes[i])) != 0;
        if (!blank) {
          text += bytes[i];
        } else if (!text.empty() && text.back() != ' ') {
          text += ' ';
        }
      }
    }
  }
  FreeLibrary(module);
  return text;
}

TEST(Manifest, DeclaresPerMonitorV2AndKeepsTheSystemAwareEntry) {
  ASSERT_NE(programPath, nullptr);
  const std::string manifest = ManifestOf(programPath);
  ASSERT_FALSE(manifest.empty()) << "no RT_MANIFEST resource with id 1 in " << programPath;
  const std::size_t settings = manifest.find("<windowsSettings>");
  const std::size_t settingsEnd = manifest.find("</windowsSettings>");
  ASSERT_NE(settings, std::string::npos) << manifest;
  ASSERT_NE(settingsEnd, std::string::npos) << manifest;
  // Both entries belong inside windowsSettings, each in its own namespace: a wrong namespace or
  // place is silently ignored by the loader, and the program would be system-aware only.
  const std::string v2 =
      "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
      "PerMonitorV2, PerMonitor</dpiAwareness>";
  const std::string systemAware =
      "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>";
  for (const std::string& entry : {v2, systemAware}) {
    const std::size_t at = manifest.find(entry);
    EXPECT_NE(at, std::string::npos) << entry << "\nnot in\n" << manifest;
    EXPECT_GT(at, settings) << entry;
    EXPECT_LT(at, settingsEnd) << entry;
  }
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
            std::string::npos)
      << manifest;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc > 1) programPath = argv[1];
  return RUN_ALL_TESTS();
}
