// Line-break normalization of the engine's text.
#pragma once

#include <string>

// Returns `text` with every CR LF, lone CR and lone LF turned into CR LF.
std::string NormalizeLineBreaks(const char* text);
