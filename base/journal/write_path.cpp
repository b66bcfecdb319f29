// UpdateDB: logging, execution, and the unit of execution, journal file and commit.
#include "base/journal/write_path.h"

#include "base/journal/batch_record.h"
#include "base/journal/log_mask.h"
#include "platform/data/dialect.h"
#include "platform/data/wtransaction.h"
#include "platform/win/files.h"
#include "platform/win/format_message.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace journal {
namespace {

}  // namespace

WritePath::WritePath(WTransaction& connection, SqlJournal& journal, LogSink log, ActivityHook activity,
                     std::string logName)
    : connection_(connection), journal_(journal), log_(std::move(log)), activity_(std::move(activity)),
      logName_(std::move(logName)), query_(&connection), boundQuery_(&connection)
{
    // A change carries its values in its text, so its statement seldom runs twice: it is
    // prepared for its run and never cached, where it would push the connection's repeated
    // statements out of the cache.
    query_.SetSingleUse(true);
}

bool WritePath::logs(int level) const
{
    return log_ && (!logAdmits_ || logAdmits_(level));
}

void WritePath::log(const std::string& text, int level) const
{
    if (logs(level))
        log_(text, level);
}

void WritePath::activity(bool mayStartWatchdog) const
{
    if (activity_)
        activity_(mayStartWatchdog);
}

bool WritePath::UpdateDB(const char* statement, Secrets secrets)
{
    return update(statement, nullptr, secrets);
}

bool WritePath::UpdateBound(const std::string& statement, const BoundChange& bound, Secrets secrets)
{
    return update(statement.c_str(), &bound, secrets);
}

bool WritePath::update(const char* statement, const BoundChange* bound, Secrets secrets)
{
    const bool journalled = journal_.isEnabled();
    databaseRefusal_.reset();  // one not taken belongs to a change before this one
    // Even a refused call counts as activity for the idle watchdog.
    activity(journalled && !noSync_);
    if (!statement) {
        log(logName_ + " - called with 0 pointer", 1);
        return false;
    }
    std::size_t length = std::strlen(statement);
    if (length < 3) {
        log(win::formatPrintf(logName_ + " - called with invalid SQL command: %s", {statement}), 1);
        return false;
    }
    try {
        // now() and today() become the time of this change, taken once here, so the local row,
        // the journal file and the server row carry the same time however late the upload runs.
        const auto now = data::dialectNow();
        if (data::fixClockCallsInto(std::string_view(statement, length), now, timed_)) {
            statement = timed_.c_str();
            length = timed_.size();
        }
        if (bound && !bound->nowAt.empty())
            boundNow_ = data::timestampText(now);
        // Masking and formatting are work for the log line alone: done only when it is kept.
        if (logs(4))
            logStatement(statement, length, secrets);
    } catch (const std::bad_alloc&) {
        // Nothing has run yet, so the statement is refused whole rather than half-processed.
        log(logName_ + " - out of memory", 1);
        return false;
    }
    bool ok = false;
    bound_ = bound;
    if (batch_)
        ok = executeInBatch(statement, length);
    else
        ok = journalled ? executeJournalled(statement, length) : executePlain(statement, length);
    bound_ = nullptr;
    activity(false);
    return ok;
}

void WritePath::logStatement(const char* statement, std::size_t length, Secrets secrets)
{
    if (length >= kLongStatementLength) {
        log(logName_ + " - executing SQL statement with more than 32900 chars", 4);
        return;
    }
    const std::string_view text(statement, length);
    std::string masked;
    const std::string_view shown =
        secrets == Secrets::None ? text : std::string_view(masked = maskSecretValues(text).text);
    if (logName_.find('%') != std::string::npos) {
        // A name with a conversion of its own: the line as the printf pattern makes it.
        log(win::formatPrintf(logName_ + " - executing SQL statement: '%s'", {std::string(shown)}), 4);
        return;
    }
    line_.assign(logName_).append(" - executing SQL statement: '").append(shown).append(1, '\'');
    log_(line_, 4);
}

bool WritePath::runStatement(const char* statement, std::size_t length, WDataErrorList& errors)
{
    if (!bound_) {
        const bool ok = query_.ExecuteOnce(statement, length);
        if (!ok)
            errors = query_.GetErrors();
        return ok;
    }
    // The bound form stands for this one statement of the change alone.
    const BoundChange& bound = *bound_;
    bound_ = nullptr;
    if (boundQuery_.GetSQL() != bound.sql)
        boundQuery_.SetSQL(bound.sql);  // changes of one shape keep the text of the first
    boundQuery_.ClearParameters();
    for (std::size_t i = 0; i < bound.values.size(); ++i)
        boundQuery_.SetParameter(static_cast<int>(i) + 1, bound.values[i]);
    for (const std::size_t at : bound.nowAt)
        boundQuery_.SetParameter(static_cast<int>(at) + 1, WDataValue(boundNow_));
    const bool ok = boundQuery_.Execute();
    if (!ok)
        errors = boundQuery_.GetErrors();
    return ok;
}

