// Emptying and filling the print-data file.
#include "tools/print/core/print_data_write.h"

#include "platform/win/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace printcore {

bool EmptyPrintDataFile(const std::string& path, int* error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = errno;
        return false;
    }
    ::close(fd);
    return true;
}

bool WritePrintDataFile(const std::string& path, std::string_view text, const WholeFileWriter& write, int* error)
{
    int failure = 0;
    if (write ? write(path, text, &failure) : win::writeFileAtomically(path, text, &failure))
        return true;
    if (error)
        *error = failure ? failure : EIO;
    // The temporary file is gone; a writer that wrote in place leaves nothing behind either.
    if (win::fileSize(path).value_or(0) != 0)
        EmptyPrintDataFile(path, nullptr);
    return false;
}

}  // namespace printcore
