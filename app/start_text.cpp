// What the text box says before the first capture.
#include "app/start_text.h"

#include <cstring>

namespace {

// `folder` joined with `name` by the folder's own separator.
std::string Join(const std::string& folder, const char* name) {
  // The folder comes from the system in its own form: Windows paths have no forward slash, and
  // every absolute Linux path has one.
  const char separator = folder.find('/') != std::string::npos ? '/' : '\\';
  std::string path = folder;
  if (!path.empty() && path.back() != separator) path += separator;
  return path + name;
}

}  // namespace

std::string StartText(bool engineReady, const std::vector<std::string>& dataFolders,
                      const char* screenNotice) {
  // NOTE: "EditWindow" is the box's long-standing first text, kept on purpose: users and scripts
  // recognize a freshly started, ready program by it.
  if (engineReady) return screenNotice != nullptr ? screenNotice : "EditWindow";
  const std::string before =
      screenNotice != nullptr ? std::string(screenNotice) + "\r\n" : std::string();
  std::string where;
  for (std::size_t i = 0; i < dataFolders.size(); ++i) {
    if (i > 0) where += i + 1 == dataFolders.size() ? " or " : ", ";
    where += dataFolders[i];
  }
  return before +
         "Could not initialize tesseract.\r\nThe English recognition data (eng.traineddata) could "
         "not be loaded from " +
         where + ".";
}

std::vector<std::string> RecognitionDataFolders(const char* workingFolder,
                                                const char* programFolder) {
  std::vector<std::string> folders{Join(workingFolder, "tessdata")};
  if (programFolder[0] != '\0' && std::strcmp(programFolder, workingFolder) != 0) {
    folders.push_back(Join(programFolder, "tessdata"));
  }
  return folders;
}
