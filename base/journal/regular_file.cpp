// The one careful reader of a whole journal file, shared by the upload and the main program's start.
#include "base/journal/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace journal {

namespace {

// Expects `status` to be filled by the caller's fstat on the same descriptor, since the size to
// read comes from there. A file that grows meanwhile is read only up to that size.
RegularFileRead::Outcome readContent(int fd, RegularFileRead& read)
{
    try {
        read.content.resize(static_cast<std::size_t>(read.status.st_size));
    } catch (const std::bad_alloc&) {
        return RegularFileRead::Outcome::OutOfMemory;
    }
    std::size_t got = 0;
    while (got < read.content.size()) {
        const ssize_t n = ::pread(fd, read.content.data() + got, read.content.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before the expected size, for instance because it was
        // shortened after the fstat. Like an error, it leaves `got` short, and the partial content
        // is then cleared instead of returned.
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got != read.content.size()) {
        read.content.clear();
        return RegularFileRead::Outcome::ReadError;
    }
    return RegularFileRead::Outcome::Read;
}

}  // namespace

RegularFileRead readRegularFile(const std::string& path, const std::function<bool(const struct stat& status)>& accept)
{
    RegularFileRead read;
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer, because the file kind is
    // checked only afterwards.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        read.error = errno;
        read.outcome = RegularFileRead::Outcome::CannotOpen;
        return read;
    }
    if (::fstat(fd, &read.status) != 0 || !S_ISREG(read.status.st_mode))
        read.outcome = RegularFileRead::Outcome::NotRegular;
    else if (accept && !accept(read.status))
        read.outcome = RegularFileRead::Outcome::Refused;
    else
        read.outcome = readContent(fd, read);
    ::close(fd);
    return read;
}

}  // namespace journal
