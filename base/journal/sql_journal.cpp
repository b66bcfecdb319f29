// The journal directory and its counter: placing an entry durably under its final name, taking
// it back, and the start-up repair after a process was killed inside a change.
#include "base/journal/sql_journal.h"

#include "base/journal/journal_names.h"
#include "platform/win/file_modes.h"
#include "platform/win/files.h"
#include "platform/win/format_message.h"
#include "platform/win/syserror.h"


#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace journal {
namespace {

// One lock for the whole process: the GUI thread and the e-mail thread write one journal.
std::mutex& unitMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string withSlash(std::string directory)
{
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    return directory;
}

// Renames without ever replacing an existing file (EEXIST then). File systems without the
// no-replace rename get a hard link; those without links a check, which holds here because
// only this process writes journal files and it does so under the unit lock.
int renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS)
        return -1;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}


}  // namespace

SqlJournal::SqlJournal(std::string directory, std::string prefix, LogSink log)
    : directory_(withSlash(std::move(directory))), prefix_(std::move(prefix)), log_(std::move(log)),
      folderCounter_(directory_, prefix_), writers_(directory_)
{
}

bool SqlJournal::holdWriters()
{
    std::string why;
    if (writers_.holdShared(&why))
        return true;
    if (!writersFailureLogged_.exchange(true))
        log("SqlJournal::holdWriters - the installation's other programs cannot see this one write the journal: " +
                why,
            1);
    return false;
}

bool SqlJournal::lockOutWriters(std::string* why, bool* took, bool* othersHold)
{
    const bool held = writers_.hold() == WriterLock::Hold::Exclusive;
    if (took)
        *took = false;
    if (held)
        return true;
    if (!writers_.tryExclusive(why, othersHold))
        return false;
    if (took)
        *took = true;
    return true;
}

std::optional<unsigned> fileOwner(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<unsigned>(info.st_uid);
}

void SqlJournal::log(std::string_view text, int level) const
{
    if (log_)
        log_(text, level);
}

void SqlJournal::startCounterLocked()
{
    counter_.store(highestCounterValue(directory_, prefix_));
    counterStarted_ = true;
}

bool SqlJournal::InitializeTempFileName()
{
    const std::lock_guard lock(unitMutex());
    startCounterLocked();
    const std::uint64_t highest = folderCounter_.highest(counter_.load());
    // A saturated counter has no next number; the log then shows the highest one.
    const std::uint64_t next = highest == std::numeric_limits<std::uint64_t>::max() ? highest : highest + 1;
    log(win::formatMessage("Contact::InitializeTempFileName - nTempFileNo = %1!05X!", {next}), 4);
    return true;
}

std::optional<std::string> SqlJournal::GetJournalFileName()
{
    const std::lock_guard lock(unitMutex());
    // The caller writes the file named here: from now on this run writes the journal.
    if (writers_.hold() != WriterLock::Hold::Shared)
        holdWriters();
    if (!counterStarted_)
        startCounterLocked();
    // A file named here gets no commit mark, so the running series must not vouch for the files
    // after its marked ones any more: the record moves its start to the number taken, which no
    // mark ever holds, and the next change through the write path opens a new series.
    std::uint64_t number = 0;
    if (!takeNumbersLocked({&number, 1}))
        return std::nullopt;
    if (seriesStarted_) {
        if (!writeSeriesRecord(directory_, {series_, number}))
            return std::nullopt;
        seriesStarted_ = false;
    }
    return journalFilePath(directory_, prefix_, number);
}

std::unique_lock<std::mutex> SqlJournal::lockUnit()
{
    std::unique_lock lock(unitMutex());
    if (writers_.hold() != WriterLock::Hold::Shared)
        holdWriters();
    return lock;
}

SqlJournal::Entry SqlJournal::writeDraft(std::string_view statement, Draft* draft)
{
    Entry entry;
    auto fail = [&entry](Failure failure) {
        entry.failure = failure;
        entry.error = errno;
        return entry;
    };
    // The name carries the writing process, so a draft its writer left (killed before the batch's
    // record named it) goes at its account's next start whatever else runs.
    std::string temporary = directory_ + draftNamePrefix() + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // created 0600
    if (fd < 0)
        return fail(Failure::Create);
    // In a folder the installation's accounts share, the group's (the folder's, 0660): every
    // account's upload runs the journal files of them all (journal_access.h).
    const unsigned mode = win::newFileMode(directory_);
    struct stat info {};
    bool written = (mode == win::kPrivateFileMode || ::fchmod(fd, mode) == 0) && ::fstat(fd, &info) == 0 &&
                   win::writeAll(fd, statement) && ::fsync(fd) == 0;
    const int writeError = errno;
    written = (::close(fd) == 0) && written;
    if (!written) {
        ::unlink(temporary.c_str());
        errno = writeError;
        return fail(Failure::Write);
    }
    draft->temporary = std::move(temporary);
    draft->inode = static_cast<std::uint64_t>(info.st_ino);
    return entry;
}

std::uint64_t SqlJournal::reserveNumber()
{
    std::uint64_t number = 0;
    return reserveNumbers({&number, 1}) ? number : 0;
}

bool SqlJournal::reserveNumbers(std::span<std::uint64_t> numbers)
{
    if (!counterStarted_)
        startCounterLocked();
    return takeNumbersLocked(numbers);
}

bool SqlJournal::takeNumbersLocked(std::span<std::uint64_t> numbers)
{
    // The folder's counter, not this run's: a run whose floor is below files that still wait
    // (an upload deleted the applied ones before them) must not number a change before them.
    if (!folderCounter_.take(counter_.load(), numbers)) {
        const int error = errno;
        log("SqlJournal::reserveNumber - no journal number from " + folderCounter_.path() + ": " +
                win::GetSystemErrorText(error),
            1);
        errno = error;
        return false;
    }
    if (!numbers.empty())
        counter_.store(numbers.back());
    return true;
}

