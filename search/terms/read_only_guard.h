// ReadOnlyStatementGuard: while it lives, the connection refuses every statement that would
// change anything (an SQLite authorizer that allows reading only), so a search condition, also
// one loaded from a saved search, can only read. The password hashes of the users cannot be
// read either. Statements prepared before are prepared anew under the guard.
#pragma once

struct sqlite3;
class WTransaction;

class ReadOnlyStatementGuard {
public:
    explicit ReadOnlyStatementGuard(WTransaction& transaction);
    explicit ReadOnlyStatementGuard(sqlite3* db);
    ~ReadOnlyStatementGuard();
    ReadOnlyStatementGuard(const ReadOnlyStatementGuard&) = delete;
    ReadOnlyStatementGuard& operator=(const ReadOnlyStatementGuard&) = delete;

    // False when the connection was not open, so nothing is guarded.
    bool IsActive() const { return db_ != nullptr; }

private:
    sqlite3* db_ = nullptr;
};
