// The database copy: locks, the online backup into a temporary file, and the rename into place.
#include "base/journal/database_copy.h"

#include "base/journal/sql_journal.h"
#include "platform/data/database_backup.h"
#include "platform/win/file_modes.h"
#include "platform/win/files.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace journal {
namespace {

// A descriptor closed when the holder ends; closing it also releases its flock.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

CopyResult failure(CopyOutcome outcome, int error, std::string message)
{
    return {outcome, error, std::move(message)};
}

CopyResult systemFailure(const std::string& what, const std::string& path)
{
    const int error = errno;
    const CopyOutcome outcome = error == EWOULDBLOCK ? CopyOutcome::Busy : CopyOutcome::Failed;
    return failure(outcome, error, what + " " + path + ": " + std::strerror(error));
}

std::string fileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "./";
    return path.substr(0, slash + 1);
}

void removeStaleTemporaries(const std::string& folder, const std::string& prefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* item = ::readdir(dir))
        if (std::strncmp(item->d_name, prefix.c_str(), prefix.size()) == 0)
            ::unlinkat(::dirfd(dir), item->d_name, 0);
    ::closedir(dir);
}

// Opening the old target rolls back a change that a killed writer left half-done, so the old
// file is whole again before its journal is removed.
std::optional<CopyResult> rollBackHotJournal(const std::string& target, const CopyOptions& options)
{
    struct stat st {};
    if (::stat((target + "-journal").c_str(), &st) != 0)
        return std::nullopt;
    const data::BackupResult rolled = data::rollBackHotJournal(target, options.rollBackTimeoutMs);
    if (rolled.outcome == data::BackupResult::Outcome::Busy)
        return failure(CopyOutcome::Busy, 0, rolled.message);
    return std::nullopt;  // a target that cannot be read is replaced all the same
}

// The online backup of source into the empty file temporary.
CopyResult backup(const std::string& source, const std::string& temporary, const CopyOptions& options)
{
    const data::BackupResult copied = data::backupDatabase(source, temporary, options.busyTimeoutMs);
    switch (copied.outcome) {
    case data::BackupResult::Outcome::Done:
        return {CopyOutcome::Copied, 0, {}};
    case data::BackupResult::Outcome::Busy:
        return failure(CopyOutcome::Busy, 0, copied.message);
    case data::BackupResult::Outcome::Failed:
        break;
    }
    return failure(CopyOutcome::Failed, 0, copied.message);
}

// True when another process holds one of SQLite's locks on the file, that is, it is inside a
// read or write transaction there. (An idle connection holds none and cannot be seen.)
bool inTransactionElsewhere(int fd)
{
    constexpr off_t kLockBytes = 0x40000000;  // SQLite's pending, reserved and shared lock bytes
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kLockBytes;
    probe.l_len = 512;
    return ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace

CopyResult copyDatabaseFile(const std::string& source, const std::string& target, const CopyOptions& options)
{
    // A shared lock on the source keeps every program that wants it exclusively away until the
    // copy is done, and finds one that holds it now.
    Descriptor sourceLock(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!sourceLock)
        return systemFailure("cannot open", source);
    struct stat sourceInfo {};
    if (::fstat(sourceLock.get(), &sourceInfo) != 0)
        return systemFailure("cannot read", source);
    if (!S_ISREG(sourceInfo.st_mode) || sourceInfo.st_size == 0)
        return failure(CopyOutcome::Failed, 0, source + " is not a database file");
    if (::flock(sourceLock.get(), LOCK_SH | LOCK_NB) != 0)
        return systemFailure("the file is in use:", source);

    Descriptor targetLock(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
    // What the copy keeps of the file it replaces (with none, of the source): file_modes.h.
    mode_t mode = sourceInfo.st_mode & 07777;
    gid_t group = static_cast<gid_t>(-1);
    if (targetLock) {
        struct stat targetInfo {};
        if (::fstat(targetLock.get(), &targetInfo) == 0) {
            if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino)
                return failure(CopyOutcome::Failed, 0, source + " and " + target + " are the same file");
            mode = targetInfo.st_mode & 07777;
            group = targetInfo.st_gid;
        }
        if (::flock(targetLock.get(), LOCK_EX | LOCK_NB) != 0)
            return systemFailure("the file is in use:", target);
        if (inTransactionElsewhere(targetLock.get()))
            return failure(CopyOutcome::Busy, 0, "the database " + target + " is in use by another program");
        if (auto busy = rollBackHotJournal(target, options))
            return *busy;
    }

    const std::string folder = folderOf(target);
    const std::string temporaryPrefix = "." + fileName(target) + ".copy-";
    if (targetLock)
        removeStaleTemporaries(folder, temporaryPrefix);  // left by a copy that was killed
    std::string temporary = folder + temporaryPrefix + "XXXXXX";
    {
        Descriptor created(::mkostemp(temporary.data(), O_CLOEXEC));
        if (!created)
            return systemFailure("cannot create a file in", folder);
    }
    auto discard = [&temporary](CopyResult result) {
        ::unlink(temporary.c_str());
        return result;
    };
    CopyResult result = backup(source, temporary, options);
    if (!result.copied())
        return discard(result);
    // As every replaced file of the system's own: others never get access, whatever the file it
    // replaces or was read from allowed; in a shared folder the group of the installation reads
    // and writes it, so the other accounts' programs open the copy one account fetched.
    {
        Descriptor copy(::open(temporary.c_str(), O_RDWR | O_CLOEXEC));
        if (!copy || !win::giveKeptAccess(copy.get(), mode, group, folder) || ::fsync(copy.get()) != 0)
            return discard(systemFailure("cannot write", temporary));
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string stale = target + suffix;
        if (::unlink(stale.c_str()) != 0 && errno != ENOENT)
            return discard(systemFailure("cannot remove", stale));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return discard(systemFailure("cannot replace", target));
    win::syncDirectory(folder);  // the new file is complete either way; this makes the name durable
    return result;
}

CopyResult replaceLocalDatabase(SqlJournal& journal, const std::string& serverFile, const std::string& localFile,
                                const CopyOptions& options)
{
    const bool writing = journal.writersHold() == WriterLock::Hold::Shared;
    if (writing)
        journal.releaseWriters();
    std::string why;
    bool othersHold = false;
    bool took = false;
    CopyResult result;
    if (journal.lockOutWriters(&why, &took, &othersHold))
        result = copyDatabaseFile(serverFile, localFile, options);
    else if (othersHold)
        result = failure(CopyOutcome::OpenElsewhere, 0, "another program of the installation has " + localFile + " open");
    else
        result = failure(CopyOutcome::Failed, 0, why);
    if (writing)
        journal.holdWriters();  // from an exclusive hold as well: the kernel turns it into a shared one
    else if (took)
        journal.releaseWriters();
    return result;
}

}  // namespace journal
