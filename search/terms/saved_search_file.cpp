// Whole-file access to saved searches.
#include "search/terms/saved_search_file.h"

#include "platform/win/files.h"
#include "search/terms/saved_search_format.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace search {

SavedSearchRead ReadSavedSearchFile(const std::string& path)
{
    SavedSearchRead result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.status = SavedSearchRead::OpenFailed;
        result.error = errno;
        return result;
    }
    // One byte beyond the limit tells a file that is too large from one that just fits.
    char buffer[kSavedSearchLimit + 1];
    std::size_t total = 0;
    while (total < sizeof buffer) {
        const ssize_t n = ::read(fd, buffer + total, sizeof buffer - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.status = SavedSearchRead::ReadFailed;
            result.error = errno;
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        total += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (total > kSavedSearchLimit) {
        result.status = SavedSearchRead::TooLarge;
        return result;
    }
    result.data.assign(buffer, total);
    return result;
}

bool WriteSavedSearchFile(const std::string& path, std::string_view data, int* error)
{
    return win::writeFileAtomically(path, data, error);
}

}  // namespace search
