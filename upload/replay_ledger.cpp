// The ledger of applied journal files, kept in the server database.
#include "upload/replay_ledger.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/oledate.h"

#include <openssl/evp.h>

#include <vector>

namespace upload {

namespace {


// Remembers in a database table which journal files were applied, keyed by name, size, write time
// and content digest. The table from ensureTable has to exist first, because contains, record and
// prune all query it. They share the connection given to the constructor, which is held by
// reference and must outlive the ledger. Failures come back as return values, with the database's
// message copied out when the caller passes an error pointer.
void bindFingerprint(WQuery& query, const JournalFingerprint& file)
{
    // The positions match the first four placeholders in both contains and record, so reordering
    // either SQL text means reordering these too.
    query.SetParameter(1, WDataValue(file.name));
    query.SetParameter(2, WDataValue(static_cast<long long>(file.size)));
    query.SetParameter(3, WDataValue(static_cast<long long>(file.lastWriteNs)));
    query.SetParameter(4, WDataValue(file.digest));
}

// Returns false in every case, so callers can report and leave in one statement.
bool fail(const WDataErrorList& errors, std::string* error)
{
    if (error)
        *error = errors.empty() ? std::string("failed") : errors.front().Message;
    return false;
}

}  // namespace

std::string sha256Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // An empty result means hashing failed; a success gives 64 characters even for empty input.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xA7 becomes "a7".
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

ReplayLedger::ReplayLedger(WTransaction& connection, std::string source)
    : connection_(connection), source_(std::move(source))
{
}

bool ReplayLedger::ensureTable(std::string* error)
{
    static const char* sql =
        "CREATE TABLE IF NOT EXISTS rur_sync_applied ("
        " file_name TEXT NOT NULL, file_size INTEGER NOT NULL, last_write_ns INTEGER NOT NULL,"
        " digest TEXT NOT NULL, source TEXT NOT NULL, applied_at TEXT NOT NULL,"
        " PRIMARY KEY (file_name, file_size, last_write_ns, digest))";
    if (!connection_.ExecuteDirect(sql))
        return fail(connection_.GetErrors(), error);
    return true;
}

std::optional<bool> ReplayLedger::contains(const JournalFingerprint& file, std::string* error)
{
    WQuery query(&connection_);
    query.SetSQL(
        "SELECT 1 FROM rur_sync_applied WHERE file_name = ? AND file_size = ? AND last_write_ns = ? AND digest = ?");
    bindFingerprint(query, file);
    if (!query.Open()) {
        fail(query.GetErrors(), error);
        return std::nullopt;
    }
    return query.GetRowCount() > 0;
}

bool ReplayLedger::record(const JournalFingerprint& file, std::string* error)
{
    WQuery query(&connection_);
    query.SetSQL(
        "INSERT OR REPLACE INTO rur_sync_applied (file_name, file_size, last_write_ns, digest, source, applied_at)"
        " VALUES (?, ?, ?, ?, ?, ?)");
    bindFingerprint(query, file);
    query.SetParameter(5, WDataValue(source_));
    query.SetParameter(6, WDataValue(win::formatTimestamp(win::localTimeNow())));
    if (!query.Execute())
        return fail(query.GetErrors(), error);
    return true;
}

bool ReplayLedger::prune(const std::function<bool(const std::string& name)>& present, std::string* error)
{
    // Names are collected first and deleted once the select is out of scope, so no rows are
    // removed under an open cursor.
    std::vector<std::string> gone;
    {
        WQuery select(&connection_);
        select.SetSQL("SELECT DISTINCT file_name FROM rur_sync_applied WHERE source = ?");
        select.SetParameter(1, WDataValue(source_));
        if (!select.Open())
            return fail(select.GetErrors(), error);
        for (bool on = select.MoveFirst(); on; on = select.MoveNext()) {
            if (select.IsNull(1))
                continue;
            std::string name = select.GetString(1);
            if (!present(name))
                gone.push_back(std::move(name));
        }
    }
    if (gone.empty())
        return true;
    // A transaction already open belongs to the caller: prune then neither commits nor rolls back,
    // and after a failure the caller must decide about deletes already made.
    const bool ownTransaction = !connection_.InTransaction();
    if (ownTransaction && !connection_.BeginImmediate())
        return fail(connection_.GetErrors(), error);
    WQuery remove(&connection_);
    remove.SetSQL("DELETE FROM rur_sync_applied WHERE source = ? AND file_name = ?");
    // A name may have several rows with different digests or times; one delete removes them all
    // for this source.
    for (const std::string& name : gone) {
        remove.SetParameter(1, WDataValue(source_));
        remove.SetParameter(2, WDataValue(name));
        if (!remove.Execute()) {
            fail(remove.GetErrors(), error);
            if (ownTransaction)
                connection_.ExecuteDirect("ROLLBACK");
            return false;
        }
    }
    if (ownTransaction && !connection_.ExecuteDirect("COMMIT")) {
        // The message is copied before ROLLBACK runs on the same connection. The rollback is
        // needed because SQLite can leave the transaction open when COMMIT fails, for example on a
        // busy database.
        fail(connection_.GetErrors(), error);
        connection_.ExecuteDirect("ROLLBACK");
        return false;
    }
    return true;
}

}  // namespace upload
