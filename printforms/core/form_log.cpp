// Lines and file of the form printer's log.
#include "printforms/core/form_log.h"

#include "base/debuglog/debug_log_file.h"
#include "platform/win/clock.h"
#include "platform/win/file_modes.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace formcore {

const std::string_view FormLog::kHeader =
    "  rur.form.log\r\n\r\n"
    "Waehrend der Entwicklung gibt rur.form Meldungen in diese Datei aus.\r\n"
    "Die Meldungen helfen mir bei Problemen die Ursache zu finden.\r\n\r\n"
    "Die Datei wird dabei langsam immer groesser. Wenn sie zu gross wird, koennen\r\n"
    "Sie diese Datei einfach loeschen. Bei der naechsten Benutzung von rur.form\r\n"
    "wird automatisch eine neue Datei rur.form.log erzeugt.\r\n\r\n"
    "------------------------------------------------------------------------------------------\r\n";

FormLog::FormLog(std::string logsFolder) : folder_(std::move(logsFolder)) {}

std::string FormLog::filePath() const { return folder_ + "/rur.form.log"; }

// An empty place takes its separator with it, so level 2 gives "stamp - 2 - text" and not two
// separators in a row.
std::string FormLog::FormatLine(std::chrono::system_clock::time_point when, int level, std::string_view place,
                                std::string_view text)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    // localtime_r fills the caller's own structure, where localtime would use a buffer shared by
    // the whole process.
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d %H:%M:%S", &local);
    std::string line = stamp;
    line += " - " + std::to_string(level) + " - ";
    if (!place.empty()) {
        line += place;
        line += " - ";
    }
    line += text;
    return line;
}

void FormLog::Log(int level, std::string_view text) const
{
    WriteLine(FormatLine(win::ProgramClock().WallNow(), level, {}, text));
}

void FormLog::Log(int level, std::string_view place, std::string_view text) const
{
    WriteLine(FormatLine(win::ProgramClock().WallNow(), level, place, text));
}

// Makes the folder if needed, opens the file, writes the header when the file starts anew, then
// the line. The first step that fails decides the error reported.
void FormLog::WriteLine(std::string_view line) const
{
    struct stat info{};
    if (::stat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        if (!win::createPrivateFolder(folder_))
            throw FormError("Verzeichnis \"" + folder_ + "\" kann nicht erstellt werden");
    }
    const std::string path = filePath();
    const bool exists = ::stat(path.c_str(), &info) == 0;
    // The structure held the folder's data before, so its size counts only when the second stat
    // succeeded. A file of 1048575 bytes is still appended to; at 1048576 it is emptied and gets
    // the header again.
    const bool append = exists && info.st_size < kRestartSize;
    const int fd = win::openPrivateFile(path, O_WRONLY | (append ? O_APPEND : O_TRUNC));
    bool ok = fd >= 0;
    if (ok && !append)
        ok = debuglog::writeAtEnd(fd, kHeader);
    if (ok) {
        std::string text(line);
        text += "\r\n";
        ok = debuglog::writeAtEnd(fd, text);
    }
    // Taken before close, which may set errno itself.
    int error = ok ? 0 : errno;
    // A write error may show only at close, so its failure counts too, but it does not replace an
    // earlier error. The descriptor is closed before anything is thrown.
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok)
        throw FormError("Fehler Nr." + std::to_string(error) + " beim schreiben der Logdatei \"rur.form.log\" im Verzeichnis \"" +
                        folder_ + "\"");
}

}  // namespace formcore
