// The ledger of applied journal files, kept in the server database as one record per batch.
#include "base/journal/replay_ledger.h"

#include "base/journal/regular_file.h"

#include "platform/secret/digest.h"

#include "platform/data/wtransaction.h"
#include "platform/win/oledate.h"

#include <sys/stat.h>

namespace journal {

namespace {

// Always returns false, so a bool method can return the call itself; callers with another result
// type use it just to fill the message. `error` may be null.
bool fail(const WDataErrorList& errors, std::string* error)
{
    if (error)
        *error = FirstErrorMessage(errors);
    return false;
}

// Calls `line` for each line of a record's file list.
template <typename Line>
void forEachLine(std::string_view files, Line&& line)
{
    // An empty list makes no call, and a newline at the very end adds no empty line: "a\nb" gives
    // "a", then "b". The views point into `files`, so a callback must copy what it wants to keep.
    while (!files.empty()) {
        const std::size_t end = files.find('\n');
        line(files.substr(0, end));
        if (end == std::string_view::npos)
            break;
        files.remove_prefix(end + 1);
    }
}

}  // namespace

std::string JournalFingerprint::line() const
{
    // Matching compares this whole line as text, so the order and separators must stay equal to
    // those the conversion in ensureTable builds in SQL. tidy also relies on the name coming
    // first, before a tab. A changed format would no longer match the records already stored.
    return name + '\t' + std::to_string(size) + '\t' + std::to_string(lastWriteNs) + '\t' + digest;
}

JournalFingerprint fingerprintOf(const std::string& name, const struct stat& status, std::string_view content)
{
    // Seconds and nanoseconds are joined into one number: 5 s and 20 ns give 5000000020.
    const std::int64_t lastWriteNs =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
    return {name, static_cast<std::int64_t>(status.st_size), lastWriteNs, secret::Sha256Hex(content)};
}

ReplayLedger::ReplayLedger(WTransaction& connection, std::string source)
    : connection_(connection), source_(std::move(source)), select_(&connection), insert_(&connection),
      drop_(&connection)
{
    select_.SetSQL("SELECT batch_id, files FROM rur_sync_batch");
    insert_.SetSQL("INSERT INTO rur_sync_batch (source, applied_at, files) VALUES (?, ?, ?)");
    drop_.SetSQL("DELETE FROM rur_sync_batch WHERE batch_id = ?");
}

// Must be called outside a transaction, because the conversion opens its own with BEGIN IMMEDIATE
// and SQLite does not nest them.
bool ReplayLedger::ensureTable(std::string* error)
{
    static const char* create =
        "CREATE TABLE IF NOT EXISTS rur_sync_batch ("
        " batch_id INTEGER PRIMARY KEY, source TEXT NOT NULL, applied_at TEXT NOT NULL, files TEXT NOT NULL)";
    if (!connection_.ExecuteDirect(create))
        return fail(connection_.GetErrors(), error);
    WQuery former(&connection_);
    if (!former.Open("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'rur_sync_applied'"))
        return fail(former.GetErrors(), error);
    if (former.GetRowCount() == 0)
        return true;
    // SQLite refuses to drop a table while a read is still open on the connection, so the lookup
    // is closed first.
    former.Close();
    // Rows left by the per-file form of the ledger still protect their files: one record per
    // source takes them over, in the same transaction that drops the old table.
    static const char* convert =
        "BEGIN IMMEDIATE;"
        "INSERT INTO rur_sync_batch (source, applied_at, files)"
        " SELECT source, max(applied_at), group_concat(file_name || char(9) || file_size || char(9) ||"
        " last_write_ns || char(9) || digest, char(10)) FROM rur_sync_applied GROUP BY source;"
        "DROP TABLE rur_sync_applied;"
        "COMMIT";
    if (!connection_.ExecuteDirect(convert)) {
        // The message is taken before the ROLLBACK, which runs on the same connection and could
        // replace it. If BEGIN itself failed there is no transaction to roll back, hence the
        // check.
        fail(connection_.GetErrors(), error);
        if (connection_.InTransaction())
            connection_.ExecuteDirect("ROLLBACK");
        return false;
    }
    return true;
}

std::optional<std::unordered_set<std::string>> ReplayLedger::appliedFiles(
    const std::unordered_set<std::int64_t>& except, std::string* error)
{
    if (!select_.Open()) {
        fail(select_.GetErrors(), error);
        return std::nullopt;
    }
    std::unordered_set<std::string> lines;
    for (bool on = select_.MoveFirst(); on; on = select_.MoveNext()) {
        // Column numbers start at 1: the id first, then the file list. Lines are copied into the
        // set, so a file named by two records appears once.
        if (except.count(select_.GetLong(1)) == 0)
            forEachLine(select_.GetString(2), [&lines](std::string_view line) { lines.emplace(line); });
    }
    select_.Close();
    return lines;
}

// The record must commit or roll back together with the batch's statements; otherwise a file could
// count as applied without its changes, or be applied twice.
std::optional<std::int64_t> ReplayLedger::recordBatch(const std::vector<JournalFingerprint>& files,
                                                      std::string* error)
{
    std::string list;
    for (const JournalFingerprint& file : files) {
        if (!list.empty())
            list += '\n';
        list += file.line();
    }
    insert_.SetParameter(1, WDataValue(source_));
    insert_.SetParameter(2, WDataValue(win::formatTimestamp(win::localTimeNow())));
    insert_.SetParameter(3, WDataValue(std::move(list)));
    if (!insert_.Execute()) {
        fail(insert_.GetErrors(), error);
        return std::nullopt;
    }
    return insert_.GetLastInsertId();
}

// An id that no longer exists is not an error: the DELETE then matches no row and the result is
// still true.
bool ReplayLedger::dropBatch(std::int64_t id, std::string* error)
{
    drop_.SetParameter(1, WDataValue(static_cast<long long>(id)));
    if (!drop_.Execute())
        return fail(drop_.GetErrors(), error);
    return true;
}

bool ReplayLedger::tidy(const std::function<bool(const std::string& name)>& present, std::string* error)
{
    // Works in two steps: the ids are collected while reading, and the rows are deleted once the
    // inner block has ended the SELECT.
    std::string ids;
    {
        WQuery select(&connection_);
        select.SetSQL("SELECT batch_id, files FROM rur_sync_batch WHERE source = ?");
        select.SetParameter(1, WDataValue(source_));
        if (!select.Open())
            return fail(select.GetErrors(), error);
        for (bool on = select.MoveFirst(); on; on = select.MoveNext()) {
            bool needed = false;
            forEachLine(select.GetString(2), [&](std::string_view line) {
                // One file still present keeps the whole record, and `present` is not asked about
                // the rest. A record with an empty list is never needed and goes.
                needed = needed || present(std::string(line.substr(0, line.find('\t'))));
            });
            // Ids 3 and 7 give "3, 7".
            if (!needed)
                ids += (ids.empty() ? "" : ", ") + std::to_string(select.GetLong(1));
        }
    }
    if (ids.empty())
        return true;
    // The ids are the table's own integers, so the list is safe to write into the text.
    WQuery remove(&connection_);
    if (!remove.Execute("DELETE FROM rur_sync_batch WHERE batch_id IN (" + ids + ")"))
        return fail(remove.GetErrors(), error);
    return true;
}

// A failure gives an empty set, the same as nothing applied, so just `error` tells the two apart.
std::unordered_set<std::string> appliedJournalFiles(const std::string& journalDirectory,
                                                    const std::vector<std::string>& names,
                                                    const std::string& serverFile, std::string* error)
{
    std::unordered_set<std::string> applied;
    if (names.empty() || serverFile.empty())
        return applied;
    WTransaction server;
    server.SetDatabaseFile(serverFile);
    server.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    if (!server.Connect()) {
        fail(server.GetErrors(), error);
        return applied;
    }
    // Stays nullopt when the table is missing or a query fails. The inner block destroys the query
    // and the ledger, which use `server`, before it disconnects.
    std::optional<std::unordered_set<std::string>> recorded;
    {
        WQuery table(&server);
        if (!table.Open(std::string("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '") + kLedgerTable +
                        "'")) {
            fail(table.GetErrors(), error);
        } else if (table.GetRowCount() > 0) {
            table.Close();
            // The source can be empty because appliedFiles does not filter by it. Looking for the
            // table first matters, since a read-only connection could not create it.
            ReplayLedger ledger(server, {});
            recorded = ledger.appliedFiles({}, error);
        }
    }
    server.Disconnect();
    // With nothing recorded, no journal file has to be read and hashed.
    if (!recorded || recorded->empty())
        return applied;
    std::string directory = journalDirectory;
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    for (const std::string& name : names) {
        const RegularFileRead file = readRegularFile(directory + name);
        // A matching name is not enough: a new file under a reused name has another time or
        // digest, so its line is not found. A file that cannot be read is left out too.
        if (file.outcome == RegularFileRead::Outcome::Read &&
            recorded->count(fingerprintOf(name, file.status, file.content).line()) != 0)
            applied.insert(name);
    }
    return applied;
}

}  // namespace journal
