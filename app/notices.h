// What the program tells the user when something fails: one line each, the same words in the
// text box, on the standard error stream (common/report.h) and in message boxes.
#pragma once

#include <string>

#include "platform/seam.h"

// The text box's notice after "out.png" could not be written in `folder`.
std::string WriteFailureNotice(const char* folder, const std::string& reason);
// The line above the recognized text after "cropped.bmp" could not be written in `folder`.
std::string CutOutFailureNotice(const char* folder, const std::string& reason);
// The text box's notice after the screen could not be photographed; `failedCall` names the
// system call that refused.
std::string CaptureFailureNotice(const std::string& failedCall);
// The text box's notice when the photograph could not be prepared for recognition.
std::string RecognitionMemoryNotice();
// The message of a second start in `folder`, where the program already runs.
std::string AlreadyRunningMessage(const char* folder);
// The message when the magnification runtime cannot start.
std::string MagnifierFailureMessage();
// The message when the window system refuses the program's window; `what` names the call.
std::string WindowFailureMessage(const char* what);
// The message when the main window's class or the main window itself cannot be made: the
// long-standing "Program requires Windows NT!" line, then what failed and what to do.
std::string SetUpFailureMessage(const char* what);

// Says `message` on the standard error stream and in a modal message box with the program's
// caption and the error icon; returns once the user has closed the box.
void ShowStartFailure(const std::string& message);
// Says `message` like ShowStartFailure, for a second start in a folder whose claim `holder`'s
// process holds: brings `holder` forward (when known) and shows the box above it, owned by it.
void ShowAlreadyRunning(const std::string& message, HWND holder);