bool WritePath::executePlain(const char* statement, std::size_t length)
{
    WDataErrorList errors;
    if (runStatement(statement, length, errors))
        return true;
    logExecutionErrors(errors, {statement, length});
    return false;
}

bool WritePath::executeJournalled(const char* statement, std::size_t length)
{
    if (!connection_.IsConnected())
        return executePlain(statement, length);  // fails with the layer's "not connected" error
    const auto unit = journal_.lockUnit();
    auto fail = [&](WDataErrorList errors) {  // a copy: Rollback clears the connection's list
        connection_.Rollback();
        logExecutionErrors(errors, {statement, length});
        return false;
    };
    // The unit needs a transaction of its own; one left open on the connection (automatic
    // commit off) can only hold what was read since, so it is ended first.
    if (connection_.InTransaction() && !connection_.Commit())
        return fail(connection_.GetErrors());
    retryRefusedRecords();
    if (!startSeries())
        return false;
    // IMMEDIATE takes the write lock now, so no other writer slips in between the statement
    // and its commit.
    if (!connection_.BeginImmediate())
        return fail(connection_.GetErrors());
    WDataErrorList errors;
    if (!runStatement(statement, length, errors))
        return fail(errors);
    if (!connection_.InTransaction()) {
        // A COMMIT or ROLLBACK handed in as a change ended the unit; it is no change to journal.
        WDataError error = MakeMisuseError(WDataFunction::ExecDirect,
                                         "the statement ended the transaction of the write path");
        error.SqlState = "25000";
        return fail({error});
    }

    // A single change goes the road of a batch of one: its record names its file while the
    // change is not committed, for every reader and for its account's next start.
    const std::string text(statement, length);
    return commitJournalled({&text, 1}, BatchForm::Change);
}

bool WritePath::startSeries()
{
    if (journal_.hasSeries())
        return true;
    const std::optional<CommitMark> start = journal_.beginSeries();
    if (!start) {
        journalFailed(errno);
        log(logName_ + " - CreateFile failed", 1);
        return false;
    }
    // The series' first mark is committed before its first change, so a killed first change
    // finds the database positively at the series' start.
    // Its COMMIT must find the transaction, so it runs directly rather than through Commit.
    WDataError error;
    bool ok = connection_.BeginImmediate();
    if (ok && !writeCommitMark(connection_, *start, &error)) {
        ok = false;
    } else if (ok) {
        ok = connection_.ExecuteDirect("COMMIT");
    }
    if (!ok) {
        if (!connection_.GetErrors().empty())
            error = connection_.GetErrors().front();
        connection_.Rollback();
        logExecutionErrors({error});
        return false;
    }
    journal_.seriesStarted();
    return true;
}

bool WritePath::executeInBatch(const char* statement, std::size_t length)
{
    WDataErrorList errors;
    if (!runStatement(statement, length, errors)) {
        logExecutionErrors(errors, {statement, length});
        return false;
    }
    if (!connection_.InTransaction()) {
        // The statement ended the batch's transaction: what ran before it is already permanent
        // and can no longer be undone with the rest, so the batch is refused from here on.
        WDataError error = MakeMisuseError(WDataFunction::ExecDirect,
                                         "the statement ended the transaction of the batch");
        error.SqlState = "25000";
        logExecutionErrors({error}, {statement, length});
        return false;
    }
    if (batch_->journalled)
        batch_->statements.emplace_back(statement, length);
    return true;
}

bool WritePath::UpdateBatch(const std::vector<std::string>& statements, const std::vector<BoundChange>* bound,
                            Secrets secrets)
{
    if (bound && bound->size() != statements.size())
        bound = nullptr;
    if (!BeginBatch())
        return false;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const bool ok = bound ? UpdateBound(statements[i], (*bound)[i], secrets) : UpdateDB(statements[i], secrets);
        if (!ok) {
            RollbackBatch();
            return false;
        }
    }
    return CommitBatch();
}

bool WritePath::BeginBatch()
{
    if (batch_) {
        log(logName_ + " - a batch is already open", 1);
        return false;
    }
    Batch batch;
    batch.journalled = journal_.isEnabled();
    if (batch.journalled)
        batch.unit = journal_.lockUnit();
    // A transaction left open on the connection (automatic commit off) holds only reads.
    if (connection_.InTransaction() && !connection_.Commit()) {
        logExecutionErrors(connection_.GetErrors());
        connection_.Rollback();
        return false;
    }
    if (batch.journalled)
        retryRefusedRecords();
    if (batch.journalled && connection_.IsConnected() && !startSeries())
        return false;
    if (!connection_.IsConnected() || !connection_.BeginImmediate()) {
        WDataError error = connection_.IsConnected() ? connection_.GetErrors().front()
                                                     : MakeMisuseError(WDataFunction::ExecDirect, "not connected");
        logExecutionErrors({error});
        return false;
    }
    batch_ = std::move(batch);
    return true;
}

