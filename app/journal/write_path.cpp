// UpdateDB: logging, execution, and the unit of execution, journal file and commit.
#include "app/journal/write_path.h"

#include "app/journal/log_mask.h"
#include "platform/data/wtransaction.h"
#include "platform/win/format_message.h"

#include <sqlite3.h>

#include <cstring>
#include <new>

namespace journal {
namespace {

WDataError currentError(sqlite3* db, WDataFunction function)
{
    return MakeDataError(sqlite3_extended_errcode(db), function, sqlite3_errmsg(db));
}

}  // namespace

WritePath::WritePath(WTransaction& connection, SqlJournal& journal, LogSink log, ActivityHook activity,
                     std::string logName)
    : connection_(connection), journal_(journal), log_(std::move(log)), activity_(std::move(activity)),
      logName_(std::move(logName)), query_(&connection)
{
}

void WritePath::log(const std::string& text, int level) const
{
    if (log_)
        log_(text, level);
}

void WritePath::activity(bool mayStartWatchdog) const
{
    if (activity_)
        activity_(mayStartWatchdog);
}

bool WritePath::UpdateDB(const char* statement)
{
    const bool journalled = journal_.isEnabled();
    // Even a refused call counts as activity for the idle watchdog.
    activity(journalled && !noSync_);
    if (!statement) {
        log(logName_ + " - called with 0 pointer", 1);
        return false;
    }
    const std::size_t length = std::strlen(statement);
    if (length < 3) {
        log(win::formatPrintf(logName_ + " - called with invalid SQL command: %s", {statement}), 1);
        return false;
    }
    std::vector<std::string> hidden;
    try {
        if (length >= kLongStatementLength) {
            log(logName_ + " - executing SQL statement with more than 32900 chars", 4);
        } else {
            MaskedStatement masked = maskSecretValues(statement);
            hidden = std::move(masked.hidden);
            log(win::formatPrintf(logName_ + " - executing SQL statement: '%s'", {masked.text}), 4);
        }
    } catch (const std::bad_alloc&) {
        // Nothing has run yet, so the statement is refused whole rather than half-processed.
        log(logName_ + " - out of memory", 1);
        return false;
    }
    const bool ok = journalled ? executeJournalled(statement, length, hidden) : executePlain(statement, hidden);
    activity(false);
    return ok;
}

bool WritePath::runStatement(const char* statement, WDataErrorList& errors)
{
    const std::string own = query_.GetSQL();
    const bool ok = query_.Execute(statement);
    if (!ok)
        errors = query_.GetErrors();
    query_.SetSQL(own);
    return ok;
}

bool WritePath::executePlain(const char* statement, const std::vector<std::string>& hidden)
{
    WDataErrorList errors;
    if (runStatement(statement, errors))
        return true;
    logExecutionErrors(errors, hidden);
    return false;
}

bool WritePath::executeJournalled(const char* statement, std::size_t length, const std::vector<std::string>& hidden)
{
    sqlite3* db = connection_.GetHandle();
    if (!db)
        return executePlain(statement, hidden);  // fails with the layer's "not connected" error
    const auto unit = journal_.lockUnit();
    auto fail = [&](WDataErrorList errors) {  // a copy: Rollback clears the connection's list
        connection_.Rollback();
        logExecutionErrors(errors, hidden);
        return false;
    };
    // The unit needs a transaction of its own; one left open on the connection (automatic
    // commit off) can only hold what was read since, so it is ended first.
    if (connection_.InTransaction() && !connection_.Commit())
        return fail(connection_.GetErrors());
    // IMMEDIATE takes the write lock now, so no other writer slips in between the statement
    // and its commit.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail({currentError(db, WDataFunction::ExecDirect)});
    WDataErrorList errors;
    if (!runStatement(statement, errors))
        return fail(errors);
    if (!connection_.InTransaction()) {
        // A COMMIT or ROLLBACK handed in as a change ended the unit; it is no change to journal.
        WDataError error = MakeDataError(SQLITE_MISUSE, WDataFunction::ExecDirect,
                                         "the statement ended the transaction of the write path");
        error.SqlState = "25000";
        return fail({error});
    }

    const SqlJournal::Entry entry = journal_.placeEntry(std::string_view(statement, length));
    if (!entry) {
        connection_.Rollback();
        log(logName_ + (entry.failure == SqlJournal::Failure::Create ? " - CreateFile failed" : " - WriteFile failed"),
            1);
        return false;
    }
    auto withdraw = [&] {
        if (!journal_.withdrawEntry(entry))
            log(logName_ + " - failed to remove the journal file of a change that was not committed: " + entry.path, 1);
    };
    // The mark tells a later start whether this journal file's change was committed.
    const std::string mark = "PRAGMA user_version = " + std::to_string(SqlJournal::commitMark(entry.number, statement));
    if (sqlite3_exec(db, mark.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        const WDataError error = currentError(db, WDataFunction::ExecDirect);
        withdraw();
        return fail({error});
    }
    if (!connection_.Commit()) {
        const WDataErrorList commitErrors = connection_.GetErrors();
        withdraw();
        return fail(commitErrors);
    }
    return true;
}

void WritePath::logExecutionErrors(const WDataErrorList& errors, const std::vector<std::string>& hidden) const
{
    log(logName_ + " - error executing SQL statement", 1);
    int n = 0;
    for (const WDataError& error : errors) {
        ++n;
        log(win::formatPrintf(logName_ + " - error %d: ErrorCode = %d, FunctionCode = %d, NativeCode = %d, "
                                         "ErrorMessage = %s",
                              {n, error.ErrorCode, error.FunctionCode, error.NativeCode,
                               scrubHiddenValues(error.Message, hidden)}),
            1);
        log(win::formatPrintf(logName_ + " - error %d: SQL-State = %s", {n, error.SqlState}), 1);
    }
}

}  // namespace journal
