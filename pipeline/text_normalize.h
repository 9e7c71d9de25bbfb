// Line-break normalization of the engine's text and its bounded copy into the text buffer.
#pragma once

#include <cstddef>
#include <string>

// Returns `text` with every CR LF, lone CR and lone LF turned into CR LF.
std::string NormalizeLineBreaks(const char* text);

// Copies `normalized` and a terminating NUL to `textBuffer`, never writing more than
// `textBufferSize` bytes. When it does not fit, keeps the longest prefix that fits without ending
// between the CR and the LF of a line break. Returns the number of text bytes copied (NUL not
// counted); a buffer of size 0 is left untouched.
std::size_t CopyTextBounded(const std::string& normalized, char* textBuffer,
                            std::size_t textBufferSize);
