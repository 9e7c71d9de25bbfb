// The screen-access notice on Windows: the Magnification API sees every desktop session.
#include "platform/session_notice.h"

const char* ScreenAccessNotice() { return nullptr; }

const char* ScreenReadFailureNotice() { return nullptr; }

const char* TakeScreenAccessChange() { return nullptr; }
