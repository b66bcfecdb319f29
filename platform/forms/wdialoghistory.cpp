// The mode of Qt's file-dialog history: 0600, set on the file itself (never through a link).
#include "platform/forms/wdialoghistory.h"

#include "platform/win/file_modes.h"

#include <QSettings>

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

}  // namespace

std::string WPrivateDialogHistory::FilePath()
{
    return QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName().toStdString();
}

WPrivateDialogHistory::WPrivateDialogHistory() : path_(FilePath())
{
    makePrivate(path_, true);
}

WPrivateDialogHistory::~WPrivateDialogHistory()
{
    // Where the folder was missing before, the dialog made it and the file only now.
    makePrivate(path_, false);
}
