// The ledger of applied journal files, kept in the server database.
#include "upload/replay_ledger.h"

#include "platform/win/oledate.h"

#include <openssl/evp.h>

#include <memory>
#include <sqlite3.h>
#include <vector>

namespace upload {

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

Statement prepare(sqlite3* db, const char* sql, std::string* error)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        if (error)
            *error = sqlite3_errmsg(db);
    }
    return Statement(raw, sqlite3_finalize);
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text)
{
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void bindFingerprint(sqlite3_stmt* statement, const JournalFingerprint& file)
{
    bindText(statement, 1, file.name);
    sqlite3_bind_int64(statement, 2, file.size);
    sqlite3_bind_int64(statement, 3, file.lastWriteNs);
    bindText(statement, 4, file.digest);
}

bool fail(sqlite3* db, std::string* error)
{
    if (error)
        *error = sqlite3_errmsg(db);
    return false;
}

}  // namespace

std::string sha256Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

ReplayLedger::ReplayLedger(sqlite3* db, std::string source) : db_(db), source_(std::move(source)) {}

bool ReplayLedger::ensureTable(std::string* error)
{
    static const char* sql =
        "CREATE TABLE IF NOT EXISTS rur_sync_applied ("
        " file_name TEXT NOT NULL, file_size INTEGER NOT NULL, last_write_ns INTEGER NOT NULL,"
        " digest TEXT NOT NULL, source TEXT NOT NULL, applied_at TEXT NOT NULL,"
        " PRIMARY KEY (file_name, file_size, last_write_ns, digest))";
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        if (error)
            *error = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::optional<bool> ReplayLedger::contains(const JournalFingerprint& file, std::string* error)
{
    Statement statement = prepare(db_,
        "SELECT 1 FROM rur_sync_applied WHERE file_name = ? AND file_size = ? AND last_write_ns = ? AND digest = ?",
        error);
    if (!statement)
        return std::nullopt;
    bindFingerprint(statement.get(), file);
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(db_, error);
    return std::nullopt;
}

bool ReplayLedger::record(const JournalFingerprint& file, std::string* error)
{
    Statement statement = prepare(db_,
        "INSERT OR REPLACE INTO rur_sync_applied (file_name, file_size, last_write_ns, digest, source, applied_at)"
        " VALUES (?, ?, ?, ?, ?, ?)",
        error);
    if (!statement)
        return false;
    bindFingerprint(statement.get(), file);
    bindText(statement.get(), 5, source_);
    bindText(statement.get(), 6, win::formatTimestamp(win::localTimeNow()));
    if (sqlite3_step(statement.get()) != SQLITE_DONE)
        return fail(db_, error);
    return true;
}

bool ReplayLedger::prune(const std::function<bool(const std::string& name)>& present, std::string* error)
{
    std::vector<std::string> gone;
    {
        Statement select = prepare(db_, "SELECT DISTINCT file_name FROM rur_sync_applied WHERE source = ?", error);
        if (!select)
            return false;
        bindText(select.get(), 1, source_);
        int rc;
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
            if (name && !present(name))
                gone.emplace_back(name);
        }
        if (rc != SQLITE_DONE)
            return fail(db_, error);
    }
    if (gone.empty())
        return true;
    Statement remove = prepare(db_, "DELETE FROM rur_sync_applied WHERE source = ? AND file_name = ?", error);
    if (!remove)
        return false;
    const bool ownTransaction = sqlite3_get_autocommit(db_) != 0;
    if (ownTransaction && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(db_, error);
    for (const std::string& name : gone) {
        sqlite3_reset(remove.get());
        bindText(remove.get(), 1, source_);
        bindText(remove.get(), 2, name);
        if (sqlite3_step(remove.get()) != SQLITE_DONE) {
            fail(db_, error);
            if (ownTransaction)
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    if (ownTransaction && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(db_, error);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

}  // namespace upload
