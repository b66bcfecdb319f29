// The one source of time of the programs: the monotonic time that time-outs are counted in and
// the wall time that dates and change times are taken from. Code that waits for a period (the
// idle watchdog and the like) takes a Clock, and code that needs the date or time of day reads
// ProgramClock().WallNow(), so that a test can set and move the time by hand instead of
// sleeping; the programs use Clock::Steady(), the machine's clocks.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace win {

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;

    // Monotonic time, for periods and time-outs.
    virtual TimePoint Now() const = 0;
    // The date and time of day, for what is shown or stored.
    virtual WallTime WallNow() const = 0;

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
    WallTime WallNow() const override { return std::chrono::system_clock::now(); }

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

namespace detail {
inline std::atomic<Clock*>& programClockSlot()
{
    static std::atomic<Clock*> slot{nullptr};
    return slot;
}
}  // namespace detail

// The clock of the running program: Clock::Steady() unless a test put its own in place.
inline Clock& ProgramClock()
{
    Clock* clock = detail::programClockSlot().load();
    return clock ? *clock : Clock::Steady();
}

// Puts a clock in place of the machine's for the whole process (tests); nullptr restores it.
// The clock must outlive its time in place.
inline void SetProgramClock(Clock* clock) { detail::programClockSlot().store(clock); }

// A clock in place for one scope.
class ScopedProgramClock {
public:
    explicit ScopedProgramClock(Clock& clock) { SetProgramClock(&clock); }
    ~ScopedProgramClock() { SetProgramClock(nullptr); }
    ScopedProgramClock(const ScopedProgramClock&) = delete;
    ScopedProgramClock& operator=(const ScopedProgramClock&) = delete;
};

}  // namespace win
