// Mail text in log lines: control characters written escaped, so a mail cannot forge a line,
// and traces cut to their first characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace emailstore {

inline constexpr std::size_t kTraceLength = 2000;

// CR as "\r", LF as "\n", tab as "\t", other bytes below 0x20 and DEL as "\xNN"; the backslash
// doubled. At most maxLength bytes of the source are used.
std::string LogSafe(std::string_view text, std::size_t maxLength = std::string::npos);

}  // namespace emailstore
