// The mirror's worker thread and its bounded stop.
#include "wabsync/engine/sync_runner.h"

namespace wabsync {

SyncRunner::SyncRunner(SyncWAB& engine, apptext::LogSink log, std::chrono::milliseconds stopWait)
    : engine_(engine), log_(std::move(log)), stopWait_(stopWait)
{
}

SyncRunner::~SyncRunner()
{
    StopSync();
    if (thread_.joinable())
        thread_.detach();
}

bool SyncRunner::isRunning() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

// Reaps a finished worker. thread_ must not be joinable when StartSync assigns a new thread, since
// assigning over a joinable std::thread terminates the program.
void SyncRunner::joinIfEnded()
{
    std::unique_lock lock(mutex_);
    if (!running_ && thread_.joinable()) {
        lock.unlock();
        thread_.join();
    }
}

void SyncRunner::StartSync(const std::string& userName)
{
    joinIfEnded();
    {
        std::lock_guard lock(mutex_);
        if (running_ || thread_.joinable())
            return;
        running_ = true;
    }
    // Cleared only past the guard above, so a refused start cannot take back a stop already asked
    // of the held run.
    stop_ = false;
    thread_ = std::thread([this, userName] {
        engine_.Run(userName, stop_);
        std::lock_guard lock(mutex_);
        running_ = false;
        ended_.notify_all();
    });
}

void SyncRunner::StopSync()
{
    stop_ = true;
    if (!thread_.joinable())
        return;
    apptext::writeLog(log_, "StopSync - stopping synchronization", 4);
    // On timeout thread_ stays joinable: a later StartSync either finds the run still going and
    // returns, or joins the thread once it has ended.
    if (!waitForEnd(stopWait_)) {
        apptext::writeLog(log_, "StopSync - thread did not terminate within the wait, left to end by itself", 1);
        return;
    }
    thread_.join();
}

bool SyncRunner::waitForEnd(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // True at once when no run was ever started, as running_ begins false.
    return ended_.wait_for(lock, timeout, [this] { return !running_; });
}

}  // namespace wabsync
