// The central write path: every change of the address database is one SQL statement handed to
// UpdateDB, which logs it (secrets masked) when the log keeps the line, executes it and, while
// synchronisation is on, makes it and its journal file one unit: the change is committed only
// once its journal file is on disk under its final name, and a change that cannot be
// journalled is rolled back.
#pragma once

#include "base/journal/batch_record.h"
#include "base/journal/bound_change.h"
#include "base/journal/sql_journal.h"
#include "base/journal/statement_secrets.h"
#include "base/journal/taken_back.h"
#include "platform/data/wdatavalue.h"
#include "platform/data/wquery.h"

#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class WTransaction;

namespace journal {

class WritePath {
public:
    // Called before and after each statement. mayStartWatchdog is true only on the call before
    // a statement while synchronisation is on and "/NOSYNC" was not given: the owner then
    // starts the idle watchdog if it has none; otherwise it only re-arms an existing one.
    using ActivityHook = std::function<void(bool mayStartWatchdog)>;
    // Whether the log would keep a line of this level.
    using LogFilter = std::function<bool(int level)>;

    // connection: the one this path writes on (the main window's transaction_1, or a worker's
    // own), used by one thread at a time. logName begins every log line ("Contact::UpdateDB").
    WritePath(WTransaction& connection, SqlJournal& journal, LogSink log, ActivityHook activity = {},
              std::string logName = "Contact::UpdateDB");
    WritePath(const WritePath&) = delete;
    WritePath& operator=(const WritePath&) = delete;

    // The "/NOSYNC" switch: statements are still journalled, but no watchdog is started.
    void setNoSync(bool on) { noSync_ = on; }

    // The levels the log keeps (by default every level while a log is given). A line the log
    // would drop is not composed at all, so a statement is masked and formatted for the log
    // only when its line is written.
    void setLogFilter(LogFilter admits) { logAdmits_ = std::move(admits); }

    // Executes one complete statement as written (values already escaped by the caller). True
    // when it was executed and, with synchronisation on, committed together with its journal
    // file; false for a missing or too short statement, a failed execution, a journal file that
    // could not be written, or a failed commit. A false result leaves the database unchanged.
    // Calls of now() and today() are replaced by the literal time of the call before the
    // statement is logged, executed and journalled. `secrets` is what the statement's builder
    // states: a statement known to hold no secret is logged as it is, without being searched
    // for secrets first; any other is masked for its line.
    bool UpdateDB(const char* statement, Secrets secrets = Secrets::Maybe);
    bool UpdateDB(const std::string& statement, Secrets secrets = Secrets::Maybe)
    {
        return UpdateDB(statement.c_str(), secrets);
    }

    // The same change given also as a statement with bound values (bound_change.h): logged and
    // journalled as the literal statement, run as the bound one, whose prepared form the
    // connection keeps. Both must store the same row.
    bool UpdateBound(const std::string& statement, const BoundChange& bound, Secrets secrets);

    // A batch makes several statements one all-or-nothing change. From BeginBatch until the
    // batch ends, UpdateDB logs and runs each statement as usual but neither commits nor writes
    // its journal file; it keeps the statement texts in order. CommitBatch writes one journal
    // file per statement in that order under the batch's record, which names them
    // (batch_record.h), sets the commit mark and commits; when a file cannot be written or the
    // commit fails, it removes the batch's files (or, when the folder refuses, leaves them to
    // the record, which says so), rolls back and returns false.
    // RollbackBatch rolls back, drops the kept statements and logs. Without synchronisation the
    // three are begin, commit and rollback on the connection. While a journalled batch is open
    // it holds the journal's unit lock, so other threads' changes wait for its end; it must be
    // ended on the thread that began it.
    // The kind of run whose batches are written from now on (a word such as "handover" or
    // "serialletter"; empty: none named). A batch's record keeps it with the batch's files, so a
    // take-back after a crash can tell what it took back.
    void setRunKind(std::string kind) { runKind_ = std::move(kind); }
    bool BeginBatch();
    bool CommitBatch();
    void RollbackBatch();
    bool InBatch() const { return batch_.has_value(); }
    // The statements as one such batch, each run in its bound form where `bound` gives one for
    // every statement (else as it is); rolled back at the first that fails.
    bool UpdateBatch(const std::vector<std::string>& statements, const std::vector<BoundChange>* bound,
                     Secrets secrets);

    // Run at start-up before SqlJournal::recoverUnfinishedEntry: takes back what batches of this
    // account whose writers are gone left (batch_record.h): the files of a batch the database
    // holds no commit of are removed, the record of one it does is dropped. This runs whatever
    // other programs of the installation write, since a batch's own record tells whether its
    // writer lives; only a record of the former form waits until no program of the installation
    // may write the journal (SqlJournal::lockOutWriters). Another account's records stay with
    // their files (logged). False when a batch of this account could not be judged; then its
    // files stay. What was taken back is added to *takenBack when given.
    static bool recoverUnfinishedBatch(SqlJournal& journal, const std::string& databaseFile,
                                       const LogSink& log = {}, TakenBack* takenBack = nullptr);

