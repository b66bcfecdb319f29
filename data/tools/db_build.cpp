// Builders of the three shipped databases over the raw SQLite API.
#include "data/tools/db_build.h"

#include "platform/win/file_modes.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace dbsource {
namespace {

// The primary key makes a second row with the same tag fail its insert, which fails the whole
// build.
constexpr std::string_view kMessageSchema =
    "CREATE TABLE QK_message (tagname TEXT PRIMARY KEY, deutsch TEXT, englisch TEXT);";

// NOCASE ignores case for ASCII letters only. The index takes over the collation of its columns
// and serves searches by plz, alone or with staat.
constexpr std::string_view kZipcitySchema =
    "CREATE TABLE ORTE (ort TEXT COLLATE NOCASE, plz TEXT COLLATE NOCASE, staat TEXT COLLATE NOCASE);"
    "CREATE INDEX ORTE_PLZ ON ORTE (plz, staat);";

// Statements have to be finalized before sqlite3_close, which otherwise refuses to close. The fill
// functions keep theirs in local variables, so they are gone by the time writeDatabase closes the
// connection.
struct StatementCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// Compiles only the first statement in sql. A null result means failure, with the reason in error.
Statement prepare(sqlite3* db, std::string_view sql, std::string& error) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return nullptr;
    }
    return Statement(raw);
}

