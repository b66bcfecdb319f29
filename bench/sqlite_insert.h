// What the benchmark data generators share: a prepared statement with positional binding,
// reset after each run and finalized at the end of its scope, and a run in one transaction.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>

namespace benchdata {

class Insert {
public:
    Insert(sqlite3* db, const char* sql) : db_(db) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
    ~Insert() { sqlite3_finalize(stmt_); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    Insert& bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); return *this; }
    Insert& bind(int i, const std::string& v) { sqlite3_bind_text(stmt_, i, v.c_str(), -1, SQLITE_TRANSIENT); return *this; }
    Insert& bindNull(int i) { sqlite3_bind_null(stmt_, i); return *this; }
    bool run(std::string& error)
    {
        if (!ok_ || sqlite3_step(stmt_) != SQLITE_DONE) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        return true;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = false;
};

// Runs fill between BEGIN and COMMIT; rolls back when it fails. False with the reason.
inline bool RunInTransaction(sqlite3* db, const std::function<bool(std::string&)>& fill, std::string& error)
{
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    if (!fill(error)) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

}  // namespace benchdata
