// Small text rules of the form printer: ASCII-only case folding (names in templates and data
// headers), the trimming of blanks and the lines of a printed value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace formcore {

std::string AsciiUpper(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
// Blanks and tabs cut from both ends.
std::string TrimBlanks(std::string_view text);
// The lines of a value: it breaks at CR LF, at a CR alone and at an LF alone. An empty value is
// one empty line.
std::vector<std::string> TextLines(std::string_view text);

}  // namespace formcore
