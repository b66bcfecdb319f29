// The online copy and the roll-back of a left-over journal, on connections of their own.
#include "platform/data/database_backup.h"

#include <sqlite3.h>

namespace data {
namespace {

// A SQLite connection closed when the holder ends.
class Connection {
public:
    // Also right after a failed open: SQLite usually still hands out a handle that must be closed,
    // and closing null does nothing.
    ~Connection() { sqlite3_close_v2(db_); }
    bool open(const std::string& file, int flags)
    {
        // Call it once per holder; a second open would overwrite the first handle without closing
        // it.
        return sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) == SQLITE_OK;
    }
    sqlite3* get() const { return db_; }
    std::string message() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

private:
    sqlite3* db_ = nullptr;
};

bool isBusyCode(int code)
{
    // Extended result codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT, 517,
    // becomes 5, which is SQLITE_BUSY.
    code &= 0xFF;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

BackupResult failed(std::string message) { return {BackupResult::Outcome::Failed, std::move(message)}; }

}  // namespace

BackupResult backupDatabase(const std::string& source, const std::string& target, int busyTimeoutMs)
{
    Connection from;
    if (!from.open(source, SQLITE_OPEN_READONLY))
        return failed("cannot open " + source + ": " + from.message());
    sqlite3_busy_timeout(from.get(), busyTimeoutMs);
    Connection to;
    // Without SQLITE_OPEN_CREATE a missing target is an error instead of a new file.
    if (!to.open(target, SQLITE_OPEN_READWRITE))
        return failed("cannot open " + target + ": " + to.message());
    sqlite3_exec(to.get(), "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* copy = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    // SQLite reports a failed backup start on the target's connection, hence to.message().
    if (!copy)
        return failed("cannot copy " + source + ": " + to.message());
    // -1 copies all pages in one step under a single read lock, so the copy shows one state of the
    // source.
    const int step = sqlite3_backup_step(copy, -1);
    // Needed after a failed step too, since it releases the backup object.
    const int finish = sqlite3_backup_finish(copy);
    if (step == SQLITE_DONE && finish == SQLITE_OK)
        return {BackupResult::Outcome::Done, {}};
    // The step's error comes first, because finish can return SQLITE_OK after a step that was
    // merely busy.
    const int code = step == SQLITE_DONE ? finish : step;
    const std::string reason = sqlite3_errstr(code);
    if (isBusyCode(code))
        return {BackupResult::Outcome::Busy, "the database " + source + " is in use: " + reason};
    return failed("cannot copy " + source + ": " + reason);
}

BackupResult rollBackHotJournal(const std::string& file, int busyTimeoutMs)
{
    Connection db;
    if (db.open(file, SQLITE_OPEN_READWRITE)) {
        sqlite3_busy_timeout(db.get(), busyTimeoutMs);
        // Opening alone does not read the file; this first read makes SQLite look for a left-over
        // journal and roll it back.
        const int rc = sqlite3_exec(db.get(), "PRAGMA schema_version", nullptr, nullptr, nullptr);
        if (isBusyCode(rc) || isBusyCode(sqlite3_extended_errcode(db.get())))
            return {BackupResult::Outcome::Busy, "the database " + file + " is in use: " + db.message()};
    }
    return {BackupResult::Outcome::Done, {}};
}

}  // namespace data
