// What the text box says before the first capture.
#pragma once

#include <string>

// "EditWindow" when the program can read the screen; otherwise lines, separated by CR LF, that
// say what keeps it from doing so and where it looked. `engineReady` tells whether the
// recognition engine was initialized, `workingFolder` is the folder the data was looked for in,
// `screenNotice` (may be null) says why the session hides the screen.
std::string StartText(bool engineReady, const char* workingFolder,
                      const char* screenNotice = nullptr);
