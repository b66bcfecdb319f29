// The pending lines of a buffered log and the writer loop.
#include "base/debuglog/log_queue.h"

#include "base/debuglog/debug_log_file.h"
#include "base/debuglog/debug_log_line.h"

#include <algorithm>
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
    bool wasEmpty = false;
    {
        std::lock_guard lock(bufferMutex_);
        try {
            // At least kGrowth more, and at least double, so a burst of lines is not copied
            // again for every few lines that arrive.
            if (buffer_.size() + line.size() >= buffer_.capacity())
                buffer_.reserve(std::max(buffer_.size() + line.size() + kGrowth, 2 * buffer_.capacity()));
            wasEmpty = buffer_.empty();
            buffer_ += line;
        } catch (const std::bad_alloc&) {
            return Append::OutOfMemory;
        }
        pending_ = true;
    }
    // The writer takes the whole buffer, so it needs one wake for the lines that follow an
    // empty buffer; the lines after them go with the same write.
    if (wasEmpty)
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

void LogQueue::clear()
{
    std::lock_guard lock(bufferMutex_);
    buffer_.clear();
    pending_ = false;
}

bool LogQueue::take(std::string& taken)
{
    std::lock_guard lock(bufferMutex_);
    if (taken.empty()) {
        taken.swap(buffer_);  // the buffer goes on in the memory of the last write
    } else {
        taken += buffer_;
        buffer_.clear();
    }
    pending_ = false;
    return !taken.empty();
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
    std::string taken;  // lines taken and not yet written
    while (!stop() || pending_.load() || !taken.empty()) {
        if (taken.empty())
            waitForWake();
        if (!take(taken))
            continue;
        // Another program holding the file longer than a write takes keeps these lines waiting
        // for the next try; nothing is lost and the order stays.
        if (!owned(mutex_.wait(kMutexTimeoutMs)))
            continue;
        // A failed write loses these lines; there is nowhere else to report it.
        (void)writeAtEnd(fd, taken);
        mutex_.release();
        taken.clear();
        pauseUnlessStopped(stop);
    }
}

}  // namespace debuglog
