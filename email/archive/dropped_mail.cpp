// Writes a dropped mail into a new private file.
#include "email/archive/dropped_mail.h"

#include "email/store/attachment_file.h"
#include "platform/win/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace emailarchive {

std::string WriteDroppedMail(const std::string& folder, std::string_view bytes)
{
    if (bytes.empty() || bytes.size() > emailstore::kMaxMailBytes)
        return {};
    // A folder that cannot be made shows in the failing mkstemps below.
    win::createDirectories(folder);
    std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + "OEMXXXXXX.eml";
    const int fd = ::mkstemps(path.data(), 4);
    if (fd < 0)
        return {};
    bool ok = ::fchmod(fd, 0600) == 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        if (ok)
            done += static_cast<std::size_t>(written);
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

}  // namespace emailarchive
