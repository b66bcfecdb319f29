// The mode of Qt's file-dialog history: 0600, set on the file itself (never through a link), in
// a folder that is made 0700 when it is missing.
#include "platform/forms/wdialoghistory.h"

#include "platform/win/file_modes.h"

#include <QSettings>

#include <cerrno>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A regular file of this user under the path gets exactly the private mode; `create` makes a
// missing one, empty, in a folder that is there.
void makePrivate(const std::string& path, bool create)
{
    if (path.empty())
        return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0),
                          win::kPrivateFileMode);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 07777) != win::kPrivateFileMode)
        ::fchmod(fd, win::kPrivateFileMode);
    ::close(fd);
}

// The missing folders of the path, made for this user alone. Qt would make them with the mode
// the umask leaves (0755 as a rule, 0777 under umask 000), and the settings folder holds the
// user's files of every program. A folder that is there keeps its mode.
void makePrivateFolders(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path at = folder; !at.empty() && at != at.root_path(); at = at.parent_path()) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) == 0)
            break;
        missing.push_back(at);
    }
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
        if (::mkdir(at->c_str(), win::kPrivateFolderMode) != 0) {
            if (errno == EEXIST)
                continue;  // made meanwhile by another: its mode is its maker's
            return;
        }
        // The umask may have taken bits the owner needs.
        ::chmod(at->c_str(), win::kPrivateFolderMode);
    }
}

}  // namespace

std::string WPrivateDialogHistory::FilePath()
{
    return QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName().toStdString();
}

WPrivateDialogHistory::WPrivateDialogHistory() : path_(FilePath())
{
    if (!path_.empty())
        makePrivateFolders(std::filesystem::path(path_).parent_path());
    makePrivate(path_, true);
}

WPrivateDialogHistory::~WPrivateDialogHistory()
{
    // Where the folder was missing before, the dialog made it and the file only now.
    makePrivate(path_, false);
}
