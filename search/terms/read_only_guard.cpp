// The authorizer of read-only searches. Guards of one connection may nest: the authorizer is
// installed by the first and removed by the last.
#include "search/terms/read_only_guard.h"

#include "platform/data/wtransaction.h"

#include <sqlite3.h>
#include <strings.h>

#include <map>
#include <mutex>

namespace {

std::mutex guardsMutex;
std::map<sqlite3*, int> guardDepth;

int authorizeReading(void*, int action, const char* first, const char* second, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
    case SQLITE_TRANSACTION:  // the connection's own BEGIN and COMMIT change no data
        return SQLITE_OK;
    case SQLITE_READ:
        if (first && second && strcasecmp(first, "KONTAKTUSER") == 0 && strcasecmp(second, "PASSWORD") == 0)
            return SQLITE_DENY;
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

}  // namespace

ReadOnlyStatementGuard::ReadOnlyStatementGuard(WTransaction& transaction)
    : ReadOnlyStatementGuard(transaction.GetHandle())
{
}

ReadOnlyStatementGuard::ReadOnlyStatementGuard(sqlite3* db) : db_(db)
{
    if (!db_)
        return;
    std::lock_guard lock(guardsMutex);
    if (guardDepth[db_]++ == 0)
        sqlite3_set_authorizer(db_, authorizeReading, nullptr);
}

ReadOnlyStatementGuard::~ReadOnlyStatementGuard()
{
    if (!db_)
        return;
    std::lock_guard lock(guardsMutex);
    if (--guardDepth[db_] == 0) {
        guardDepth.erase(db_);
        sqlite3_set_authorizer(db_, nullptr, nullptr);
    }
}
