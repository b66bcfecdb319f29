// Worker threads of the address page and the main window. Each sleeps on an auto-reset
// wake-up (or runs once), touches no window and reports through a callback that its owner
// turns into a posted user event. A thread is stopped cooperatively: a stop flag, an interrupt
// of the statement it runs, and a bounded wait; one that does not end in time is left to end
// by itself (never killed), and from then on its reports and log lines are dropped.
#pragma once

#include "base/text/log_sink.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace addresscore {

// The debug log as the threads write it: a text and its level (0 fatal .. 4 trace).
using LogFunction = apptext::LogSink;

// What the owner and its thread share; it lives as long as either of them holds it.
class WorkerSignals {
public:
    explicit WorkerSignals(LogFunction log = {});

    // Auto-reset wake-up: wake-ups that arrive while the thread is busy collapse into one.
    void Wake();
    void RequestStop();
    bool StopRequested() const;

    // Waits without limit for a wake-up or the stop request and consumes the wake-up; false
    // when the thread is to stop.
    bool WaitForWork();
    // Sleeps for the duration unless asked to stop first; false when the thread is to stop.
    bool SleepFor(std::chrono::milliseconds duration);

    // Calls report unless a stop was requested. A stop request waits for a running report, so
    // after Stop no report arrives at an owner that may already be gone.
    bool Report(const std::function<void()>& report);
    // Writes a log line unless the owner has let go of the thread.
    void Log(std::string_view text, int level);

    void MarkFinished();
    bool IsFinished() const;
    bool WaitFinished(std::chrono::milliseconds timeout);
    // The owner stops listening: log lines from now on are dropped.
    void Release();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    bool wake_ = false;
    bool finished_ = false;

    std::mutex outsideMutex_;  // held while a report or a log line leaves the thread
    bool released_ = false;
    LogFunction log_;
};

// Owns one thread at a time.
class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread();  // stops the thread, waiting at most one second
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs body on a new thread; signals are marked finished when it returns. False while a
    // thread of this owner still runs.
    bool Start(std::shared_ptr<WorkerSignals> signals, std::function<void()> body);
    // Asks the thread to stop, calls interrupt to break off its running statement and waits
    // at most timeout. True when no thread runs any more.
    bool Stop(std::chrono::milliseconds timeout, const std::function<void()>& interrupt = {});
    bool IsRunning() const;
    // Waits at most timeout for the thread to end by itself; true when it has ended.
    bool WaitFinished(std::chrono::milliseconds timeout);
    void Wake();

private:
    std::shared_ptr<WorkerSignals> signals_;
    std::thread thread_;
};

// A run of a worker whose state (signals, a transaction and run()) is made anew for every start,
// so that a thread that did not end in time keeps the state it had. Starts nothing while the
// thread still runs; otherwise makes the state, starts run() on it and keeps it in current.
template <class State, class MakeState>
bool StartWorkerRun(WorkerThread& thread, std::shared_ptr<State>& current, const LogFunction& log,
                    MakeState&& makeState)
{
    if (thread.IsRunning())
        return false;
    std::shared_ptr<State> state = makeState();
    state->signals = std::make_shared<WorkerSignals>(log);
    if (!thread.Start(state->signals, [state] { state->run(); }))
        return false;
    current = std::move(state);
    return true;
}

// Stops the run of current, breaking off the statement its transaction runs; true when no
// thread runs any more (and at once when none was started).
template <class State>
bool StopWorkerRun(WorkerThread& thread, const std::shared_ptr<State>& current, std::chrono::milliseconds timeout)
{
    if (!current)
        return true;
    return thread.Stop(timeout, [state = current] { state->transaction.Interrupt(); });
}

}  // namespace addresscore
