// Holding files with the kernel's flock lock, and taking back the ones nobody holds.
#include "platform/win/held_file.h"

#include "platform/win/file_modes.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// Whether the open file still has the name: a cleaner removes a left file's name while it holds
// the file, so a writer that gets its lock afterwards finds the name gone or another file's.
bool stillNamed(int fd, const std::string& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool lock(int fd, int operation)
{
    for (;;) {
        if (::flock(fd, operation) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

}  // namespace

HeldFile::HeldFile(HeldFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_))
{
}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

bool HeldFile::create(const std::string& path)
{
    release();
    const int fd = makeHeldFile([&path] { return openPrivateFile(path, O_WRONLY | O_APPEND | O_NOFOLLOW); }, path,
                                false);
    if (fd < 0)
        return false;
    fd_ = fd;
    path_ = path;
    return true;
}

bool HeldFile::takeLeft(const std::string& path, LeftBy by)
{
    release();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (by == LeftBy::ThisUser && info.st_uid != ::geteuid()) ||
        !lock(fd, LOCK_EX | LOCK_NB) || !stillNamed(fd, path)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

bool HeldFile::remove()
{
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    const bool removed = ::unlink(path_.c_str()) == 0 || errno == ENOENT;
    const int error = errno;
    release();
    errno = removed ? 0 : error;
    return removed;
}

void HeldFile::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    path_.clear();
}

bool holdNewFile(int fd, const std::string& path)
{
    // Waits only while a cleaner looks at the file.
    if (!lock(fd, LOCK_EX))
        return false;
    if (stillNamed(fd, path))
        return true;
    errno = ENOENT;
    return false;
}

int makeHeldFile(const std::function<int()>& make, const std::string& path, bool made)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = make();
        if (fd < 0)
            return -1;
        if (holdNewFile(fd, path))
            return fd;
        const int error = errno;
        ::close(fd);
        if (error != ENOENT) {
            if (made)
                ::unlink(path.c_str());
            errno = error;
            return -1;
        }
    }
    errno = EAGAIN;
    return -1;
}

bool removeLeftFile(const std::string& path, LeftBy by)
{
    HeldFile left;
    return left.takeLeft(path, by) && left.remove();
}

}  // namespace win
