// The server's record of journal files already applied, so a file whose statement committed but
// which was not deleted (a crash, a kill, a failed delete) is never applied a second time. Each
// batch of statements writes one record naming its files, in the same server transaction as the
// statements; the record is dropped once those files are deleted. The table is created on demand
// beside the application's tables and is written by rur.sync alone; the main program's start
// reads it (appliedJournalFiles) so files applied but not deleted never count as waiting.
#pragma once

#include "platform/data/wquery.h"

#include <cstdint>
#include <sys/stat.h>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class WTransaction;

namespace journal {

inline constexpr const char* kLedgerTable = "rur_sync_batch";
// The earlier form of the ledger, one row per file; converted into batch records when found.
inline constexpr const char* kFormerLedgerTable = "rur_sync_applied";

// What identifies one journal file: its name, size, last-write time and a digest of its whole
// content. Names repeat (the main program's counter starts again in an empty directory), so the
// time and the digest make a later file with the same name a different file.
struct JournalFingerprint {
    std::string name;
    std::int64_t size = 0;
    std::int64_t lastWriteNs = 0;
    std::string digest;  // SHA-256 of the content, lower-case hex

    // The fingerprint as one line of a batch record: the four fields separated by tabs.
    std::string line() const;
};

// The fingerprint of a file read whole: its name, its status as read on the descriptor and its
// content.
JournalFingerprint fingerprintOf(const std::string& name, const struct stat& status, std::string_view content);

// The ledger on an open server connection. `source` names the journal directory that writes
// through this ledger (host and path), so tidying touches only that directory's records. Its
// statements are prepared once and kept for the connection.
class ReplayLedger {
public:
    ReplayLedger(WTransaction& connection, std::string source);

    // CREATE TABLE IF NOT EXISTS, and the rows of the former per-file table turned into one
    // record per source; false with the database's message.
    bool ensureTable(std::string* error);
    // The lines of every file recorded by any batch of any source but the records in `except`
    // (a run's own, which name files it has done with); nullopt on a database error.
    std::optional<std::unordered_set<std::string>> appliedFiles(const std::unordered_set<std::int64_t>& except,
                                                                std::string* error);
    // Records the files of one batch inside the caller's transaction; the record's id, or
    // nullopt with the database's message.
    std::optional<std::int64_t> recordBatch(const std::vector<JournalFingerprint>& files, std::string* error);
    // Drops one record (its files are deleted); inside the caller's transaction or on its own.
    bool dropBatch(std::int64_t id, std::string* error);
    // Drops, in one statement, this source's records none of whose files is in the journal
    // directory any more (`present` answers for a name): they can protect nothing.
    bool tidy(const std::function<bool(const std::string& name)>& present, std::string* error);

    const std::string& source() const { return source_; }

private:
    WTransaction& connection_;
    std::string source_;
    WQuery select_;
    WQuery insert_;
    WQuery drop_;
};

// The journal files (`names`, listed in the folder as "SQL*.TMP") that a record of the server's
// ledger names as applied (the same file: name, size, time and content): their changes are on the server and
// the next upload deletes them without running them. Read on a read-only connection; a server
// without the ledger, or one that cannot be read, records none (the error in *error).
std::unordered_set<std::string> appliedJournalFiles(const std::string& journalDirectory,
                                                    const std::vector<std::string>& names,
                                                    const std::string& serverFile, std::string* error = nullptr);

}  // namespace journal