    // Why the last change that failed could not be journalled: the journal directory and the
    // errno of the failed file step. Taken once (the next call returns nullopt); nullopt when
    // no change failed for its journal since.
    struct JournalFailure {
        std::string directory;
        int error = 0;
    };
    std::optional<JournalFailure> takeJournalFailure();

    // Why the last change that failed was refused by the database itself (a failure of the file,
    // not of the statement: read-only, moved or deleted, disk full, damaged, locked): SQLite's
    // result code and text of it. Taken once, like the journal's failure; nullopt when no change
    // failed so since.
    struct DatabaseRefusal {
        int code = 0;
        std::string message;
    };
    std::optional<DatabaseRefusal> takeDatabaseRefusal();

    // The statement object of this path (the main window names it "Contact::query_update"). Its
    // statements are prepared for each run and never cached.
    WQuery& query() { return query_; }

private:
    struct Batch {
        std::unique_lock<std::mutex> unit;  // held while the batch is journalled
        bool journalled = false;
        std::vector<std::string> statements;
    };

    // With the unit lock held and no transaction open: opens this run's commit-mark series
    // when it has not begun yet. False (logged) when it cannot be.
    bool startSeries();
    bool executePlain(const char* statement, std::size_t length);
    bool executeInBatch(const char* statement, std::size_t length);
    bool commitJournalledBatch();
    // With the transaction of the statements open and the unit lock held: writes their journal
    // files under a record that names them (batch_record.h), sets the marks and commits; on any
    // failure removes the files again (or leaves them to their record when the folder refuses)
    // and rolls back.
    bool commitJournalled(std::span<const std::string> statements, BatchForm form);
    // Removes what batches of this writer the folder refused to take back left (their files and
    // drafts), once it takes files again.
    void retryRefusedRecords();
    bool executeJournalled(const char* statement, std::size_t length);
    bool update(const char* statement, const BoundChange* bound, Secrets secrets);
    // Runs the statement (statement[length] its terminating zero) on the query, or the bound
    // form of the change being made; the query's own text stays as it is.
    bool runStatement(const char* statement, std::size_t length, WDataErrorList& errors);
    // The trace line of a statement about to run.
    void logStatement(const char* statement, std::size_t length, Secrets secrets);
    // Logs the errors of a failed statement, the statement's secret values scrubbed from their
    // texts; statement is empty for errors of the path's own steps.
    // A failure of the database among them is kept for takeDatabaseRefusal.
    void logExecutionErrors(const WDataErrorList& errors, std::string_view statement = {});
    bool logs(int level) const;
    void log(const std::string& text, int level) const;
    void activity(bool mayStartWatchdog) const;

    WTransaction& connection_;
    SqlJournal& journal_;
    LogSink log_;
    LogFilter logAdmits_;
    ActivityHook activity_;
    std::string logName_;
    // Keeps why a journal file could not be written (errno of the failed step).
    void journalFailed(int error);

    WQuery query_;
    WQuery boundQuery_;                      // runs bound changes, prepared once per text
    const BoundChange* bound_ = nullptr;     // the bound form of the change being made
    std::string boundNow_;                   // the time of that change, as now() gives it
    std::string timed_;  // the statement with the time of its change written in, room reused
    std::string line_;   // the trace line being composed, room reused
    std::optional<JournalFailure> journalFailure_;
    std::optional<DatabaseRefusal> databaseRefusal_;
    std::string runKind_;
    // Tokens of committed changes whose records are gone: dropped in the next change's commit.
    std::vector<std::string> committedTokens_;
    // Records of this writer's batches whose files the folder refused to remove.
    std::vector<std::string> refusedRecords_;
    // Drafts of this writer's changes the folder refused to remove (their paths).
    std::vector<std::string> refusedDrafts_;
    bool noSync_ = false;
    std::optional<Batch> batch_;
};

// Run before the journal is uploaded, by whichever program uploads it: takes back what a process
// that ended inside a batch or a change left in the journal and its database never committed
// (WritePath::recoverUnfinishedBatch, then SqlJournal::recoverUnfinishedEntry, against the
// database the journal was written beside). A batch whose writer is gone is taken back at once;
// the rest only with the installation's writers' lock held exclusively (writer_lock.h), given up
// at its end: while any program of the installation, of any account, may write the journal, a
// change in progress belongs to its writer and stays (logged, the result true). False when
// something could not be judged; the files in question then stay. What a batch's take-back
// removed is given in *takenBack (when given), for the one notice the program shows of it.
bool recoverUnfinishedChanges(SqlJournal& journal, const std::string& databaseFile, const LogSink& log = {},
                              TakenBack* takenBack = nullptr);

// The start of a program run that writes the journal (the main program's): the take-back above,
// then the writers' lock held shared until the journal object ends, so no other program's
// take-back touches a change of this run. The result is that of the take-back.
bool startJournalWriting(SqlJournal& journal, const std::string& databaseFile, const LogSink& log = {},
                         TakenBack* takenBack = nullptr);

// Statements of this many characters or more are logged by a fixed line instead of their text.
inline constexpr std::size_t kLongStatementLength = 32100;

}  // namespace journal
