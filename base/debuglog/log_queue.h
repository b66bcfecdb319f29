// The pending lines of a buffered log and its writer loop, shared by the main program's debug
// log and the console programs' log: callers format their time-stamped lines straight into
// blocks of this process's memory under a lock of the process. A burst of lines is written a
// mebibyte at a time by the caller whose line fills the blocks, with one call, as a buffered
// stream writes its buffer (unless the writer thread or another program is writing just then:
// the lines then go with the next write). The writer thread writes the rest: woken by the first
// line after an empty queue, it takes the log's named mutex, then every pending block, and
// appends them, then pauses so that lines coming one by one go out in few writes (a stop ends
// the pause). The named mutex is taken once per write, not per line: the blocks are this
// process's own, and only the file is shared with the other programs that write it. A caller
// never waits for the named mutex; it waits for a write of the writer thread to end only when
// four mebibytes are pending.
//
// A line is formatted once, where it stays until it is written: a block is never grown or
// moved, and a line that does not fit into the rest of the last block goes on in the next ones,
// however long it is; the blocks of a take are written together and takes are written in their
// order, so a line is whole in the file. The writer takes the last block too, however little it
// holds, so a line waits for the file no longer than the pause after the writer's last write;
// what is still in memory when the process dies is lost. Written blocks are kept for the next
// lines, so lines go into memory that is already the process's own; those beyond a few are
// freed once the log has been idle for a while.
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
    // Written blocks kept however long the log is idle (a mebibyte of the usual ones).
    static constexpr std::size_t kKeptSpares = 16;

    // The mutex guards every write into the file; it must outlive the queue. blockSize is the
    // capacity of a block (tests give small ones).
    explicit LogQueue(win::NamedMutex& mutex, std::size_t blockSize = kBlockSize);

    // Formats the line ("%04d%02d%02d ... - level - text", stamped now) into the last block and
    // wakes the writer when nothing was pending before; writes the pending full blocks once there
    // are a few (see above). Never waits for the named mutex, so a thread that owns it may append
    // too. A line that cannot be queued is lost; the lines before it stay.
    Append append(int level, std::string_view text);
    bool pending() const { return pending_.load(); }
    // Wakes the writer (auto-reset: several wakes before it runs count once).
    void wake();
    // Drops what is pending.
    void clear();
    // Blocks held for the next lines, pending and spare (for tests).
    std::size_t blocksHeld();

    // The writer thread's loop over the open file: waits for a wake, writes what is pending,
    // and ends once `stop()` holds and nothing is pending. A write that fails loses its lines;
    // lines whose write cannot get the named mutex in time are kept and tried again with the
    // lines that came meanwhile, in their order.
    void runWriter(int fd, const std::function<bool()>& stop);

private:
    struct Block {
        std::unique_ptr<char[]> bytes;  // blockSize_ of them
        std::size_t used = 0;
    };
    using Blocks = std::vector<Block>;

    // Makes room for `size` more bytes from the end of the last block on, adding blocks (spares
    // first) to blocks_; throws std::bad_alloc, leaving blocks_ as it was. Call with
    // bufferMutex_ held.
    void makeRoom(std::size_t size);
    // Copies bytes to the end of the pending lines from block `at` on, across blocks, into room
    // made before; returns the block the next bytes go into. Call with bufferMutex_ held.
    std::size_t put(std::size_t at, std::string_view bytes);
    // Moves dropped (or returned) blocks to the spares. Call with bufferMutex_ held.
    void recycle(Blocks& blocks);
    // Frees the spares and returned blocks beyond those kept for an idle log.
    void trimSpares();

    // Waits for a wake; frees the extra spares when none comes for a while.
    void waitForWake();
    // Moves the pending blocks behind the unwritten ones and writes them all. Call with
    // writeMutex_ held and the named mutex owned.
    void takeAndWrite(int fd);
    // The write of a caller whose line filled a few blocks; skipped while the writer thread
    // writes, unless `waitForWriter`, and while another program writes.
    void writeFromCaller(bool waitForWriter);
    // The pause after a write; ends early once `stop()` holds (the stop wakes the writer).
    void pauseUnlessStopped(const std::function<bool()>& stop);

    win::NamedMutex& mutex_;
    const std::size_t blockSize_;
    std::mutex bufferMutex_;
    Blocks blocks_;                     // guarded by bufferMutex_: the pending lines
    Blocks spares_;                     // guarded by bufferMutex_: empty blocks for reuse
    std::mutex returnMutex_;            // callers only try it
    Blocks returned_;                   // guarded by returnMutex_: written blocks for reuse
    LineClock clock_;                   // guarded by bufferMutex_
    std::atomic<bool> pending_{false};  // blocks_ holds lines
    std::mutex writeMutex_;             // held from a take to the end of its write
    Blocks unwritten_;                  // guarded by writeMutex_: taken, not yet written
    int fd_ = -1;                       // guarded by writeMutex_: the writer's file while it runs
    std::mutex wakeMutex_;
    std::condition_variable wakeChanged_;
    bool woken_ = false;
};

}  // namespace debuglog
