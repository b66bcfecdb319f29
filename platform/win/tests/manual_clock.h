// A clock for tests that stands still until the test moves it on; its wall time starts where
// the test sets it and moves with it. Advance returns only once
// every thread sleeping in WaitUntil has seen the new time (and gone back to sleep or left its
// wait), so what a test checks next never depends on how fast the machine is. A sleeper may free
// its mutex and condition variable as soon as its WaitUntil returns.
#pragma once

#include "platform/win/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace wintest {

class ManualClock final : public win::Clock {
public:
    ManualClock() = default;
    explicit ManualClock(WallTime wallStart) : wallStart_(wallStart) {}

    TimePoint Now() const override
    {
        std::lock_guard guard(mutex_);
        ++readings_;
        changed_.notify_all();
        return now_;
    }

    WallTime WallNow() const override
    {
        std::lock_guard guard(mutex_);
        return wallStart_ + std::chrono::duration_cast<WallTime::duration>(now_ - TimePoint{});
    }

    bool WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& done) override
    {
        Waiter self{&wake, lock.mutex(), 0, 0, false};
        {
            std::lock_guard guard(mutex_);
            self.seen = epoch_;
            waiters_.push_back(&self);
            ++waitsBegun_;
        }
        changed_.notify_all();
        for (;;) {
            if (done())
                break;
            TimePoint now;
            {
                std::lock_guard guard(mutex_);
                now = now_;
                self.seen = epoch_;
            }
            changed_.notify_all();
            if (now >= deadline)
                break;
            wake.wait(lock);
        }
        const bool result = done();
        // The caller may free its mutex and condition variable as soon as this returns: the
        // record leaves only once no Advance is about to touch them. While one is, the caller's
        // mutex is let go, so that Advance can take it, and that Advance returns only once the
        // caller holds its mutex again, as it would have without the pause.
        {
            std::unique_lock guard(mutex_);
            while (self.inUse > 0) {
                self.leaving = true;
                guard.unlock();
                lock.unlock();
                guard.lock();
                changed_.wait(guard, [&] { return self.inUse == 0; });
                guard.unlock();
                lock.lock();
                guard.lock();
            }
            waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &self));
        }
        changed_.notify_all();
        return result;
    }

    // Moves the time on and wakes every sleeper; true once each of them has looked at the new
    // time.
    bool Advance(Duration by)
    {
        // The sleepers, each marked in use: a sleeper may see the new time at once, but its
        // record (with its mutex and condition variable) stays until it is woken here.
        std::vector<Waiter*> sleepers;
        std::uint64_t epoch = 0;
        {
            std::lock_guard guard(mutex_);
            now_ += by;
            epoch = ++epoch_;
            for (Waiter* waiter : waiters_) {
                ++waiter->inUse;
                sleepers.push_back(waiter);
            }
        }
        for (Waiter* waiter : sleepers) {
            // Taking the sleeper's mutex first: it is either still before its look at the time
            // (and will see the new one) or asleep (and gets the notification).
            { std::lock_guard sleeper(*waiter->mutex); }
            waiter->wake->notify_all();
            {
                std::lock_guard guard(mutex_);
                --waiter->inUse;
            }
            changed_.notify_all();
        }
        std::unique_lock guard(mutex_);
        return changed_.wait_for(guard, kFailureBound, [&] {
            return std::all_of(waiters_.begin(), waiters_.end(),
                               [&](const Waiter* w) { return w->seen >= epoch && !w->leaving; });
        });
    }

    // Waits until `count` waits have begun since the clock was made; false after the failure
    // bound (real time, only against a hang).
    bool AwaitWaits(int count)
    {
        std::unique_lock guard(mutex_);
        return changed_.wait_for(guard, kFailureBound, [&] { return waitsBegun_ >= count; });
    }

    // How often the time has been read (Now) since the clock was made. Code that polls and looks
    // at the clock between polls shows by its readings how far it has come.
    int Readings() const
    {
        std::lock_guard guard(mutex_);
        return readings_;
    }

    // Waits until the time has been read `count` times since the clock was made; false after
    // the failure bound (real time, only against a hang).
    bool AwaitReadings(int count) const
    {
        std::unique_lock guard(mutex_);
        return changed_.wait_for(guard, kFailureBound, [&] { return readings_ >= count; });
    }

    int WaitsBegun() const
    {
        std::lock_guard guard(mutex_);
        return waitsBegun_;
    }

    // Threads inside WaitUntil now.
    int Waiting() const
    {
        std::lock_guard guard(mutex_);
        return static_cast<int>(waiters_.size());
    }

private:
    struct Waiter {
        std::condition_variable* wake;
        std::mutex* mutex;
        std::uint64_t seen;  // the last time change this waiter looked at
        int inUse = 0;       // Advance calls about to wake it
        bool leaving = false;  // past its wait, taking its mutex back after such a call
    };

    static constexpr std::chrono::seconds kFailureBound{30};

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int readings_ = 0;
    TimePoint now_{};
    WallTime wallStart_{};
    std::uint64_t epoch_ = 0;
    int waitsBegun_ = 0;
    std::vector<Waiter*> waiters_;
};

}  // namespace wintest
