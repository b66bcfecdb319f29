// The pending lines of a buffered log and its writer loop, shared by the main program's debug
// log and the console programs' log: callers append time-stamped lines under the log's named
// mutex and wake the writer; the writer takes everything pending under the mutex and appends it
// to the open file under the mutex again, pausing after each write so that a burst of lines
// goes out in few writes (a stop ends the pause).
#pragma once

#include "platform/win/named_mutex.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace debuglog {

class LogQueue {
public:
    enum class Append { Queued, MutexTimeout, OutOfMemory };

    // The mutex guards the pending text and the file; it must outlive the queue.
    explicit LogQueue(win::NamedMutex& mutex) : mutex_(mutex) {}

    // Formats the line ("%04d%02d%02d ... - level - text") and appends it, waiting for the
    // mutex at most kMutexTimeoutMs; then wakes the writer. The calling thread may already own
    // the mutex. A line that cannot be queued is lost.
    Append append(int level, std::string_view text);
    bool pending() const { return pending_.load(); }
    // Wakes the writer (auto-reset: several wakes before it runs count once).
    void wake();
    // Drops what is pending; false when the mutex could not be had in time.
    bool clear();

    // The writer thread's loop over the open file: waits for a wake, writes what is pending,
    // and ends once `stop()` holds and nothing is pending. A write that fails or waits too long
    // for the mutex loses its lines.
    void runWriter(int fd, const std::function<bool()>& stop);

private:
    void waitForWake();
    // The pause after a write; ends early once `stop()` holds (the stop wakes the writer).
    void pauseUnlessStopped(const std::function<bool()>& stop);

    win::NamedMutex& mutex_;
    std::string buffer_;                // guarded by mutex_
    std::atomic<bool> pending_{false};  // buffer_ holds lines
    std::mutex wakeMutex_;
    std::condition_variable wakeChanged_;
    bool woken_ = false;
};

}  // namespace debuglog
