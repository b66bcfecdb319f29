// The writers' lock file of the journal folder and its flock.
#include "base/journal/writer_lock.h"

#include "platform/win/file_modes.h"
#include "platform/win/syserror.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace journal {

bool takeFlock(int fd, int operation)
{
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

WriterLock::WriterLock(std::string directory) : path_(std::move(directory) + std::string(kWritersLockName)) {}

WriterLock::~WriterLock()
{
    if (fd_ >= 0)
        ::close(fd_);  // ends the lock
}

bool WriterLock::openLocked(std::string* why)
{
    if (fd_ >= 0)
        return true;
    // Read access is all flock needs; a file made here gets the mode of a new file of the folder
    // (0660 in a shared folder), so the other accounts of the installation can open it as well.
    const int fd = win::openPrivateFile(path_, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        *why = "cannot open " + path_ + ": " + win::GetSystemErrorText(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *why = path_ + " is no regular file";
        return false;
    }
    fd_ = fd;
    return true;
}

bool WriterLock::tryExclusive(std::string* why, bool* othersHold)
{
    const std::lock_guard guard(mutex_);
    if (othersHold)
        *othersHold = false;
    if (hold_ == Hold::Exclusive)
        return true;
    if (hold_ == Hold::Shared) {
        *why = "this program writes the journal";
        return false;
    }
    if (!openLocked(why))
        return false;
    if (!takeFlock(fd_, LOCK_EX | LOCK_NB)) {
        if (othersHold)
            *othersHold = errno == EWOULDBLOCK;
        *why = errno == EWOULDBLOCK ? std::string("a program of the installation writes the journal")
                                    : "cannot lock " + path_ + ": " + win::GetSystemErrorText(errno);
        return false;
    }
    hold_ = Hold::Exclusive;
    return true;
}

bool WriterLock::holdShared(std::string* why)
{
    const std::lock_guard guard(mutex_);
    if (hold_ == Hold::Shared)
        return true;
    if (!openLocked(why))
        return false;
    // From an exclusive hold the kernel gives up the old lock before it waits for the new one;
    // a take-back of another process that slips in between finds no change of this one begun.
    if (!takeFlock(fd_, LOCK_SH)) {
        *why = "cannot lock " + path_ + ": " + win::GetSystemErrorText(errno);
        if (hold_ == Hold::Exclusive)
            hold_ = Hold::None;  // the old lock may be gone with the failed change
        return false;
    }
    hold_ = Hold::Shared;
    return true;
}

void WriterLock::release()
{
    const std::lock_guard guard(mutex_);
    if (fd_ >= 0 && hold_ != Hold::None)
        takeFlock(fd_, LOCK_UN);
    hold_ = Hold::None;
}

WriterLock::Hold WriterLock::hold() const
{
    const std::lock_guard guard(mutex_);
    return hold_;
}

}  // namespace journal
