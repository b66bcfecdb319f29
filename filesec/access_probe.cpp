// The access mask of a file or folder from the kernel's access checks and the owner.
#include "filesec/access_probe.h"

#include "filesec/access_bits.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filesec {

namespace {

enum class Check { Granted, Refused, Failed };

Check check(const std::string& path, int mode, int* error)
{
    if (::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0)
        return Check::Granted;
    // Refusals: no permission, a read-only file system, a running program's file.
    if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)
        return Check::Refused;
    *error = errno;
    return Check::Failed;
}

bool privileged()
{
    return ::geteuid() == 0;
}

}  // namespace

std::string parentOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

AccessProbe probeAccess(const std::string& path)
{
    AccessProbe result;
    struct stat info {};
    if (path.empty()) {
        result.error = ENOENT;
        return result;
    }
    if (::stat(path.c_str(), &info) != 0) {
        // A folder on the way that may not be searched: nothing of the file can be reached.
        result.probed = errno == EACCES;
        result.error = result.probed ? 0 : errno;
        return result;
    }
    result.isDirectory = S_ISDIR(info.st_mode);
    int error = 0;
    const Check read = check(path, R_OK, &error);
    const Check write = check(path, W_OK, &error);
    const Check execute = check(path, X_OK, &error);
    if (read == Check::Failed || write == Check::Failed || execute == Check::Failed) {
        result.error = error;
        return result;
    }
    std::uint32_t mask = 0;
    if (read == Check::Granted)
        mask |= kReadBits;
    if (result.isDirectory) {
        if (write == Check::Granted && execute == Check::Granted)
            mask |= kFolderWriteBits;
        if (execute == Check::Granted)
            mask |= FILE_TRAVERSE;
    } else {
        if (write == Check::Granted)
            mask |= kFileWriteBits;
        if (execute == Check::Granted)
            mask |= FILE_EXECUTE;
    }
    const bool owner = info.st_uid == ::geteuid() || privileged();
    if (owner)
        mask |= kOwnerBits;

    // Deleting is a change of the folder that holds the entry.
    std::string entry = path;
    while (entry.size() > 1 && entry.back() == '/')
        entry.pop_back();
    const std::string holder = parentOf(entry);
    const std::string parent = holder.empty() ? std::string(1, '.') : holder;
    struct stat folder {};
    if (entry != "/" && ::stat(parent.c_str(), &folder) == 0 &&
        check(parent, W_OK | X_OK, &error) == Check::Granted) {
        const bool sticky = (folder.st_mode & S_ISVTX) != 0;
        if (!sticky || owner || folder.st_uid == ::geteuid())
            mask |= DELETE;
    }
    result.probed = true;
    result.mask = mask;
    return result;
}

}  // namespace filesec
