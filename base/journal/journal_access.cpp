// Which journal files an account's upload takes, and opening an account's own files to the
// installation's group.
#include "base/journal/journal_access.h"

#include "platform/win/file_modes.h"

#include <cerrno>
#include <unistd.h>

namespace journal {

namespace {

constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;

}  // namespace

bool JournalAccess::takes(const struct stat& status) const
{
    if (status.st_uid == account)
        return true;
    return shared && status.st_gid == group && (status.st_mode & kGroupReadWrite) == kGroupReadWrite &&
           (status.st_mode & S_IRWXO) == 0;
}

bool JournalAccess::takes(const std::string& path) const
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && takes(status);
}

bool JournalAccess::closedToGroup(const struct stat& status) const
{
    return shared && status.st_uid == account &&
           (status.st_gid != group || (status.st_mode & kGroupReadWrite) != kGroupReadWrite);
}

JournalAccess journalAccessOf(const std::string& directory)
{
    JournalAccess access;
    access.account = ::geteuid();
    struct stat status {};
    if (win::isSharedFolder(directory) && ::stat(directory.c_str(), &status) == 0) {
        access.shared = true;
        access.group = status.st_gid;
    }
    return access;
}

bool openToGroup(const JournalAccess& access, const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return false;
    if (!access.closedToGroup(status) || !S_ISREG(status.st_mode))
        return true;
    // The group before the mode: a change of group may clear bits of the mode.
    if (status.st_gid != access.group && ::lchown(path.c_str(), static_cast<uid_t>(-1), access.group) != 0)
        return false;
    return ::chmod(path.c_str(), win::withoutOthersAccess(status.st_mode & 07777) | kGroupReadWrite) == 0;
}

}  // namespace journal