bool WritePath::CommitBatch()
{
    if (!batch_) {
        log(logName_ + " - no batch to commit", 1);
        return false;
    }
    bool ok = false;
    if (!batch_->journalled || batch_->statements.empty()) {
        ok = connection_.Commit();
        if (!ok) {
            logExecutionErrors(connection_.GetErrors());
            connection_.Rollback();
        }
    } else {
        ok = commitJournalledBatch();
    }
    batch_.reset();  // releases the unit lock
    return ok;
}

bool WritePath::commitJournalledBatch()
{
    return commitJournalled(batch_->statements, BatchForm::Batch);
}

bool WritePath::commitJournalled(std::span<const std::string> statements, BatchForm form)
{
    const std::string& directory = journal_.directory();
    auto refuse = [&](int error, SqlJournal::Failure failure) {
        journalFailed(error);
        log(logName_ + (failure == SqlJournal::Failure::Create ? " - CreateFile failed" : " - WriteFile failed"), 1);
    };
    // First every statement into a temporary file: a folder that refuses files now refuses them
    // before any of them is a journal file.
    std::vector<SqlJournal::Draft> drafts;
    drafts.reserve(statements.size());
    auto discardDrafts = [&](std::size_t from) {
        bool gone = true;
        for (std::size_t i = from; i < drafts.size(); ++i) {
            if (journal_.discardDraft(drafts[i]))
                continue;
            // The folder refuses: the draft goes with this writer's next change that finds the
            // folder taking files again, or at its account's next start after this program.
            refusedDrafts_.push_back(std::move(drafts[i].temporary));
            gone = false;
        }
        return gone;
    };
    for (const std::string& statement : statements) {
        SqlJournal::Draft draft;
        const SqlJournal::Entry written = journal_.writeDraft(statement, &draft);
        if (!written) {
            discardDrafts(0);
            connection_.Rollback();
            refuse(written.error, written.failure);
            return false;
        }
        drafts.push_back(std::move(draft));
    }
    // The names the files get, each with its file's inode: the record holds them durably before
    // the first file has its name, so a take-back removes exactly these files and no other.
    std::vector<NamedFile> names(drafts.size());
    std::vector<std::uint64_t> numbers(drafts.size());
    auto reserve = [&](std::size_t from) {
        if (!journal_.reserveNumbers(std::span(numbers).subspan(from)))
            return false;
        for (std::size_t i = from; i < drafts.size(); ++i)
            names[i] = {journalFileName(journal_.prefix(), numbers[i]), drafts[i].inode};
        return true;
    };
    // Held until the commit is through: while it is, every reader of the folder sees the batch's
    // files as no changes yet, and once its writer is gone without the commit, as never made.
    BatchRecordHold record;
    const bool reserved = reserve(0);
    if (!reserved || !record.write(directory, runKind_, form, names)) {
        const int error = errno;
        discardDrafts(0);
        connection_.Rollback();
        refuse(error, SqlJournal::Failure::Create);
        return false;
    }
    std::vector<SqlJournal::Entry> placed;
    auto undo = [&] {
        bool withdrawn = discardDrafts(placed.size());
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            if (!journal_.withdrawEntry(*it)) {
                withdrawn = false;
                log(logName_ + " - failed to remove the journal file of a change that was not committed: " + it->path,
                    1);
            }
        }
        connection_.Rollback();
        if (withdrawn && record.remove())
            return;
        // The folder refuses: the record tells so, and the files it names go at this writer's
        // next change or at the next start, whichever finds the folder taking files again.
        if (!record.markRefused())
            log(logName_ + " - cannot note in the batch's record that the folder refused its files", 1);
        refusedRecords_.push_back(record.path());
        record.release();
    };
    for (std::size_t i = 0; i < drafts.size();) {
        SqlJournal::Entry entry = journal_.nameDraft(drafts[i], numbers[i]);
        if (!entry && entry.error == EEXIST) {
            // Another program took the name meanwhile: the record names the next free ones first.
            if (!reserve(i))
                entry.error = errno;
            else if (!record.rename(names))
                entry.error = errno;
            else
                continue;
        }
        if (!entry) {
            refuse(entry.error, entry.failure);
            undo();
            return false;
        }
        placed.push_back(std::move(entry));
        ++i;
    }
    // Each file was flushed as it was written; the folder is flushed once for all their names.
    if (!journal_.flushFolder()) {
        refuse(errno, SqlJournal::Failure::Write);
        undo();
        return false;
    }
    WDataError error;
    // The proofs of earlier changes whose records are gone go with this commit.
    if (!writeCommitMark(connection_, journal_.commitMark(placed.back().number), &error) ||
        !writeBatchMark(connection_, record.token(), &error) || !dropBatchMarks(connection_, committedTokens_)) {
        if (error.Message.empty() && !connection_.GetErrors().empty())
            error = connection_.GetErrors().front();
        undo();
        logExecutionErrors({error});
        return false;
    }
    if (!connection_.Commit()) {
        const WDataErrorList errors = connection_.GetErrors();
        undo();
        logExecutionErrors(errors);
        return false;
    }
    committedTokens_.clear();
    // A batch of several files keeps its record for the upload, which runs its files in one
    // server transaction. Once the record tells its commit itself, the database's proof goes
    // with the next change; until then the proof tells it.
    if (form == BatchForm::Batch && placed.size() > 1) {
        if (record.markCommitted())
            committedTokens_.push_back(record.token());
        else
            log(logName_ + " - cannot note the commit in the record of a batch; the database tells it", 3);
        record.release();
        return true;
    }
    // The record goes first: a record without its database's proof would take the files back.
    // The proof goes with the next change's commit, so a change costs one commit.
    if (!record.remove())
        log(logName_ + " - cannot remove the record of a committed change; the next start drops it", 1);
    else
        committedTokens_.push_back(record.token());
    return true;
}

