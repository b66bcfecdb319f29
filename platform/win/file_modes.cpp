// New files and folders with the modes of file_modes.h, set with fchmod/chmod after creation so
// the umask never widens or narrows them.
#include "platform/win/file_modes.h"

#include "platform/win/files.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace {

void setError(int* error, int value)
{
    if (error)
        *error = value;
}

// Brings an open file of this user in the folder to keptFileMode; files of other users are left
// as they are (we could not change them anyway).
void keepMode(int fd, const std::string& directory)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid())
        return;
    const unsigned mode = keptFileMode(info.st_mode & 07777, directory);
    if ((info.st_mode & 07777) != mode)
        ::fchmod(fd, mode);
}

}  // namespace

bool isSharedFolder(const std::string& directory)
{
    struct stat info {};
    if (::stat(directory.empty() ? "." : directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return (info.st_mode & S_IRWXG) == S_IRWXG && (info.st_mode & S_IRWXO) == 0;
}

unsigned newFileMode(const std::string& directory)
{
    return isSharedFolder(directory) ? kSharedFileMode : kPrivateFileMode;
}

unsigned keptFileMode(unsigned mode, const std::string& directory)
{
    return withoutOthersAccess(mode) | (isSharedFolder(directory) ? (kSharedFileMode & 070u) : 0u);
}

unsigned keptFileGroup(unsigned group, const std::string& directory)
{
    struct stat info {};
    if (isSharedFolder(directory) && ::stat(directory.empty() ? "." : directory.c_str(), &info) == 0)
        return info.st_gid;
    return group;
}

bool giveKeptAccess(int fd, unsigned replacedMode, unsigned replacedGroup, const std::string& directory)
{
    // The group before the mode: a change of group may clear bits of the mode. A group this
    // account may not give leaves the writer's own.
    (void)!::fchown(fd, static_cast<uid_t>(-1), keptFileGroup(replacedGroup, directory));
    return ::fchmod(fd, keptFileMode(replacedMode, directory)) == 0;
}

unsigned newFolderMode(const std::string& parent)
{
    struct stat info {};
    if (!isSharedFolder(parent) || ::stat(parent.empty() ? "." : parent.c_str(), &info) != 0)
        return kPrivateFolderMode;
    return kSharedFolderMode | (info.st_mode & S_ISGID);
}

int openPrivateFile(const std::string& path, int flags)
{
    flags &= ~(O_CREAT | O_EXCL);
    const std::string directory = parentDirectory(path);
    const unsigned mode = newFileMode(directory);
    // Created here or opened as it is; a file removed or made in between is simply tried again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::fchmod(fd, mode);
            return fd;
        }
        if (errno == EINTR)
            continue;
        if (errno != EEXIST)
            return -1;
        fd = ::open(path.c_str(), flags | O_CLOEXEC);
        if (fd >= 0) {
            keepMode(fd, directory);
            return fd;
        }
        if (errno != ENOENT && errno != EINTR)
            return -1;
    }
    errno = EAGAIN;
    return -1;
}

int createNewFile(const std::string& path, int flags)
{
    const unsigned mode = newFileMode(parentDirectory(path));
    const int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 && ::fchmod(fd, mode) != 0) {
        const int failure = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = failure;
        return -1;
    }
    return fd;
}

bool createPrivateFile(const std::string& path, int* error)
{
    // No descriptor of the file is ever closed while it is visible under its name: a database
    // library of this process may hold POSIX locks on it, and any close would release them. So
    // an existing file is changed by name, and a new one is made under a temporary name, closed,
    // and only then linked into place.
    const std::string directory = parentDirectory(path);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        const unsigned kept = keptFileMode(info.st_mode & 07777, directory);
        if (info.st_uid == ::geteuid() && (info.st_mode & 07777) != kept)
            ::chmod(path.c_str(), kept);
        return true;
    }
    if (errno != ENOENT) {
        setError(error, errno);
        return false;
    }
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = (directory == "/" ? directory : directory + "/") + "." + name + ".new-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, errno);
        return false;
    }
    const unsigned mode = newFileMode(directory);
    const bool ready = ::fchmod(fd, mode) == 0;
    int failure = errno;
    ::close(fd);
    bool made = ready && ::link(temporary.c_str(), path.c_str()) == 0;
    if (ready && !made) {
        failure = errno;
        if (failure == EEXIST) {
            made = true;  // made meanwhile by someone else: theirs is kept
        } else if (failure == EPERM || failure == ENOTSUP || failure == EOPNOTSUPP) {
            // A file system without links: an exclusive create, closed at once.
            const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            failure = errno;
            made = created >= 0 || failure == EEXIST;
            if (created >= 0) {
                ::fchmod(created, mode);
                ::close(created);
            }
        }
    }
    ::unlink(temporary.c_str());
    if (!made)
        setError(error, failure);
    return made;
}

bool createPrivateFolder(const std::string& path, int* error)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const unsigned mode = newFolderMode(parentDirectory(folder));
    if (::mkdir(folder.c_str(), mode) == 0) {
        ::chmod(folder.c_str(), mode);
        return true;
    }
    const int failure = errno;
    if (failure == EEXIST && isDirectory(folder))
        return true;
    setError(error, failure);
    return false;
}

bool createDataFolder(const std::string& path, int* error)
{
    if (!isDirectory(path))
        return createDirectories(path, error);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        setError(error, errno);
        return false;
    }
    const unsigned mode = info.st_mode & 07777;
    if (info.st_uid != ::geteuid() || tightenedFolderMode(mode) == mode)
        return true;
    if (::chmod(path.c_str(), tightenedFolderMode(mode)) != 0) {
        setError(error, errno);
        return false;
    }
    return true;
}

}  // namespace win
