// Formatting of one debug log line.
#include "base/debuglog/debug_log_line.h"

#include <cstdio>

namespace debuglog {

std::string formatLine(const win::SystemTime& time, int level, std::string_view text)
{
    char stamp[160];  // room for eight ints of any value
    const int n = std::snprintf(stamp, sizeof stamp, "%04d%02d%02d %02d:%02d:%02d:%03d - %d - ",
                                time.year, time.month, time.day, time.hour, time.minute,
                                time.second, time.milliseconds, level);
    std::string line;
    line.reserve(static_cast<std::size_t>(n) + text.size() + 2);
    line.append(stamp, static_cast<std::size_t>(n));
    line.append(text);
    line.append("\r\n");
    return line;
}

std::string formatLineNow(int level, std::string_view text)
{
    return formatLine(win::localTimeNow(), level, text);
}

}  // namespace debuglog
