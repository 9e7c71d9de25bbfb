// The screen cast's restore token: the desktop's record that the user let Scrivlume share a
// monitor, so that a later start needs no picker. Kept in the user's state folder,
// $XDG_STATE_HOME/scrivlume (by default ~/.local/state/scrivlume), a folder of mode 700, in a
// file of mode 600 that is always written whole. Internal to the Wayland portal client.
#pragma once

#include <string>

// The folder that keeps Scrivlume's state; empty when neither XDG_STATE_HOME nor HOME names an
// absolute folder.
std::string StateFolder();

// The kept token; empty when there is none, or when the file is not a plain file of this user's
// holding one line of printable characters.
std::string ReadRestoreToken();

// Keeps `token` in place of the one kept before; false when it could not be written.
bool KeepRestoreToken(const std::string& token);

// Forgets the kept token (a token is good for one start only).
void ForgetRestoreToken();
