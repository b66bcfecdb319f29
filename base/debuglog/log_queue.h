// The pending lines of a buffered log and its writer loop, shared by the main program's debug
// log and the console programs' log: callers append time-stamped lines to a buffer of this
// process under a lock of the process and wake the writer when the buffer was empty; the writer
// takes everything pending and appends it to the open file under the log's named mutex, pausing
// after each write so that a burst of lines goes out in few writes (a stop ends the pause). The
// named mutex is taken once per write, not per line: the buffer is this process's own, and only
// the file is shared with the other programs that write it.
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
    enum class Append { Queued, OutOfMemory };

    // The mutex guards every write into the file; it must outlive the queue.
    explicit LogQueue(win::NamedMutex& mutex) : mutex_(mutex) {}

    // Formats the line ("%04d%02d%02d ... - level - text") and appends it; wakes the writer
    // when nothing was pending before. Never waits for the named mutex, so a thread that owns
    // it may append too. A line that cannot be queued is lost.
    Append append(int level, std::string_view text);
    bool pending() const { return pending_.load(); }
    // Wakes the writer (auto-reset: several wakes before it runs count once).
    void wake();
    // Drops what is pending.
    void clear();

    // The writer thread's loop over the open file: waits for a wake, writes what is pending,
    // and ends once `stop()` holds and nothing is pending. A write that fails loses its lines;
    // lines whose write cannot get the named mutex in time are kept and tried again with the
    // lines that came meanwhile, in their order.
    void runWriter(int fd, const std::function<bool()>& stop);

private:
    void waitForWake();
    // Moves the pending lines behind those in `taken`; true when `taken` then holds any.
    bool take(std::string& taken);
    // The pause after a write; ends early once `stop()` holds (the stop wakes the writer).
    void pauseUnlessStopped(const std::function<bool()>& stop);

    win::NamedMutex& mutex_;
    std::mutex bufferMutex_;
    std::string buffer_;                // guarded by bufferMutex_
    std::atomic<bool> pending_{false};  // buffer_ holds lines
    std::mutex wakeMutex_;
    std::condition_variable wakeChanged_;
    bool woken_ = false;
};

}  // namespace debuglog
