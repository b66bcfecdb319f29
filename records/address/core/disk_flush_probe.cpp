// The disk's answer time, asked through a read-only descriptor of the database file.
#include "records/address/core/disk_flush_probe.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace addresscore {

DiskFlushProbe::DiskFlushProbe(const std::string& databaseFile)
    : fd_(::open(databaseFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)) {}

DiskFlushProbe::~DiskFlushProbe() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool DiskFlushProbe::Ask() {
    if (fd_ < 0)
        return false;
    int result = 0;
    do
        result = ::fdatasync(fd_);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace addresscore
