// The pending lines of a buffered log and the writer loop.
#include "base/debuglog/log_queue.h"

#include "base/debuglog/debug_log_file.h"
#include "base/debuglog/debug_log_line.h"

#include <chrono>
#include <new>
#include <thread>

namespace debuglog {

namespace {

constexpr std::size_t kGrowth = 10000;
constexpr auto kPauseAfterWrite = std::chrono::milliseconds(50);

bool owned(win::WaitResult result)
{
    return result == win::WaitResult::Signaled || result == win::WaitResult::Abandoned;
}

}  // namespace

LogQueue::Append LogQueue::append(int level, std::string_view text)
{
    std::string line;
    try {
        line = formatLineNow(level, text);
    } catch (const std::bad_alloc&) {
        return Append::OutOfMemory;
    }
    if (!owned(mutex_.wait(kMutexTimeoutMs)))
        return Append::MutexTimeout;
    try {
        if (buffer_.size() + line.size() >= buffer_.capacity())
            buffer_.reserve(buffer_.size() + line.size() + kGrowth);
        buffer_ += line;
    } catch (const std::bad_alloc&) {
        mutex_.release();
        return Append::OutOfMemory;
    }
    pending_ = true;
    mutex_.release();
    wake();
    return Append::Queued;
}

void LogQueue::wake()
{
    {
        std::lock_guard lock(wakeMutex_);
        woken_ = true;
    }
    wakeChanged_.notify_one();
}

void LogQueue::waitForWake()
{
    std::unique_lock lock(wakeMutex_);
    wakeChanged_.wait(lock, [&] { return woken_; });
    woken_ = false;
}

bool LogQueue::clear()
{
    if (!owned(mutex_.wait(kMutexTimeoutMs)))
        return false;
    buffer_.clear();
    pending_ = false;
    mutex_.release();
    return true;
}

void LogQueue::pauseUnlessStopped(const std::function<bool()>& stop)
{
    // A stop ends the pause at once: the rest is written without waiting out the pause, so
    // the end of a program does not wait for it. Lines appended meanwhile wait for its end.
    std::unique_lock lock(wakeMutex_);
    wakeChanged_.wait_for(lock, kPauseAfterWrite, stop);
}

void LogQueue::runWriter(int fd, const std::function<bool()>& stop)
{
    while (!stop() || pending_.load()) {
        waitForWake();
        if (!owned(mutex_.wait(kMutexTimeoutMs)))
            continue;
        std::string taken;
        taken.swap(buffer_);
        pending_ = false;
        mutex_.release();
        if (taken.empty())
            continue;
        if (owned(mutex_.wait(kMutexTimeoutMs))) {
            // A failed write loses these lines; there is nowhere else to report it.
            (void)writeAtEnd(fd, taken);
            mutex_.release();
        }
        pauseUnlessStopped(stop);
    }
}

}  // namespace debuglog
