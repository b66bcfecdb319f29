// The idle watchdog's thread and its start-or-signal step.
#include "base/core/idle_watchdog.h"

// The auto-reset event of the watchdog: a signal wakes one wait and is then used up; several
// signals during one wait count as one.
struct IdleWatchdog::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    bool signalled = false;
    bool stopping = false;
};

IdleWatchdog::IdleWatchdog(std::function<void()> requestRestart, const std::atomic<bool>& closing,
                           const std::atomic<int>& modalCounter,
                           std::chrono::milliseconds timeout, win::Clock& clock)
    : requestRestart_(std::move(requestRestart)), closing_(closing), modalCounter_(modalCounter),
      timeout_(timeout), clock_(clock), shared_(std::make_shared<Shared>())
{
}

IdleWatchdog::~IdleWatchdog()
{
    Stop();
}

void IdleWatchdog::StartOrSignal(bool allowed)
{
    if (allowed && !started_.load()) {
        std::lock_guard lock(startMutex_);
        if (!started_.load()) {
            {
                std::lock_guard stateLock(shared_->mutex);
                if (shared_->stopping)
                    return;
            }
            thread_ = std::thread(&IdleWatchdog::run, this, shared_);
            started_ = true;
            return;
        }
    }
    Signal();
}

void IdleWatchdog::Signal()
{
    if (!started_.load())
        return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->signalled = true;
    }
    shared_->wake.notify_one();
}

bool IdleWatchdog::IsStarted() const
{
    return started_.load();
}

void IdleWatchdog::Stop()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->signalled = true;
    }
    shared_->wake.notify_one();
    std::lock_guard lock(startMutex_);
    if (thread_.joinable())
        thread_.join();
}

void IdleWatchdog::run(std::shared_ptr<Shared> shared)
{
    std::unique_lock lock(shared->mutex);
    for (;;) {
        const bool signalled = clock_.WaitUntil(shared->wake, lock, clock_.Now() + timeout_,
                                                [&] { return shared->signalled; });
        shared->signalled = false;
        const bool closing = closing_.load() || shared->stopping;
        if (closing)
            return;
        if (signalled)
            continue;  // activity: a new full period begins
        if (modalCounter_.load() == 0) {
            lock.unlock();
            requestRestart_();
            return;
        }
        // A modal box or dialog is open: wait another full period.
    }
}
