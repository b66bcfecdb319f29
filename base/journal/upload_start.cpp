// Upload start rules: pure decisions and the two registry values they involve.
#include "base/journal/upload_start.h"

#include "base/journal/batch_record.h"
#include "base/journal/journal_access.h"
#include "base/journal/replay_ledger.h"
#include "base/text/failure_reason.h"

#include "platform/win/files.h"
#include "platform/win/format_message.h"
#include "platform/win/syserror.h"

#include <cerrno>
#include <charconv>
#include <ctime>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace journal {
namespace {

// Decides from the journal folder and a few flags whether the upload program is started and
// whether the server copy may be fetched, and words the refusal of a journal write. The plan comes
// from flags alone, so a caller looks for files first and carries out the start, the wait and the
// Restart value itself. The download check rests on the same count that supplies the waiting
// changes' age and owners. The failure texts share one mapping from errno to UI tags, so reason
// and advice agree.
bool anyMatching(const std::string& directory, const char* pattern)
{
    return !win::listMatchingFiles(directory, pattern).empty();
}

}  // namespace

std::string accountName(uid_t uid)
{
    // The entry's strings point into this buffer, so the name is copied into the result before the
    // buffer goes. An unknown uid leaves found null although the call returns 0; that and a failed
    // call both fall through to the number.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return std::to_string(uid);
}

bool journalFilesWaitForUpload(const std::string& journalDirectory)
{
    // Wider than the *.TMP pattern of waitingUpload and without its ledger check, so files can
    // wait for upload while none blocks the download.
    return anyMatching(journalDirectory, "SQL*.*");
}

bool journalFilesBlockDownload(const std::string& journalDirectory, const std::string& serverFile,
                               const std::string& databaseFile)
{
    // Files of other accounts block too, since count includes them.
    return waitingUpload(journalDirectory, serverFile, databaseFile).count > 0;
}

UploadStart planUploadStart(const UploadSituation& situation, const std::string& programDirectory)
{
    UploadStart plan;
    // noUpload counts only at start-up; an exit still uploads unless noSync is set.
    if (situation.noSync || (situation.atStartUp && situation.noUpload))
        return plan;
    // A requested restart starts the program even with no files waiting.
    if (!situation.journalFilesWaiting && !situation.restartRequested)
        return plan;
    plan.start = true;
    plan.program = programDirectory + kUploadProgram;
    // Both flags are needed: a restart request without closing still starts the program, but with
    // no switch and no Restart value.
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
    // The negated comparison also turns NaN into 0. Text after the number is ignored: "45000.5 x"
    // with now at 45002.0 gives 1.5.
    if (error != std::errc() || end == begin || !(value > 37000.0))
        return 0.0;
    return now - value;
}

std::string lastDownloadText(double dateNumber)
{
    return win::formatPrintf("%f", {dateNumber});
}

WaitingUpload waitingUpload(const std::string& journalDirectory, const std::string& serverFile,
                            const std::string& databaseFile)
{
    WaitingUpload waiting;
    std::string directory = journalDirectory;
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    // Zero means no file time has been read yet, and since then stays empty.
    std::time_t oldest = 0;
    const std::vector<std::string> names =
        withoutUncommittedBatches(directory, win::listMatchingFiles(journalDirectory, "SQL*.TMP"), databaseFile);
    if (names.empty())
        return waiting;  // nothing waits: the server's ledger is not opened
    const std::unordered_set<std::string> applied = appliedJournalFiles(journalDirectory, names, serverFile);
    const JournalAccess access = journalAccessOf(directory);
    std::set<uid_t> owners;
    for (const std::string& name : names) {
        if (applied.count(name) != 0)
            continue;
        // Counted before lstat, so a file whose status can't be read still blocks the download,
        // though it adds no time or owner.
        ++waiting.count;
        struct stat st {};
        if (::lstat((directory + name).c_str(), &st) != 0)
            continue;
        if (oldest == 0 || st.st_mtime < oldest)
            oldest = st.st_mtime;
        if (!access.takes(st)) {
            ++waiting.others;
            // The set names an account once however many files it owns: uids 1002, 1001, 1002
            // without login names give "1001, 1002".
            owners.insert(st.st_uid);
        }
    }
    for (const uid_t owner : owners)
        waiting.otherAccounts += (waiting.otherAccounts.empty() ? "" : ", ") + accountName(owner);
    std::tm local {};
    if (oldest != 0 && ::localtime_r(&oldest, &local)) {
        waiting.since = win::formatPrintf("%04d-%02d-%02d %02d:%02d", {local.tm_year + 1900, local.tm_mon + 1,
                                                                       local.tm_mday, local.tm_hour, local.tm_min});
    }
    return waiting;
}

namespace {

// The UI texts of a cause of a failed journal write: why, and what to do. No reason tag where
// the system's text of the error names it.
struct FailureTags {
    const char* reason;
    const char* advice;
};

FailureTags failureTags(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return {"journal_diskfull", "journal_diskfull_advice"};
    case EACCES:
    case EPERM:
    case EROFS:
        return {"journal_nowrite", "journal_nowrite_advice"};
    default:
        return {nullptr, "journal_other_advice"};
    }
}

}  // namespace

std::string journalFailureReason(int error, const std::function<std::string(const std::string& tag)>& text)
{
    // A null reason, as for EIO, hands the wording to the system's text, while advice is set in
    // each case.
    const FailureTags tags = failureTags(error);
    return tags.reason ? text(tags.reason) : apptext::SystemFailureReason(error, text);
}

std::string journalFailureAdvice(int error, const std::function<std::string(const std::string& tag)>& text,
                                 const std::string& againTag)
{
    return win::formatMessage(text(failureTags(error).advice), {text(againTag)});
}

std::string journalRefusalRunText(const std::string& countTag, const std::string& againTag,
                                  const std::string& directory, int error, std::int64_t unwritten,
                                  const std::function<std::string(const std::string& tag)>& text)
{
    // Only exactly 1 takes the "_one" text; 0 uses the plural.
    return win::formatMessage(text(unwritten == 1 ? countTag + "_one" : countTag),
                              {directory, journalFailureReason(error, text), journalFailureAdvice(error, text, againTag),
                               unwritten});
}


}  // namespace journal
