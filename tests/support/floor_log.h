// The log line of a benchmark's floor: one line per statement in the debug log's format (local
// time with milliseconds, level, text), appended through the buffered stream it is given, as
// any program that logs its statements would at least do.
#pragma once

#include <cstdio>
#include <ctime>
#include <string_view>

namespace testsupport {

inline void AppendFloorLogLine(std::FILE* log, std::string_view text)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    std::fprintf(log, "%04d%02d%02d %02d:%02d:%02d:%03d - 4 - %.*s\r\n", local.tm_year + 1900, local.tm_mon + 1,
                 local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1000000),
                 static_cast<int>(text.size()), text.data());
}

}  // namespace testsupport
