// Whole database files below the connections: the online copy of one file into another with
// SQLite's backup, and the roll-back of a change a killed writer left half-done in a file.
#pragma once

#include <string>

namespace data {

struct BackupResult {
    enum class Outcome { Done, Busy, Failed };
    Outcome outcome = Outcome::Failed;
    std::string message;  // why it did not succeed; empty after success
};

// Copies the database source, read while other connections may use it, into the existing
// empty file target, whose pages need no journal (it is complete only when this returns Done
// and is flushed by the caller). Busy when source stayed locked for longer than busyTimeoutMs.
BackupResult backupDatabase(const std::string& source, const std::string& target, int busyTimeoutMs);

// Opens the file read-write and reads its schema, so SQLite rolls back a half-done change a
// killed process left in its journal. Busy when another connection holds the file for longer
// than busyTimeoutMs; a file that cannot be opened or read counts as Done (nothing to undo).
BackupResult rollBackHotJournal(const std::string& file, int busyTimeoutMs);

}  // namespace data
