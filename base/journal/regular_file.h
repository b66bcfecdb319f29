// Reading a journal file whole without following a link: the file is opened once, and its kind,
// owner and size are looked at on that descriptor only, so a file swapped for another (a link, a
// folder) between the listing and the read is never read in its place.
#pragma once

#include <functional>
#include <string>
#include <sys/stat.h>

namespace journal {

struct RegularFileRead {
    enum class Outcome {
        Read,         // `status` and the whole `content`
        CannotOpen,   // `error` holds the errno of the open (ELOOP: the name is a link)
        NotRegular,   // no status, or not a regular file
        Refused,      // `accept` turned the file down on its `status`; nothing read
        OutOfMemory,  // no room for the content
        ReadError,    // the content could not be read whole
    } outcome = Outcome::ReadError;
    int error = 0;
    struct stat status {};
    std::string content;
};

// Opens `path` (O_NOFOLLOW), checks it is a regular file, asks `accept` (when given) whether to
// read it on its status, and reads it whole, retrying reads a signal interrupted.
RegularFileRead readRegularFile(const std::string& path,
                                const std::function<bool(const struct stat& status)>& accept = {});

}  // namespace journal
