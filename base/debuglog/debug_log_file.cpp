// Opening and appending to the debug log file.
#include "base/debuglog/debug_log_file.h"

#include "platform/win/file_modes.h"
#include "platform/win/files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace debuglog {

std::string logDirectory(const std::string& programDirectory)
{
    return programDirectory + "logs";
}

std::string logFileName(const std::string& programDirectory)
{
    return logDirectory(programDirectory) + "/DEBUG.LOG";
}

int openLogFile(const std::string& fileName)
{
    // The log can show user names and statements: no access for others (see file_modes.h).
    return win::openPrivateFile(fileName, O_WRONLY | O_APPEND);
}

int openHeldLogFile(const std::string& fileName)
{
    // Read and write: where advisory locks are emulated by byte-range locks (NFS), a shared lock
    // needs a descriptor open for reading and an exclusive one a descriptor open for writing.
    const int fd = win::openPrivateFile(fileName, O_RDWR | O_APPEND);
    if (fd >= 0)
        (void)::flock(fd, LOCK_SH | LOCK_NB);  // unheld only where deleteUnheldLog cannot lock either
    return fd;
}

bool deleteUnheldLog(const std::string& fileName, std::uint64_t largerThan)
{
    const int fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool oversized = ::fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > largerThan;
    // The exclusive lock is refused while any program holds the file open (its shared lock).
    const bool deleted = oversized && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(fileName.c_str()) == 0;
    ::close(fd);
    return deleted;
}

bool writeAtEnd(int fd, std::string_view text)
{
    return win::writeAll(fd, text);
}

bool writeAtEnd(int fd, std::span<const std::string_view> parts)
{
    constexpr std::size_t kMostPerCall = 64;  // far below the system's IOV_MAX
    while (!parts.empty()) {
        iovec vectors[kMostPerCall];
        const std::size_t count = std::min(parts.size(), kMostPerCall);
        for (std::size_t i = 0; i < count; ++i)
            vectors[i] = {const_cast<char*>(parts[i].data()), parts[i].size()};
        ssize_t n = ::writev(fd, vectors, static_cast<int>(count));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // The parts written whole are done; a part written in part goes on alone.
        std::size_t i = 0;
        for (; i < count && static_cast<std::size_t>(n) >= parts[i].size(); ++i)
            n -= static_cast<ssize_t>(parts[i].size());
        if (i < count && !writeAtEnd(fd, parts[i].substr(static_cast<std::size_t>(n))))
            return false;
        parts = parts.subspan(std::min(count, i + 1));
    }
    return true;
}

AppendResult appendToLogFile(win::NamedMutex& mutex, const std::string& fileName,
                             std::string_view text, std::uint32_t timeoutMs)
{
    const win::WaitResult wait = mutex.wait(timeoutMs);
    if (wait != win::WaitResult::Signaled && wait != win::WaitResult::Abandoned)
        return AppendResult::MutexTimeout;
    AppendResult result = AppendResult::Written;
    const int fd = openLogFile(fileName);
    if (fd < 0) {
        result = AppendResult::CannotOpen;
    } else {
        if (!writeAtEnd(fd, text))
            result = AppendResult::WriteFailed;
        ::close(fd);
    }
    mutex.release();
    return result;
}

}  // namespace debuglog
