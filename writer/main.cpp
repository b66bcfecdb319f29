// rur.writer: merges the print data into an HTML document template and writes the report as a
// PDF, following the hand-over values the main program wrote. Ends with 0 when the report was
// written; otherwise with 1 and a one-line reason in the debug log.
#include "base/debuglog/debug_log_file.h"
#include "base/debuglog/debug_log_line.h"
#include "platform/win/file_modes.h"
#include "platform/win/named_mutex.h"
#include "platform/win/paths.h"
#include "writer/core/writer_run.h"

#include <QGuiApplication>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kLevelError = 1;

void logReason(const std::string& reason)
{
    const std::string programDirectory = win::programDirectory();
    win::createDataFolder(debuglog::logDirectory(programDirectory));
    win::NamedMutex mutex;
    if (!mutex.create(debuglog::kMutexName, false))
        return;
    debuglog::appendToLogFile(mutex, debuglog::logFileName(programDirectory),
                              debuglog::formatLineNow(kLevelError, "rur.writer - " + reason));
}

}  // namespace

int main(int argc, char** argv)
{
    // The program shows no window: the rich-text engine needs a platform, not a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    writer::KeepFreedMemory();
    QGuiApplication application(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string reason;
    const int code = writer::RunWriter(args, writer::RegistryHandOver(), reason);
    if (code != 0)
        logReason(reason);
    return code;
}
