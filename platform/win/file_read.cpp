// Opening only regular files: stat, a non-blocking open, fstat, then blocking reads again.
#include "platform/win/file_read.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// Expects the mode from stat or fstat, which follow links, so a symbolic link is judged by what it
// points to.
ReadProblem kindProblem(mode_t mode)
{
    if (S_ISREG(mode))
        return ReadProblem::None;
    return S_ISDIR(mode) ? ReadProblem::Folder : ReadProblem::NotAFile;
}

// ENOTDIR counts as Missing because a path such as "a.txt/b", where a.txt is a file, names nothing
// that can exist.
ReadProblem systemProblem(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return ReadProblem::Missing;
    case EACCES:
    case EPERM: return ReadProblem::NoAccess;
    case EISDIR: return ReadProblem::Folder;
    default: return ReadProblem::Unreadable;
    }
}

// Fills whichever outputs the caller asked for and returns -1, so that each refusal in
// openRegularFile is a single return statement.
int refuse(ReadProblem found, int errorValue, ReadProblem* problem, int* error)
{
    if (problem)
        *problem = found;
    if (error)
        *error = errorValue;
    return -1;
}

}  // namespace

int openRegularFile(const std::string& path, ReadProblem* problem, int* error)
{
    if (problem)
        *problem = ReadProblem::None;
    if (error)
        *error = 0;
    if (path.empty())
        return refuse(ReadProblem::Missing, ENOENT, problem, error);
    // The kind first: what is not a regular file is never opened, so opening a device has no
    // effect on it.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return refuse(systemProblem(errno), errno, problem, error);
    // The error value stays 0 here: no system call failed, the kind alone is the reason.
    if (const ReadProblem kind = kindProblem(info.st_mode); kind != ReadProblem::None)
        return refuse(kind, 0, problem, error);
    // Without O_NONBLOCK a named pipe put under the name since would hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(systemProblem(errno), errno, problem, error);
    ReadProblem kind = ReadProblem::None;
    int failure = 0;
    // The name may have been given to something else between stat and open, so the kind is decided
    // again from the descriptor, which can no longer change its file.
    if (::fstat(fd, &info) != 0) {
        failure = errno;
        kind = systemProblem(failure);
    } else {
        kind = kindProblem(info.st_mode);
    }
    if (kind == ReadProblem::None) {
        // Only O_NONBLOCK is taken away; it was needed for the open alone, and the other status
        // flags stay as they are.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            failure = errno;
            kind = ReadProblem::Unreadable;
        }
    }
    if (kind != ReadProblem::None) {
        ::close(fd);
        // Uses the saved failure, since close may have changed errno.
        return refuse(kind, failure, problem, error);
    }
    return fd;
}

FileRead readOpenFile(int fd, const FileKind& kind)
{
    FileRead result;
    struct stat info {};
    // The caller may have read the head already, which moved the descriptor's offset; without the
    // seek the content would lack those bytes.
    if (::fstat(fd, &info) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        result.error = errno;
        result.problem = ReadProblem::Unreadable;
        return result;
    }
    const auto tooLarge = [&](std::uint64_t size) {
        result.problem = ReadProblem::TooLarge;
        result.size = size;
        result.limit = kind.maxBytes;
    };
    // A file of exactly maxBytes passes: with a limit of 1048576, that size is read and 1048577 is
    // refused before any memory is reserved.
    if (static_cast<std::uint64_t>(info.st_size) > kind.maxBytes) {
        tooLarge(static_cast<std::uint64_t>(info.st_size));
        return result;
    }
    // Only a hint for the allocation: the loop below reads until read returns 0, whatever size
    // fstat told.
    result.content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = errno;
            // The file is already open, so apart from a folder every read error is Unreadable,
            // even one that systemProblem would call NoAccess.
            result.problem = systemProblem(result.error) == ReadProblem::Folder ? ReadProblem::Folder
                                                                                 : ReadProblem::Unreadable;
            break;
        }
        if (n == 0)
            break;
        // A file that grows while it is read is judged by what it holds now.
        if (result.content.size() + static_cast<std::uint64_t>(n) > kind.maxBytes) {
            // The size told here is what was read so far with this block, which can be less than
            // the whole file.
            tooLarge(result.content.size() + static_cast<std::uint64_t>(n));
            break;
        }
        result.content.append(buffer, static_cast<std::size_t>(n));
    }
    if (result.ok() && result.content.empty() && kind.emptyRefused)
        result.problem = ReadProblem::Empty;
    // A failure halfway leaves no partial content for a caller to mistake for the file.
    if (!result.ok())
        result.content.clear();
    return result;
}

FileRead readRegularFile(const std::string& path, const FileKind& kind)
{
    FileRead result;
    const int fd = openRegularFile(path, &result.problem, &result.error);
    if (fd < 0)
        return result;
    result = readOpenFile(fd, kind);
    ::close(fd);
    return result;
}

FileRead readRegularFile(const std::string& path, std::uint64_t maxBytes)
{
    return readRegularFile(path, FileKind{maxBytes, false});
}

std::string readProblemText(ReadProblem problem, int error)
{
    switch (problem) {
    case ReadProblem::None: return {};
    case ReadProblem::Missing: return "does not exist";
    case ReadProblem::Folder: return "is a folder, not a file";
    case ReadProblem::NotAFile: return "is not a regular file (a named pipe, a device or a socket)";
    case ReadProblem::TooLarge: return "is too large";
    case ReadProblem::NoAccess: return "may not be read (no access)";
    case ReadProblem::Empty: return "is empty";
    case ReadProblem::Unreadable: break;
    }
    // An error of 0 would make strerror describe success, so a general input/output error is told
    // instead.
    return std::string("cannot be read: ") + std::strerror(error != 0 ? error : EIO);
}

std::string readProblemText(const FileRead& read)
{
    std::string text = readProblemText(read.problem, read.error);
    // Gives for example "is too large (2000000 bytes, at most 1048576)"; with a limit of 0 the
    // numbers are left out.
    if (read.problem == ReadProblem::TooLarge && read.limit != 0)
        text += " (" + std::to_string(read.size) + " bytes, at most " + std::to_string(read.limit) + ")";
    return text;
}

}  // namespace win
