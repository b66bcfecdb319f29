// Small text rules of the form printer: ASCII-only case folding (names in templates and data
// headers) and the trimming of blanks.
#pragma once

#include <string>
#include <string_view>

namespace formcore {

std::string AsciiUpper(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
// Blanks and tabs cut from both ends.
std::string TrimBlanks(std::string_view text);

}  // namespace formcore
