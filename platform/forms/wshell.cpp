// The desktop opener over QDesktopServices, with the xdg-mime check for local files.
#include "platform/forms/wshell.h"

#include "platform/forms/wapplication.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <optional>

namespace {

// How long the desktop's register of programs may take to answer.
constexpr int kXdgMimeMilliseconds = 10000;

// One answer of xdg-mime, the desktop's register of programs by file type; nothing when it is
// not installed or gives no answer.
std::optional<QString> askXdgMime(const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kXdgMimeMilliseconds)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// False only when the desktop's register positively has no program for the file's type: the
// launcher would start, fail and tell nobody but its standard error.
bool desktopHasProgramFor(const std::string& path)
{
    const std::optional<QString> type =
        askXdgMime({QStringLiteral("query"), QStringLiteral("filetype"), QString::fromStdString(path)});
    if (!type || type->isEmpty())
        return true;  // no register to ask: the launcher's own answer counts
    const std::optional<QString> program = askXdgMime({QStringLiteral("query"), QStringLiteral("default"), *type});
    return !program || !program->isEmpty();
}

}  // namespace

bool OpenUrlWithDesktop(const std::string& url)
{
    return QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(url)));
}

bool OpenFileWithDesktop(const std::string& path)
{
    if (IsUnattended()) {
        std::fprintf(stderr, "open: %s\n", path.c_str());
        return true;
    }
    if (!desktopHasProgramFor(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}
