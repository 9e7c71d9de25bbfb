// Under Windows' own refusals the snapshot writer says why in words a user can act on: another
// program holds the file, the file is read-only, Windows refuses outright (Controlled folder
// access, or no right to write there).
// NOTE: Wine keeps the read-only attribute as the file's Unix write permission, which root (the
// test machine's user) writes through; and Controlled folder access exists only on Windows. Those
// two are checked on the reason given for the error Windows answers with (ERROR_ACCESS_DENIED).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "pipeline/snapshot_png.h"
#include "pipeline/write_refusal.h"
#include "tests/support/work_folder.h"

namespace {

// Writes a small photograph to `path`; the reason when it fails, empty when it succeeds.
std::string WriteFails(const char* path) {
  std::vector<unsigned char> pixels(8 * 4 * 4, 0x80);
  const Outcome written = WriteSnapshotPng(path, 8, 4, pixels.data(), pixels.size());
  if (written.ok()) return {};
  return written.reason().empty() ? "(no reason)" : written.reason();
}

TEST(WriteRefusalTest, InUseAndReadOnlyAreToldApart) {
  ScopedWorkingFolder folder(false);
  ASSERT_EQ(WriteFails("out.png"), "");

  // Another program holds the file open and shares nothing, as a sync client or scan may.
  HANDLE held = CreateFileA("out.png", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::string inUse = WriteFails("out.png");
  CloseHandle(held);
  EXPECT_NE(inUse.find("in use by another program"), std::string::npos) << inUse;
  EXPECT_EQ(WriteFails("out.png"), "") << "free again";

  ASSERT_TRUE(SetFileAttributesA("out.png", FILE_ATTRIBUTE_READONLY));
  const std::string readOnly = WriteRefusalReason("out.png", ERROR_ACCESS_DENIED);
  SetFileAttributesA("out.png", FILE_ATTRIBUTE_NORMAL);
  EXPECT_NE(readOnly.find("read-only"), std::string::npos) << readOnly;

  for (const std::string& reason : {inUse, readOnly}) {
    EXPECT_EQ(reason.find('\n'), std::string::npos) << "one line: " << reason;
  }
  // Refused outright, the file not read-only: the words name Controlled folder access.
  const std::string refused = WriteRefusalReason("out.png", ERROR_ACCESS_DENIED);
  EXPECT_NE(refused.find("Controlled folder access"), std::string::npos) << refused;
  EXPECT_EQ(refused.find("read-only"), std::string::npos) << refused;
  EXPECT_EQ(WriteRefusalReason("x", ERROR_FILE_NOT_FOUND).find('\n'), std::string::npos);
}

}  // namespace