SqlJournal::Entry SqlJournal::nameDraft(const Draft& draft, std::uint64_t number)
{
    Entry entry;
    const std::string path = journalFilePath(directory_, prefix_, number);
    if (renameNoReplace(draft.temporary, path) != 0) {
        entry.failure = Failure::Create;
        entry.error = errno;
        return entry;
    }
    entry.number = number;
    entry.path = path;
    return entry;
}

std::optional<long> draftProcess(std::string_view name)
{
    if (name.substr(0, kTemporaryEntryPrefix.size()) != kTemporaryEntryPrefix)
        return std::nullopt;
    name.remove_prefix(kTemporaryEntryPrefix.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 9 || name.size() - dash - 1 != 6)
        return std::nullopt;
    long pid = 0;
    for (const char c : name.substr(0, dash)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    return pid > 0 ? std::optional<long>(pid) : std::nullopt;
}

std::string draftNamePrefix()
{
    return std::string(kTemporaryEntryPrefix) + std::to_string(::getpid()) + "-";
}

bool draftWriterGone(long pid)
{
    // A process of another account that still runs answers EPERM: it is not gone.
    return pid != static_cast<long>(::getpid()) && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool SqlJournal::discardDraft(const Draft& draft)
{
    return ::unlink(draft.temporary.c_str()) == 0 || errno == ENOENT;
}

bool SqlJournal::flushFolder()
{
    ++folderFlushes_;
    return win::syncDirectory(directory_);
}

bool SqlJournal::withdrawEntry(const Entry& entry)
{
    if (entry.path.empty())
        return true;
    if (::unlink(entry.path.c_str()) != 0 && errno != ENOENT)
        return false;
    win::syncDirectory(directory_);  // the change is rolled back either way; this only hurries the removal
    return true;
}

std::optional<CommitMark> SqlJournal::beginSeries()
{
    if (!counterStarted_)
        startCounterLocked();
    // The series starts after every number the folder's writers took so far.
    const SeriesRecord record{newSeriesName(), folderCounter_.highest(counter_.load())};
    if (record.series.empty() || !writeSeriesRecord(directory_, record))
        return std::nullopt;
    series_ = record.series;
    return CommitMark{record.series, record.before};
}

bool SqlJournal::recoverUnfinishedEntry(const std::string& databaseFile)
{
    const std::lock_guard lock(unitMutex());
    // A change in progress belongs to its writer: nothing is taken back while one may run.
    const WritersLockOut writers(*this);
    if (!writers.held()) {
        log("SqlJournal::recoverUnfinishedEntry - the journal is left as it is: " + writers.why(), 3);
        return true;
    }
    const unsigned account = ::geteuid();
    std::optional<std::uint64_t> newest;
    std::string newestName;
    if (DIR* dir = ::opendir(directory_.c_str())) {
        std::vector<std::string> temporaries;
        std::vector<std::string> leftFiles;  // of whole-file writes (batch and series records)
        while (const dirent* item = ::readdir(dir)) {
            const std::string_view name = item->d_name;
            if (name.substr(0, kTemporaryEntryPrefix.size()) == kTemporaryEntryPrefix) {
                temporaries.emplace_back(name);
            } else if (win::temporaryFileProcess(name)) {
                leftFiles.emplace_back(name);
            } else if (const auto number = journalNumberOf(name, prefix_); number && (!newest || *number > *newest)) {
                newest = number;
                newestName = name;
            }
        }
        ::closedir(dir);
        for (const std::string& name : temporaries) {
            // Another account's stays for that account's own start.
            const std::optional<unsigned> owner = fileOwner(directory_ + name);
            if (!owner || *owner != account) {
                if (owner)
                    log("SqlJournal::recoverUnfinishedEntry - temporary file of the account " + std::to_string(*owner) +
                            " left for that account: " + name,
                        3);
                continue;
            }
            if (::unlink((directory_ + name).c_str()) == 0)
                log("SqlJournal::recoverUnfinishedEntry - removed temporary file of an unfinished entry: " + name, 4);
        }
        for (const std::string& name : leftFiles) {
            if (win::removeLeftTemporary(directory_, name))
                log("SqlJournal::recoverUnfinishedEntry - removed temporary file of an ended write: " + name, 4);
        }
    }
    if (!newest)
        return true;
    const std::string path = directory_ + newestName;
    std::string reason;
    switch (judgeNewestEntries(directory_, prefix_, *newest, databaseFile, &reason)) {
    case NewestEntries::Unknown:
        log("SqlJournal::recoverUnfinishedEntry - cannot check the newest journal file: " + reason, 1);
        return false;
    case NewestEntries::Keep:
        if (!reason.empty())
            log("SqlJournal::recoverUnfinishedEntry - " + newestName + " kept: " + reason, 3);
        return true;
    case NewestEntries::Withdraw:
        break;
    }
    if (const std::optional<unsigned> owner = fileOwner(path); !owner || *owner != account) {
        log("SqlJournal::recoverUnfinishedEntry - " + newestName + " kept: " +
                (owner ? "a change of the account " + std::to_string(*owner) + ", left for that account"
                       : std::string("its owner cannot be read")),
            2);
        return true;
    }
    if (::unlink(path.c_str()) != 0) {
        log("SqlJournal::recoverUnfinishedEntry - cannot remove the journal file of a change that was never "
            "committed: " + newestName, 1);
        return false;
    }
    win::syncDirectory(directory_);
    log("SqlJournal::recoverUnfinishedEntry - removed the journal file of a change that was never committed: " +
            newestName, 2);
    return true;
}

}  // namespace journal
