// The time that time-outs are counted in. Code that waits for a period (the idle watchdog and
// the like) takes a Clock, so that a test can move the time on by hand instead of sleeping;
// the programs use Clock::Steady(), the machine's monotonic clock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace win {

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    virtual ~Clock() = default;

    virtual TimePoint Now() const = 0;

    // Sleeps on `wake` (whose mutex `lock` holds) until `done()` holds or this clock reaches
    // `deadline`; returns done(), as condition_variable::wait_until does.
    virtual bool WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                           const std::function<bool()>& done) = 0;

    // The machine's steady clock, for everyone who is not under test.
    static Clock& Steady();
};

class SteadyClock final : public Clock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }

    bool WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& done) override
    {
        return wake.wait_until(lock, deadline, done);
    }
};

inline Clock& Clock::Steady()
{
    static SteadyClock clock;
    return clock;
}

}  // namespace win
