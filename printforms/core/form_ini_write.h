// Writing one value into a form template as the profile functions do: the key of the section
// (names without regard to ASCII case) is replaced, or added at the section's end, or the section
// is added at the file's end; every other line stays as it was. The value (UTF-8) is written in
// the file's own encoding: code page 1252 for a file that is not UTF-8, as long as the code page
// has its characters.
#pragma once

#include <string>
#include <string_view>

namespace formcore {

std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value);

// Rewrites the file through a temporary file beside it; false when it cannot be read or written.
bool WriteIniValue(const std::string& path, std::string_view section, std::string_view key, std::string_view value);

}  // namespace formcore
