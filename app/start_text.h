// What the text box says before the first capture.
#pragma once

#include <string>
#include <vector>

// "EditWindow" when the program can read the screen; otherwise lines, separated by CR LF, that
// say what keeps it from doing so and where it looked. `engineReady` tells whether the
// recognition engine was initialized, `dataFolders` are the folders the data was looked for in,
// `screenNotice` (may be null) says why the session hides the screen.
std::string StartText(bool engineReady, const std::vector<std::string>& dataFolders,
                      const char* screenNotice = nullptr);

// The folders, each a full path ending in "tessdata", where the recognition data is looked for,
// in order: the working folder's, then the one beside the program when that is another folder
// (`programFolder` may be empty: not known).
std::vector<std::string> RecognitionDataFolders(const char* workingFolder,
                                                const char* programFolder);
