// What the text box says before the first capture.
#include "app/start_text.h"

#include <cstring>

std::string StartText(bool engineReady, const char* workingFolder, const char* screenNotice) {
  if (engineReady) return screenNotice != nullptr ? screenNotice : "EditWindow";
  const std::string before =
      screenNotice != nullptr ? std::string(screenNotice) + "\r\n" : std::string();
  // The folder comes from the system in its own form: Windows paths have no forward slash, and
  // every absolute Linux path has one.
  const char separator = std::strchr(workingFolder, '/') != nullptr ? '/' : '\\';
  std::string dataFolder = workingFolder;
  if (!dataFolder.empty() && dataFolder.back() != separator) dataFolder += separator;
  dataFolder += "tessdata";
  return before +
         "Could not initialize tesseract.\r\nThe English recognition data (eng.traineddata) could "
         "not be loaded from " +
         dataFolder + ".";
}
