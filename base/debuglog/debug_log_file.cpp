// Opening and appending to the debug log file.
#include "base/debuglog/debug_log_file.h"

#include "platform/win/file_modes.h"

#include <cerrno>
#include <fcntl.h>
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

bool writeAtEnd(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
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
