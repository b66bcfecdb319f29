// Stop flag, wake-up, reports and bounded stop of the worker threads.
#include "records/address/core/worker_thread.h"

namespace addresscore {

// Connects an owner with its worker through two locks. The inner one guards the stop, wake and
// finished flags, whose changes are announced on one condition variable; the outer one is held
// while a callback runs. Code needing both at once takes the outer one first. Stopping sets the
// flag, interrupts, waits for the finished mark and then joins or detaches the thread.
WorkerSignals::WorkerSignals(LogFunction log) : log_(std::move(log)) {}

void WorkerSignals::Wake() {
    {
        std::lock_guard lock(mutex_);
        wake_ = true;
    }
    changed_.notify_all();
}

void WorkerSignals::RequestStop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    // Wait for a report that is on its way out; none starts after this.
    std::lock_guard outside(outsideMutex_);
}

bool WorkerSignals::StopRequested() const {
    std::lock_guard lock(mutex_);
    return stop_;
}

bool WorkerSignals::WaitForWork() {
    std::unique_lock lock(mutex_);
    // The flag is checked before sleeping, so a wake-up sent while the thread was busy is not
    // lost.
    changed_.wait(lock, [this] { return stop_ || wake_; });
    wake_ = false;
    return !stop_;
}

bool WorkerSignals::SleepFor(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    // A wake-up does not shorten this sleep; it stays pending for the next WaitForWork.
    changed_.wait_for(lock, duration, [this] { return stop_; });
    return !stop_;
}

// The report runs under the outer lock, which is not recursive, so it must not call Report, Log or
// RequestStop on the same signals.
bool WorkerSignals::Report(const std::function<void()>& report) {
    std::lock_guard outside(outsideMutex_);
    if (StopRequested() || !report)
        return false;
    report();
    return true;
}

void WorkerSignals::Log(std::string_view text, int level) {
    std::lock_guard outside(outsideMutex_);
    // Unlike reports, log lines still go out after a stop request, until the owner releases the
    // signals.
    if (!released_ && log_)
        log_(text, level);
}

void WorkerSignals::MarkFinished() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

bool WorkerSignals::IsFinished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

bool WorkerSignals::WaitFinished(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return finished_; });
}

void WorkerSignals::Release() {
    std::lock_guard outside(outsideMutex_);
    released_ = true;
}

WorkerThread::~WorkerThread() { Stop(std::chrono::milliseconds(1000)); }

bool WorkerThread::Start(std::shared_ptr<WorkerSignals> signals, std::function<void()> body) {
    if (IsRunning() || !signals)
        return false;
    // Assigning to a std::thread that is still joinable would end the program.
    if (thread_.joinable())
        thread_.join();  // ended by itself earlier
    signals_ = std::move(signals);
    // The thread keeps its own reference to the signals, so they remain valid after a detach.
    thread_ = std::thread([signals = signals_, body = std::move(body)] {
        body();
        signals->MarkFinished();
    });
    return true;
}

bool WorkerThread::Stop(std::chrono::milliseconds timeout, const std::function<void()>& interrupt) {
    if (!signals_)
        return true;
    signals_->RequestStop();
    // Comes after the stop flag, so that a body whose statement breaks off already finds the stop
    // requested.
    if (interrupt)
        interrupt();
    const bool ended = signals_->WaitFinished(timeout);
    if (ended) {
        if (thread_.joinable())
            thread_.join();
    } else {
        // It holds everything it uses through its own references, so it may end later alone.
        signals_->Release();
        if (thread_.joinable())
            thread_.detach();
    }
    // Without signals the owner counts as idle, so a new thread can be started even while a
    // detached one is still ending.
    signals_.reset();
    return ended;
}

bool WorkerThread::IsRunning() const { return signals_ && !signals_->IsFinished(); }

bool WorkerThread::WaitFinished(std::chrono::milliseconds timeout) {
    return !signals_ || signals_->WaitFinished(timeout);
}

void WorkerThread::Wake() {
    if (signals_)
        signals_->Wake();
}

}  // namespace addresscore
