// The pending lines of a buffered log and the writer loop.
#include "base/debuglog/log_queue.h"

#include "base/debuglog/debug_log_file.h"
#include "base/debuglog/debug_log_line.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <new>

namespace debuglog {

namespace {

constexpr auto kPauseAfterWrite = std::chrono::milliseconds(50);
// Written blocks kept for the next lines (a mebibyte of the usual ones); more are freed.
constexpr std::size_t kSpareBlocks = 16;

bool owned(win::WaitResult result)
{
    return result == win::WaitResult::Signaled || result == win::WaitResult::Abandoned;
}

}  // namespace

LogQueue::LogQueue(win::NamedMutex& mutex, std::size_t blockSize) : mutex_(mutex), blockSize_(blockSize)
{
    spares_.reserve(kSpareBlocks);  // so recycling never allocates
}

LogQueue::Block& LogQueue::blockWithRoom(std::size_t size)
{
    if (!blocks_.empty() && blocks_.back().capacity - blocks_.back().used >= size)
        return blocks_.back();
    Block block;
    if (size <= blockSize_ && !spares_.empty()) {
        block = std::move(spares_.back());
        spares_.pop_back();
    } else {
        block.capacity = std::max(size, blockSize_);
        block.bytes = std::make_unique_for_overwrite<char[]>(block.capacity);
    }
    block.used = 0;
    blocks_.push_back(std::move(block));  // a spare lost here to a failed allocation is only freed
    return blocks_.back();
}

LogQueue::Append LogQueue::append(int level, std::string_view text)
{
    bool wasEmpty = false;
    bool blockFilled = false;
    {
        std::lock_guard lock(bufferMutex_);
        // Read under the lock, so the stamps follow the order of the lines in the file.
        const timespec now = LineClock::now();
        try {
            const LineParts parts(clock_.stampOf(now), LineClock::millisecondsOf(now), level);
            const std::size_t size = parts.size(text.size());
            const std::size_t blocksBefore = blocks_.size();
            Block& block = blockWithRoom(size);
            wasEmpty = blocksBefore == 0;
            blockFilled = !wasEmpty && blocks_.size() > blocksBefore;
            parts.write(block.bytes.get() + block.used, text);
            block.used += size;
        } catch (const std::bad_alloc&) {
            return Append::OutOfMemory;
        }
        if (wasEmpty)
            pending_ = true;
        if (blockFilled)
            blockFilled_ = true;
    }
    // The writer takes every pending block, so it needs one wake for the lines that follow an
    // empty queue; the lines after them go with the same write. A block that is full is
    // written without waiting out the writer's pause, so a burst of lines goes out a block at
    // a time through the few blocks kept for reuse.
    if (wasEmpty || blockFilled)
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

void LogQueue::recycle(Blocks& blocks)
{
    for (Block& block : blocks) {
        if (block.capacity == blockSize_ && spares_.size() < kSpareBlocks)
            spares_.push_back(std::move(block));
    }
    blocks.clear();
}

void LogQueue::clear()
{
    std::lock_guard lock(bufferMutex_);
    recycle(blocks_);
    pending_ = false;
    blockFilled_ = false;
}

bool LogQueue::take(Blocks& taken)
{
    std::lock_guard lock(bufferMutex_);
    if (taken.empty()) {
        taken.swap(blocks_);  // blocks_ goes on in the list of the last write
    } else {
        taken.insert(taken.end(), std::make_move_iterator(blocks_.begin()), std::make_move_iterator(blocks_.end()));
        blocks_.clear();
    }
    pending_ = false;
    blockFilled_ = false;
    return !taken.empty();
}

void LogQueue::write(int fd, const Blocks& taken)
{
    for (const Block& block : taken) {
        // A failed write loses these lines; there is nowhere else to report it.
        if (!writeAtEnd(fd, {block.bytes.get(), block.used}))
            return;
    }
}

void LogQueue::pauseUnlessStopped(const std::function<bool()>& stop)
{
    // A stop ends the pause at once: the rest is written without waiting out the pause, so
    // the end of a program does not wait for it. So does a full block. Other lines appended
    // meanwhile wait for its end.
    std::unique_lock lock(wakeMutex_);
    wakeChanged_.wait_for(lock, kPauseAfterWrite, [&] { return stop() || blockFilled_.load(); });
}

void LogQueue::runWriter(int fd, const std::function<bool()>& stop)
{
    Blocks taken;  // blocks taken and not yet written
    while (!stop() || pending_.load() || !taken.empty()) {
        if (taken.empty())
            waitForWake();
        if (!take(taken))
            continue;
        // Another program holding the file longer than a write takes keeps these lines waiting
        // for the next try; nothing is lost and the order stays.
        if (!owned(mutex_.wait(kMutexTimeoutMs)))
            continue;
        write(fd, taken);
        mutex_.release();
        {
            std::lock_guard lock(bufferMutex_);
            recycle(taken);
        }
        pauseUnlessStopped(stop);
    }
}

}  // namespace debuglog
