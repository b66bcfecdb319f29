// Appending rur.sync's lines to the shared debug log.
#include "upload/sync_log.h"

#include "base/debuglog/debug_log_file.h"
#include "base/debuglog/debug_log_line.h"
#include "platform/win/file_modes.h"

#include <new>

namespace upload {

namespace {

constexpr const char* kBoxCaption = "rur.rorov";

}  // namespace

bool SyncLog::open(const std::string& programDirectory)
{
    // A folder that cannot be made shows itself at the first line, as a file that cannot open.
    win::createDataFolder(debuglog::logDirectory(programDirectory));
    fileName_ = debuglog::logFileName(programDirectory);
    return mutex_.create(debuglog::kMutexName, false);
}

void SyncLog::WriteDebugLog(std::string_view text, int level)
{
    if (level > kLogThreshold || text.empty() || fileName_.empty())
        return;
    std::string line;
    try {
        line = debuglog::formatLineNow(level, text);
    } catch (const std::bad_alloc&) {
        if (box_)
            box_(kBoxCaption, "out of memory, cannot write to log file");
        return;
    }
    const debuglog::AppendResult result = debuglog::appendToLogFile(mutex_, fileName_, line, kLogMutexWaitMs);
    if (result == debuglog::AppendResult::CannotOpen && box_)
        box_(kBoxCaption, "cannot open log file");
}

bool SyncLog::truncateIfOversized()
{
    const win::WaitResult wait = mutex_.wait(kLogMutexWaitMs);
    if (wait != win::WaitResult::Signaled && wait != win::WaitResult::Abandoned)
        return false;  // another program is writing: the file stays
    const bool deleted = debuglog::deleteUnheldLog(fileName_, debuglog::kTruncateAbove);
    mutex_.release();
    return deleted;
}

void SyncLog::close()
{
    mutex_.close();
}

}  // namespace upload
