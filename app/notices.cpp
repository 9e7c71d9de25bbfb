// The program's failure messages.
#include "app/notices.h"

#include "common/report.h"
#include "platform/seam.h"
#include "platform/session_notice.h"

std::string WriteFailureNotice(const char* folder, const std::string& reason) {
  return std::string("Could not write out.png in ") + folder + ": " + reason;
}

std::string CutOutFailureNotice(const char* folder, const std::string& reason) {
  return std::string("Could not write cropped.bmp in ") + folder + ": " + reason;
}

std::string CaptureFailureNotice(const std::string& failedCall) {
  if (const char* words = ScreenReadFailureNotice(); words != nullptr) {
    return std::string("Could not capture the screen: ") + words;
  }
  return std::string("Could not capture the screen: ") + failedCall +
         " failed (the screen cannot be read while the session is locked or a secure desktop "
         "shows). Try again when the screen is back.";
}

std::string RecognitionMemoryNotice() {
  return "Could not read the photograph: out of memory. out.png was written; close some "
         "programs and try again.";
}

std::string AlreadyRunningMessage(const char* folder) {
  return std::string("Scrivlume already runs in the folder ") + folder +
         ". Use the Scrivlume window that is open, or start Scrivlume from another folder.";
}

std::string MagnifierFailureMessage() {
  return "Could not start the magnifier (MagInitialize failed). Scrivlume needs the Windows "
         "Magnification API (Magnification.dll, part of the Windows desktop); restart Windows "
         "and try again.";
}

std::string WindowFailureMessage(const char* what) {
  return std::string("Could not create Scrivlume's window (") + what +
         " failed). Close some windows or programs and start Scrivlume again.";
}

std::string SetUpFailureMessage(const char* what) {
  return "Program requires Windows NT! " + WindowFailureMessage(what);
}

// NOTE: a Windows program has no standard error stream to show; the box is what the user sees.
// Elsewhere the line also reaches a terminal or the session's log.
void ShowStartFailure(const std::string& message) {
  ReportError(message);
  MessageBoxA(nullptr, message.c_str(), "Scrivlume", MB_OK | MB_ICONERROR);
}

void ShowAlreadyRunning(const std::string& message, HWND holder) {
  ReportError(message);
  // NOTE: the running window is topmost: an unowned box would open under it. Owned by it, the box
  // stays above it (an owned window is always above its owner, also when the owner is put back on
  // top), and MB_TOPMOST | MB_SETFOREGROUND bring it to the front with the focus.
  if (holder != nullptr) SetForegroundWindow(holder);
  MessageBoxA(holder, message.c_str(), "Scrivlume",
              MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
}
