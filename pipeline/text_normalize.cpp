// Line-break normalization of the engine's text.
#include "pipeline/text_normalize.h"

#include <regex>

std::string NormalizeLineBreaks(const char* text) {
  // The alternatives are tried in order, so a CR LF pair matches as one break.
  static const std::regex kLineBreak("\r\n|\r|\n");
  return std::regex_replace(text, kLineBreak, "\r\n");
}
