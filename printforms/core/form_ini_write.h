// Writing one value into a form template as the profile functions do: the key's line of the
// section (names without regard to ASCII case) is replaced, or the key is added after the
// section's last line, or the section is added at the file's end; every other byte of the file,
// line ends included, stays as it was. The value (UTF-8) is written in the file's own encoding
// (read by the shared rule of platform/win/cp1252.h): code page 1252 for a code-page file, as
// long as the code page has its characters; only a value the code page lacks turns a code-page
// file into UTF-8 whole, each of its characters kept.
#pragma once

#include <string>
#include <string_view>

namespace formcore {

std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value);

// Rewrites the file through a temporary file beside it (keeping the group and the group's access
// it had, platform/win/file_modes.h); false when it cannot be read or written, with the German
// sentence of the error box naming the file and the cause in *problem.
bool WriteIniValue(const std::string& path, std::string_view section, std::string_view key, std::string_view value,
                   std::string* problem = nullptr);

}  // namespace formcore