void WritePath::retryRefusedRecords()
{
    std::erase_if(refusedDrafts_, [this](const std::string& draft) {
        return journal_.discardDraft(SqlJournal::Draft{draft, 0});
    });
    for (auto it = refusedRecords_.begin(); it != refusedRecords_.end();) {
        std::size_t removed = 0;
        if (!removeRefusedBatch(*it, &removed)) {
            ++it;
            continue;
        }
        log(win::formatPrintf(logName_ + " - removed the %d journal file(s) of a batch the folder had refused",
                              {static_cast<int>(removed)}),
            2);
        it = refusedRecords_.erase(it);
    }
}

void WritePath::journalFailed(int error)
{
    journalFailure_ = JournalFailure{journal_.directory(), error};
}

std::optional<WritePath::JournalFailure> WritePath::takeJournalFailure()
{
    return std::exchange(journalFailure_, std::nullopt);
}

void WritePath::RollbackBatch()
{
    if (!batch_)
        return;
    connection_.Rollback();
    log(win::formatPrintf(logName_ + " - batch rolled back, %d statement(s) dropped",
                          {static_cast<int>(batch_->statements.size())}),
        2);
    batch_.reset();
}

bool WritePath::recoverUnfinishedBatch(SqlJournal& journal, const std::string& databaseFile, const LogSink& log,
                                       TakenBack* takenBack)
{
    // A batch whose writer is gone is its account's to take back, whoever else writes; a record
    // of the former form cannot tell a live writer from a dead one, so it waits until none runs.
    const WritersLockOut writers(journal);
    return takeBackDeadBatches(
        journal.directory(), journal.prefix(), databaseFile, writers.held(),
        [&log](const std::string& text, int level) {
            if (log)
                log(text, level);
        },
        takenBack);
}

bool recoverUnfinishedChanges(SqlJournal& journal, const std::string& databaseFile, const LogSink& log,
                              TakenBack* takenBack)
{
    const WritersLockOut writers(journal);
    const bool batch = WritePath::recoverUnfinishedBatch(journal, databaseFile, log, takenBack);
    if (!writers.held()) {
        if (log)
            log("journal::recoverUnfinishedChanges - unfinished changes are left to their writers, the journal as it "
                "is: " + writers.why(),
                3);
        return batch;
    }
    const bool entry = journal.recoverUnfinishedEntry(databaseFile);
    return entry && batch;
}

bool startJournalWriting(SqlJournal& journal, const std::string& databaseFile, const LogSink& log,
                         TakenBack* takenBack)
{
    const bool judged = recoverUnfinishedChanges(journal, databaseFile, log, takenBack);
    journal.holdWriters();
    return judged;
}

std::optional<WritePath::DatabaseRefusal> WritePath::takeDatabaseRefusal()
{
    return std::exchange(databaseRefusal_, std::nullopt);
}

void WritePath::logExecutionErrors(const WDataErrorList& errors, std::string_view statement)
{
    for (const WDataError& error : errors)
        if (error.IsDatabaseFailure() && !databaseRefusal_)
            databaseRefusal_ = DatabaseRefusal{error.NativeCode, error.Message};
    if (!logs(1))
        return;
    log(logName_ + " - error executing SQL statement", 1);
    // A statement logged by the fixed line was never masked, so its errors are not scrubbed.
    const std::vector<std::string> hidden =
        statement.size() < kLongStatementLength ? maskSecretValues(statement).hidden : std::vector<std::string>();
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
