// The time stamps of a log's lines, read from the machine's real-time clock. The local time of
// a second is worked out once, for its first line, and its stamp kept for the lines that follow
// within the same second; a line of another second (the next one, or an earlier one after the
// clock was set back) works it out anew. A change of daylight-saving time falls on a whole
// second, so every line carries the local time the system gives for its moment.
#pragma once

#include "base/debuglog/debug_log_line.h"

#include <ctime>

namespace debuglog {

class LineClock {
public:
    // The machine's real-time clock now.
    static timespec now();

    // The stamp of the second of `time` (seconds since the epoch, as local time). The
    // reference stays valid until the next call.
    const SecondStamp& stampOf(const timespec& time);
    static int millisecondsOf(const timespec& time) { return static_cast<int>(time.tv_nsec / 1000000); }

private:
    std::time_t second_ = 0;
    bool known_ = false;
    SecondStamp stamp_;
};

}  // namespace debuglog
