// Whole copies of the address database: the server copy over the local one at start-up
// (replaceLocalDatabase, the only way the local file is ever replaced), and the local one to the
// server location when a new server database was asked for. A copy is read
// through SQLite's backup API (a consistent state even while others read the source), written
// into a temporary file beside the target and renamed over it, so the old target stays intact
// until the new one is complete.
#pragma once

#include <string>

namespace journal {

enum class CopyOutcome {
    Copied,
    Busy,    // the source or the target is in use (locked); worth retrying later
    Failed,  // anything else; the target is unchanged
    // Another program of the installation (of this account or another one sharing the program
    // folder) has the local database open: it holds the journal's writers' lock. The local file
    // stays as it is.
    OpenElsewhere,
};

struct CopyResult {
    CopyOutcome outcome = CopyOutcome::Failed;
    int error = 0;        // errno of the failed file operation, 0 when SQLite refused
    std::string message;  // why nothing was copied, for the log
    bool copied() const { return outcome == CopyOutcome::Copied; }
};

struct CopyOptions {
    int busyTimeoutMs = 1000;     // how long a write lock on the source is waited for
    int rollBackTimeoutMs = 200;  // how long a lock on the old target is waited for
};

// A copy that waits for no lock at all: a try made on a window's thread, which must answer at once.
inline constexpr CopyOptions kCopyWithoutWaiting{0, 0};

class SqlJournal;

// Replaces target with a copy of the database file source. Neither file may be held for
// exclusive use by another program, and the target must have no open connection (the caller
// disconnects its own first). A hot journal of the old target is rolled back before and removed
// with it, so no stale "-journal" file ever sits beside the new database. An empty or non-
// database source fails. The new file keeps the old target's permissions (the source's when
// there was none), less any access of others.
CopyResult copyDatabaseFile(const std::string& source, const std::string& target, const CopyOptions& options = {});

// The local database replaced by the copy of the server's (copyDatabaseFile), only while no other
// program of the installation has it open: every running main program holds the writers' lock of
// the journal folder (writer_lock.h) shared from its start to its end, so the copy is made only
// with that lock held exclusively, taken without waiting. This run's own shared hold is given up
// for the try and held again after it. OpenElsewhere when another program holds the lock; Failed
// when the lock file cannot be opened (nobody can tell then whether another program is open).
CopyResult replaceLocalDatabase(SqlJournal& journal, const std::string& serverFile, const std::string& localFile,
                                const CopyOptions& options = {});

}  // namespace journal