// Parameter indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the bytes, so value need not
// outlive the call.
bool bindText(sqlite3* db, sqlite3_stmt* s, int index, const std::string& value, std::string& error) {
    if (sqlite3_bind_text(s, index, value.data(), int(value.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

// Meant for statements that return no rows: SQLITE_ROW counts as a failure here too.
bool stepDone(sqlite3* db, sqlite3_stmt* s, std::string& error) {
    if (sqlite3_step(s) != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        return false;
    }
    // A stepped statement must be reset before it can be bound again. Reset keeps the old values,
    // so they are cleared separately.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return true;
}

void removeIfPresent(const std::filesystem::path& path) {
    std::error_code ignored;  // a file that is not there is what we want
    std::filesystem::remove(path, ignored);
}

}  // namespace

// Runs the statements in order and stops at the first that fails; undoing the earlier ones is left
// to the caller's transaction.
bool executeScript(sqlite3* db, std::string_view sql, std::string& error) {
    // sqlite3_exec needs a terminating null, which a string_view does not guarantee.
    const std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Builds the database under a temporary name and renames it once it is complete, so a failed fill
// leaves the existing target as it was. fill runs inside an open transaction and must neither
// begin nor commit one. It reports failure by returning false with the reason in its string.
bool writeDatabase(const std::string& target, const std::function<bool(sqlite3*, std::string&)>& fill,
                   std::string& error) {
    const std::filesystem::path finalPath(target);
    const std::filesystem::path tempPath(target + ".tmp");
    // SQLite names a rollback journal after its database plus "-journal". One left by an
    // interrupted build could otherwise be applied to the new temporary file.
    const std::filesystem::path tempJournal(target + ".tmp-journal");
    removeIfPresent(tempPath);
    removeIfPresent(tempJournal);

    // The address database holds the administrator's password hash: the file is made private
    // before SQLite opens it (its journal takes its mode), and the rename keeps the mode.
    win::createPrivateFile(tempPath.string());
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(tempPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool ok = rc == SQLITE_OK;
    // A failed open usually still yields a handle that carries the message; it is null when SQLite
    // could not allocate one.
    if (!ok) error = db ? sqlite3_errmsg(db) : "cannot open " + tempPath.string();
    ok = ok && executeScript(db, "PRAGMA journal_mode=DELETE; BEGIN;", error);
    ok = ok && fill(db, error);
    ok = ok && executeScript(db, "COMMIT;", error);
    // Closing comes on both paths, after the message was copied and before the file is removed or
    // renamed. It rolls back a transaction that a failed fill left open, and does nothing for a
    // null handle.
    sqlite3_close(db);
    if (!ok) {
        error = target + ": " + error;
        removeIfPresent(tempPath);
        removeIfPresent(tempJournal);
        return false;
    }
    // A journal left by an earlier database under the final name would be replayed into the
    // new file on its first open.
    removeIfPresent(finalPath.string() + "-journal");
    std::error_code ec;
    // Both names are in the same directory, so the rename stays within one file system and
    // replaces an existing target.
    std::filesystem::rename(tempPath, finalPath, ec);
    if (ec) {
        error = target + ": cannot rename the built file into place: " + ec.message();
        removeIfPresent(tempPath);
        return false;
    }
    return true;
}

bool buildAddressDatabase(const std::string& target, std::string_view schemaSql, std::string_view seedSql,
                          const std::string& adminPasswordHash, std::string& error) {
    // Checked before writeDatabase, so a missing hash touches no file.
    if (adminPasswordHash.empty()) {
        error = target + ": no password hash for the administrator";
        return false;
    }
    // why is the same string as error, and each level puts its context in front: a schema fault
    // reads as target, then "schema: ", then SQLite's message.
    return writeDatabase(target, [&](sqlite3* db, std::string& why) {
        if (!executeScript(db, schemaSql, why)) {
            why = "schema: " + why;
            return false;
        }
        if (!executeScript(db, seedSql, why)) {
            why = "seed rows: " + why;
            return false;
        }
        auto update = prepare(db, "UPDATE KONTAKTUSER SET PASSWORD = ? WHERE USERID = 1", why);
        if (!update || !bindText(db, update.get(), 1, adminPasswordHash, why) || !stepDone(db, update.get(), why)) {
            return false;
        }
        // An UPDATE that matches no row still ends with SQLITE_DONE, so only the change count
        // shows that user 1 is missing from the seed rows.
        if (sqlite3_changes(db) != 1) {
            why = "seed rows: there is no user 1 to give the administrator password";
            return false;
        }
        // Statistics from the start, so the planner can weigh the indexes and closing a
        // connection keeps them current.
        return executeScript(db, "ANALYZE;", why);
    }, error);
}

// One prepared insert serves all texts within the single transaction; one bad text discards the
// whole build.
bool buildMessageDatabase(const std::string& target, const std::vector<MessageText>& texts, std::string& error) {
    return writeDatabase(target, [&](sqlite3* db, std::string& why) {
        if (!executeScript(db, kMessageSchema, why)) return false;
        auto insert = prepare(db, "INSERT INTO QK_message (tagname, deutsch, englisch) VALUES (?, ?, ?)", why);
        if (!insert) return false;
        for (const auto& text : texts) {
            if (!bindText(db, insert.get(), 1, text.tag, why) || !bindText(db, insert.get(), 2, text.german, why) ||
                !bindText(db, insert.get(), 3, text.english, why) || !stepDone(db, insert.get(), why)) {
                // The source position goes in front of SQLite's message, so a repeated tag is
                // reported at the file and line of its later entry.
                why = text.file + ":" + std::to_string(text.line) + ": tag \"" + text.tag + "\": " + why;
                return false;
            }
        }
        return true;
    }, error);
}

// The table has no unique constraint, so repeated rows would be stored as given; telling them
// apart is the source reader's work.
bool buildZipcityDatabase(const std::string& target, const std::vector<PostCodeRow>& rows, std::string& error) {
    return writeDatabase(target, [&](sqlite3* db, std::string& why) {
        if (!executeScript(db, kZipcitySchema, why)) return false;
        auto insert = prepare(db, "INSERT INTO ORTE (ort, plz, staat) VALUES (?, ?, ?)", why);
        if (!insert) return false;
        for (const auto& row : rows) {
            if (!bindText(db, insert.get(), 1, row.ort, why) || !bindText(db, insert.get(), 2, row.plz, why) ||
                !bindText(db, insert.get(), 3, row.staat, why) || !stepDone(db, insert.get(), why)) {
                return false;
            }
        }
        return true;
    }, error);
}

}  // namespace dbsource
