// How quickly the disk under a database file answers right now, asked without writing anything:
// the file is opened read-only and flushed. Nothing of ours is waiting to be written through that
// descriptor, so the flush only waits for the device's queue and its cache flush, the same waits
// a commit's flushes would meet. Long-running work asks before it takes the write lock, so that it
// does not hold the lock through a period in which other programs keep the disk busy.
#pragma once

#include <string>

namespace addresscore {

class DiskFlushProbe {
public:
    explicit DiskFlushProbe(const std::string& databaseFile);
    ~DiskFlushProbe();
    DiskFlushProbe(const DiskFlushProbe&) = delete;
    DiskFlushProbe& operator=(const DiskFlushProbe&) = delete;

    // Whether the file could be opened: not so, and the disk is never asked.
    bool IsOpen() const { return fd_ >= 0; }
    // Flushes the file and returns once the disk has answered; false when it cannot be flushed
    // (not open, or a file system that does not flush files opened for reading).
    bool Ask();

private:
    int fd_ = -1;
};

}  // namespace addresscore
