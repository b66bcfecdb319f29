// Upload start rules: pure decisions and the two registry values they involve.
#include "base/journal/upload_start.h"

#include "platform/win/files.h"
#include "platform/win/format_message.h"

#include <charconv>

namespace journal {
namespace {

bool anyMatching(const std::string& directory, const char* pattern)
{
    return !win::listMatchingFiles(directory, pattern).empty();
}

}  // namespace

bool journalFilesWaitForUpload(const std::string& journalDirectory)
{
    return anyMatching(journalDirectory, "SQL*.*");
}

bool journalFilesBlockDownload(const std::string& journalDirectory)
{
    return anyMatching(journalDirectory, "SQL*.TMP");
}

UploadStart planUploadStart(const UploadSituation& situation, const std::string& programDirectory)
{
    UploadStart plan;
    if (situation.noSync || (situation.atStartUp && situation.noUpload))
        return plan;
    if (!situation.journalFilesWaiting && !situation.restartRequested)
        return plan;
    plan.start = true;
    plan.program = programDirectory + kUploadProgram;
    const bool restart = situation.closing && situation.restartRequested;
    if (restart)
        plan.arguments.push_back(kRestartSwitch);
    plan.writeRestartValue = restart;
    plan.waitForEnd = !situation.closing;
    return plan;
}

bool writeRestartValue(const win::RegistryKey& productKey)
{
    return productKey.setText(kRestartValue, "1") == win::RegStatus::Ok;
}

double localCopyAgeDays(const std::optional<std::string>& lastDownload, double now)
{
    if (!lastDownload)
        return 0.0;
    double value = 0.0;
    const char* begin = lastDownload->data();
    const auto [end, error] = std::from_chars(begin, begin + lastDownload->size(), value);
    if (error != std::errc() || end == begin || !(value > 37000.0))
        return 0.0;
    return now - value;
}

std::string lastDownloadText(double dateNumber)
{
    return win::formatPrintf("%f", {dateNumber});
}

}  // namespace journal
