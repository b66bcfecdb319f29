// The pending lines of a buffered log and its writer loop, shared by the main program's debug
// log and the console programs' log: callers format their time-stamped lines straight into
// blocks of this process's memory under a lock of the process and wake the writer when nothing
// was pending; the writer takes every pending block and appends it to the open file under the
// log's named mutex, pausing after each write so that a burst of lines goes out in few writes
// (a stop ends the pause, and so does a block filled meanwhile). The named mutex is taken once per write, not per line: the blocks
// are this process's own, and only the file is shared with the other programs that write it.
//
// A line is formatted once, where it stays until it is written: a block is never grown or
// moved, a line that does not fit into the rest of the last block begins the next one, and a
// line larger than a block gets a block of its own size. The writer takes the last block too,
// however little it holds, so a line waits for the file no longer than the pause after the
// writer's last write (a burst's full blocks go sooner); what is still in memory when the
// process dies is lost. Written blocks are kept for the next lines.
#pragma once

#include "base/debuglog/line_clock.h"
#include "platform/win/named_mutex.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace debuglog {

class LogQueue {
public:
    enum class Append { Queued, OutOfMemory };

    static constexpr std::size_t kBlockSize = 65536;

    // The mutex guards every write into the file; it must outlive the queue. blockSize is the
    // capacity of a block (tests give small ones).
    explicit LogQueue(win::NamedMutex& mutex, std::size_t blockSize = kBlockSize);

    // Formats the line ("%04d%02d%02d ... - level - text", stamped now) into the last block and
    // wakes the writer when nothing was pending before. Never waits for the named mutex, so a
    // thread that owns it may append too. A line that cannot be queued is lost; the lines
    // before it stay.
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
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };
    using Blocks = std::vector<Block>;

    // The block the next line of `size` bytes goes into, at the end of blocks_; throws
    // std::bad_alloc. Call with bufferMutex_ held.
    Block& blockWithRoom(std::size_t size);
    // Moves written or dropped blocks to the spares (those of the usual size, up to a few) and
    // frees the others. Call with bufferMutex_ held.
    void recycle(Blocks& blocks);

    void waitForWake();
    // Moves the pending blocks behind those in `taken`; true when `taken` then holds any.
    bool take(Blocks& taken);
    // Writes the taken blocks in their order under the named mutex held by the caller.
    static void write(int fd, const Blocks& taken);
    // The pause after a write; ends early once `stop()` holds (the stop wakes the writer).
    void pauseUnlessStopped(const std::function<bool()>& stop);

    win::NamedMutex& mutex_;
    const std::size_t blockSize_;
    std::mutex bufferMutex_;
    Blocks blocks_;                     // guarded by bufferMutex_: the pending lines
    Blocks spares_;                     // guarded by bufferMutex_: empty blocks for reuse
    LineClock clock_;                   // guarded by bufferMutex_
    std::atomic<bool> pending_{false};      // blocks_ holds lines
    std::atomic<bool> blockFilled_{false};  // blocks_ holds a full block
    std::mutex wakeMutex_;
    std::condition_variable wakeChanged_;
    bool woken_ = false;
};

}  // namespace debuglog
