// Time stamps of log lines, the local time worked out once a second.
#include "base/debuglog/line_clock.h"

namespace debuglog {

timespec LineClock::now()
{
    timespec time{};
    ::clock_gettime(CLOCK_REALTIME, &time);
    return time;
}

const SecondStamp& LineClock::stampOf(const timespec& time)
{
    if (!known_ || time.tv_sec != second_) {
        stamp_ = secondStamp(win::localTimeFromTimeT(time.tv_sec).value_or(win::SystemTime{}));
        second_ = time.tv_sec;
        known_ = true;
    }
    return stamp_;
}

}  // namespace debuglog
