// The line format of the debug log DEBUG.LOG, binding for every program that writes that file:
// local date, time with milliseconds, level and the caller's text, ended by CR LF.
#pragma once

#include "platform/win/oledate.h"

#include <string>
#include <string_view>

namespace debuglog {

// Levels of a log line; lines above the writer's threshold are dropped.
inline constexpr int kFatal = 0;
inline constexpr int kError = 1;
inline constexpr int kWarning = 2;
inline constexpr int kImportant = 3;
inline constexpr int kTrace = 4;

// "%04d%02d%02d %02d:%02d:%02d:%03d - %d - %s\r\n" of the time, the level and the text; the
// text is taken unchanged, line breaks inside it included.
std::string formatLine(const win::SystemTime& time, int level, std::string_view text);

// The same stamped with the local time now.
std::string formatLineNow(int level, std::string_view text);

}  // namespace debuglog
