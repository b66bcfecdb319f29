// The pending lines of a buffered log and the writer loop.
#include "base/debuglog/log_queue.h"

#include "base/debuglog/debug_log_file.h"
#include "base/debuglog/debug_log_line.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <new>

namespace debuglog {

namespace {

constexpr auto kPauseAfterWrite = std::chrono::milliseconds(50);
// Full blocks a caller writes at once, as a buffered stream writes its buffer (a mebibyte).
constexpr std::size_t kBlocksPerCallerWrite = 16;
// Pending blocks from which a caller waits for a write of the writer thread to end rather than
// take more memory (never for another program: the named mutex is only tried).
constexpr std::size_t kMostPendingBlocks = 4 * kBlocksPerCallerWrite;
// How long the log is idle before the spares beyond those kept are freed.
constexpr auto kIdleBeforeTrim = std::chrono::seconds(2);

bool owned(win::WaitResult result)
{
    return result == win::WaitResult::Signaled || result == win::WaitResult::Abandoned;
}

}  // namespace

LogQueue::LogQueue(win::NamedMutex& mutex, std::size_t blockSize) : mutex_(mutex), blockSize_(blockSize)
{
    spares_.reserve(kKeptSpares);
}

void LogQueue::makeRoom(std::size_t size)
{
    const std::size_t room = blocks_.empty() ? 0 : blockSize_ - blocks_.back().used;
    if (room >= size)
        return;
    const std::size_t before = blocks_.size();
    try {
        for (std::size_t added = room; added < size; added += blockSize_) {
            blocks_.emplace_back();
            Block& block = blocks_.back();
            if (spares_.empty()) {
                // The blocks written meanwhile, unless a write is just handing some back.
                std::unique_lock returning(returnMutex_, std::try_to_lock);
                if (returning.owns_lock())
                    spares_.swap(returned_);
            }
            if (!spares_.empty()) {
                block = std::move(spares_.back());
                spares_.pop_back();
                block.used = 0;
            } else {
                block.bytes = std::make_unique_for_overwrite<char[]>(blockSize_);
            }
        }
    } catch (const std::bad_alloc&) {
        // The blocks added hold nothing yet; they go back to the spares (or are freed).
        while (blocks_.size() > before) {
            try {
                spares_.push_back(std::move(blocks_.back()));
            } catch (const std::bad_alloc&) {
                // Without room in the list the block is freed.
            }
            blocks_.pop_back();
        }
        throw;
    }
}

std::size_t LogQueue::put(std::size_t at, std::string_view bytes)
{
    while (!bytes.empty()) {
        Block& block = blocks_[at];
        const std::size_t n = std::min(bytes.size(), blockSize_ - block.used);
        std::memcpy(block.bytes.get() + block.used, bytes.data(), n);
        block.used += n;
        bytes.remove_prefix(n);
        if (block.used == blockSize_)
            ++at;
    }
    return at;
}

LogQueue::Append LogQueue::append(int level, std::string_view text)
{
    bool wasEmpty = false;
    bool filled = false;
    bool full = false;
    {
        std::lock_guard lock(bufferMutex_);
        // Read under the lock, so the stamps follow the order of the lines in the file.
        const timespec now = LineClock::now();
        try {
            const LineParts parts(clock_.stampOf(now), LineClock::millisecondsOf(now), level);
            const std::size_t size = parts.size(text.size());
            const std::size_t blocksBefore = blocks_.size();
            makeRoom(size);
            if (blocks_.size() == blocksBefore) {
                // The usual line: into the rest of the last block.
                Block& block = blocks_.back();
                parts.write(block.bytes.get() + block.used, text);
                block.used += size;
            } else {
                // Across the rest of the last block and the blocks after it.
                char prefix[LineParts::kMaxPrefix];
                std::size_t at = blocksBefore == 0 ? 0 : blocksBefore - 1;
                at = put(at, {prefix, static_cast<std::size_t>(parts.writePrefix(prefix) - prefix)});
                at = put(at, text);
                put(at, LineParts::kEnd);
            }
            wasEmpty = blocksBefore == 0;
            filled = blocks_.size() > kBlocksPerCallerWrite;
            full = blocks_.size() > kMostPendingBlocks;
        } catch (const std::bad_alloc&) {
            return Append::OutOfMemory;
        }
        if (wasEmpty)
            pending_ = true;
    }
    // The writer takes every pending block, so it needs one wake for the lines that follow an
    // empty queue; the lines after them go with the same write. A burst's full blocks are
    // written by its caller, so they never pile up behind a writer thread that gets little of
    // the processor.
    if (wasEmpty)
        wake();
    if (filled)
        writeFromCaller(full);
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

void LogQueue::trimSpares()
{
    Blocks freed;
    {
        std::lock_guard lock(bufferMutex_);
        {
            std::lock_guard returning(returnMutex_);
            recycle(returned_);
        }
        if (spares_.size() <= kKeptSpares)
            return;
        freed.assign(std::make_move_iterator(spares_.begin() + kKeptSpares), std::make_move_iterator(spares_.end()));
        spares_.resize(kKeptSpares);
        spares_.shrink_to_fit();
    }
    // Freed here, not under the lock the callers take.
}

void LogQueue::waitForWake()
{
    std::unique_lock lock(wakeMutex_);
    if (!wakeChanged_.wait_for(lock, kIdleBeforeTrim, [&] { return woken_; })) {
        lock.unlock();
        trimSpares();
        lock.lock();
        wakeChanged_.wait(lock, [&] { return woken_; });
    }
    woken_ = false;
}

void LogQueue::recycle(Blocks& blocks)
{
    for (Block& block : blocks) {
        try {
            spares_.push_back(std::move(block));
        } catch (const std::bad_alloc&) {
            // Without room in the list the block is freed.
        }
    }
    blocks.clear();
}

void LogQueue::clear()
{
    std::lock_guard lock(bufferMutex_);
    recycle(blocks_);
    pending_ = false;
}

std::size_t LogQueue::blocksHeld()
{
    std::lock_guard lock(bufferMutex_);
    std::lock_guard returning(returnMutex_);
    return blocks_.size() + spares_.size() + returned_.size();
}

void LogQueue::takeAndWrite(int fd)
{
    {
        std::lock_guard lock(bufferMutex_);
        if (unwritten_.empty()) {
            unwritten_.swap(blocks_);  // blocks_ goes on in the list of the last write
        } else {
            unwritten_.insert(unwritten_.end(), std::make_move_iterator(blocks_.begin()),
                              std::make_move_iterator(blocks_.end()));
            blocks_.clear();
        }
        pending_ = false;
    }
    if (unwritten_.empty())
        return;
    std::vector<std::string_view> parts;
    parts.reserve(unwritten_.size());
    for (const Block& block : unwritten_)
        parts.emplace_back(block.bytes.get(), block.used);
    // A failed write loses these lines; there is nowhere else to report it.
    (void)writeAtEnd(fd, parts);
    // Handed back without the callers' lock, so that a write never holds up a caller.
    std::lock_guard returning(returnMutex_);
    if (returned_.empty()) {
        returned_.swap(unwritten_);
    } else {
        for (Block& block : unwritten_) {
            try {
                returned_.push_back(std::move(block));
            } catch (const std::bad_alloc&) {
                // Without room in the list the block is freed.
            }
        }
        unwritten_.clear();
    }
}

void LogQueue::writeFromCaller(bool waitForWriter)
{
    std::unique_lock lock(writeMutex_, std::defer_lock);
    if (waitForWriter)
        lock.lock();
    else if (!lock.try_lock())
        return;  // the writer thread writes just now; the lines go with the next write
    // No writer runs, or another program writes just now.
    if (fd_ < 0 || !owned(mutex_.wait(0)))
        return;
    try {
        takeAndWrite(fd_);
    } catch (const std::bad_alloc&) {
        // The lines stay for the writer thread.
    }
    mutex_.release();
}

void LogQueue::pauseUnlessStopped(const std::function<bool()>& stop)
{
    // A stop ends the pause at once: the rest is written without waiting out the pause, so
    // the end of a program does not wait for it. Other lines appended meanwhile wait for its
    // end, or go with a caller's write.
    std::unique_lock lock(wakeMutex_);
    wakeChanged_.wait_for(lock, kPauseAfterWrite, [&] { return stop(); });
}

void LogQueue::runWriter(int fd, const std::function<bool()>& stop)
{
    {
        std::lock_guard lock(writeMutex_);
        fd_ = fd;
    }
    bool retry = false;  // the last try could not get the file in time
    for (;;) {
        {
            std::lock_guard lock(writeMutex_);
            if (stop() && !pending_.load() && unwritten_.empty()) {
                fd_ = -1;  // callers write no more into the file, which is closed next
                return;
            }
        }
        if (!retry && !stop())
            waitForWake();
        // The file first, without the lock of the writes, so callers go on writing their bursts
        // while another program holds the file. Another program holding it longer than that
        // keeps the lines waiting for the next try; nothing is lost and the order stays.
        const bool ownsFile = owned(mutex_.wait(kMutexTimeoutMs));
        {
            std::lock_guard lock(writeMutex_);
            if (ownsFile) {
                try {
                    takeAndWrite(fd);
                } catch (const std::bad_alloc&) {
                    // The lines stay for the next try.
                }
                mutex_.release();
            }
            retry = !ownsFile && (pending_.load() || !unwritten_.empty());
        }
        if (!retry)
            pauseUnlessStopped(stop);
    }
}

}  // namespace debuglog
