// The server's record of journal files already applied, so a file whose statement committed but
// which was not deleted (a crash, a kill, a failed delete) is never applied a second time. A row
// is written in the same server transaction as the file's statement. The table is created on
// demand beside the application's tables and is read and written by rur.sync alone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class WTransaction;

namespace upload {

inline constexpr const char* kLedgerTable = "rur_sync_applied";

// What identifies one journal file: its name, size, last-write time and a digest of its whole
// content. Names repeat (the main program's counter starts again in an empty directory), so the
// time and the digest make a later file with the same name a different file.
struct JournalFingerprint {
    std::string name;
    std::int64_t size = 0;
    std::int64_t lastWriteNs = 0;
    std::string digest;  // SHA-256 of the content, lower-case hex
};

// SHA-256 of the bytes as 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);

// The ledger on an open server connection. `source` names the journal directory that writes
// through this ledger (host and path), so pruning touches only that directory's rows.
class ReplayLedger {
public:
    ReplayLedger(WTransaction& connection, std::string source);

    // CREATE TABLE IF NOT EXISTS; false with the database's message.
    bool ensureTable(std::string* error);
    // True when the file was applied; nullopt on a database error.
    std::optional<bool> contains(const JournalFingerprint& file, std::string* error);
    // Records the file as applied; runs inside the caller's transaction.
    bool record(const JournalFingerprint& file, std::string* error);
    // Removes this source's rows whose file is gone from the journal directory (`present`
    // answers for a name). Such a row can protect nothing any more.
    bool prune(const std::function<bool(const std::string& name)>& present, std::string* error);

    const std::string& source() const { return source_; }

private:
    WTransaction& connection_;
    std::string source_;
};

}  // namespace upload
