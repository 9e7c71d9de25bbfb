// Line-break normalization and the bounded copy into the text buffer.
#include "pipeline/text_normalize.h"

#include <algorithm>
#include <cstring>
#include <regex>

std::string NormalizeLineBreaks(const char* text) {
  // The alternatives are tried in order, so a CR LF pair matches as one break.
  static const std::regex kLineBreak("\r\n|\r|\n");
  return std::regex_replace(text, kLineBreak, "\r\n");
}

std::size_t CopyTextBounded(const std::string& normalized, char* textBuffer,
                            std::size_t textBufferSize) {
  if (textBufferSize == 0) return 0;
  std::size_t length = std::min(normalized.size(), textBufferSize - 1);
  // After normalization every CR is followed by its LF; cutting between them would leave a lone
  // CR, which is itself a line break in a different convention.
  if (length < normalized.size() && length > 0 && normalized[length - 1] == '\r') --length;
  std::memcpy(textBuffer, normalized.data(), length);
  textBuffer[length] = '\0';
  return length;
}
