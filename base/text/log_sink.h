// The debug-log hook of the window-free services: the main window routes it to its debug log
// (levels 0 fatal to 4 trace). An empty sink drops the lines.
#pragma once

#include <functional>
#include <string_view>

namespace apptext {

using LogSink = std::function<void(std::string_view text, int level)>;

inline void writeLog(const LogSink& log, std::string_view text, int level)
{
    if (log)
        log(text, level);
}

}  // namespace apptext
