// What the program should tell the user, at start-up, about its access to the screen. Not part of
// the Win32 subset: each platform answers it in its own way.
#pragma once

// A plain-language notice when the session will not let the program see the screen (the lens and
// the captures would stay black), with how to get a session that does; null when all is well.
const char* ScreenAccessNotice();

// Why the screen could not be photographed, in the words of the desktop the program runs on; null
// where the name of the failed call says it (Windows: the call and what blocks it there).
const char* ScreenReadFailureNotice();

// A notice that came since the previous call because the session's access to the screen changed
// while the program runs (the user refused to share the screen, or the sharing ended); null when
// nothing changed. The text stays valid until the next call.
const char* TakeScreenAccessChange();
