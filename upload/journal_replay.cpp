// The journal replay: reading and checking each journal file, running its statement on the
// server in batched transactions with the ledger of applied files, and what happens to each
// file once its batch committed.
#include "upload/journal_replay.h"

#include "upload/id_mark_guard.h"
#include "upload/statement_shape.h"

#include "base/journal/batch_record.h"
#include "base/journal/journal_names.h"
#include "base/journal/log_mask.h"
#include "base/journal/upload_start.h"
#include "base/rights/id_mark_table.h"
#include "platform/data/data_failure.h"

#include "platform/win/clock.h"
#include "platform/win/format_message.h"
#include "platform/win/syserror.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <tuple>
#include <unordered_map>
#include <unistd.h>

namespace upload {

namespace {

constexpr std::size_t kLogBufferSize = 34000;

std::string journalSource(const std::string& directory)
{
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    std::string path = directory;
    if (char* real = realpath(directory.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    return std::string(host) + ":" + path;
}

// The first error with a native code, as the replay classifies failures by it.
const WDataError* firstNativeError(const WDataErrorList& errors)
{
    for (const WDataError& error : errors) {
        if (error.NativeCode != 0)
            return &error;
    }
    return nullptr;
}

// Failures that are no fault of the statement: the server is busy, unreachable, read-only,
// damaged, out of memory or space, or the statement was interrupted. The file then stays for
// the next run instead of being set aside.
bool isServerFailure(const WDataErrorList& errors)
{
    const WDataError* native = firstNativeError(errors);
    if (!native) {
        // The layer's own refusals when there is no usable connection.
        return !errors.empty() && (errors.front().SqlState.rfind("08", 0) == 0 || errors.front().SqlState == "HY010");
    }
    return native->IsDatabaseFailure();
}

// Why a refused journal statement is set aside, in the log, when the replay's own rules refused
// it. Each is counted in the summary box under its cause.
// More than a change of rows: a change of the schema, a hand on the checks, an id mark that is
// no integer.
constexpr const char* kSchemaRefusal = "it would change the schema of the server database";
constexpr const char* kGuardRefusal = "it reaches the upload's own temporary objects";
constexpr const char* kNonIntegerMarkRefusal = "its id mark is not an integer";
// Statement kinds no journal holds.
constexpr const char* kLedgerRefusal = "it reaches the upload's table of applied files";
constexpr const char* kTransactionRefusal = "it controls the server's transaction";
constexpr const char* kAttachRefusal = "it attaches or detaches a database file";
constexpr const char* kPragmaRefusal = "it runs a pragma";
constexpr const char* kVacuumRefusal = "it would rebuild the server database (vacuum)";
// The id marks (id_mark_guard.h).
constexpr const char* kLoweredMarkRefusal = "it would lower an id mark";
constexpr const char* kOtherClientMarkRefusal = "it would change an id mark of another client number than this PC's";
constexpr const char* kMarkOutOfRangeRefusal = "its id mark lies outside the id range of this PC's client number";
constexpr const char* kIdOutOfRangeRefusal = "it gives a record an id outside the id range of this PC's client number";

// The cause a rule of the replay's own is counted under.
SetAsideCause causeOfRule(const char* rule)
{
    if (rule == kSchemaRefusal || rule == kGuardRefusal || rule == kNonIntegerMarkRefusal)
        return SetAsideCause::BeyondRows;
    if (rule == kLoweredMarkRefusal)
        return SetAsideCause::MarkLowered;
    if (rule == kOtherClientMarkRefusal)
        return SetAsideCause::MarkOfOtherClient;
    if (rule == kMarkOutOfRangeRefusal)
        return SetAsideCause::MarkOutOfRange;
    if (rule == kIdOutOfRangeRefusal)
        return SetAsideCause::IdOutOfRange;
    return SetAsideCause::NotAllowed;
}

// The rule of the id marks a refused statement broke, if any.
const char* markRuleOf(const WDataErrorList& errors)
{
    if (refusedForNonIntegerMark(errors))
        return kNonIntegerMarkRefusal;
    if (refusedForLoweredMark(errors))
        return kLoweredMarkRefusal;
    if (refusedForOtherClientMark(errors))
        return kOtherClientMarkRefusal;
    if (refusedForMarkOutOfRange(errors))
        return kMarkOutOfRangeRefusal;
    if (refusedForIdOutOfRange(errors))
        return kIdOutOfRangeRefusal;
    return nullptr;
}

// The replay's warnings: a row that exists already, a reference without its row, or an id mark
// that would fall or is not the PC's to change.
bool isWarning(const WDataErrorList& errors)
{
    if (RecordGuard::refusedForMissingParent(errors) || refusedForLoweredMark(errors) ||
        refusedForOtherClientMark(errors) || refusedForMarkOutOfRange(errors) || refusedForIdOutOfRange(errors))
        return true;
    for (const WDataError& error : errors) {
        if (error.NativeCode != 0)
            return error.IsDuplicateKey() || error.IsForeignKeyViolation();
    }
    return false;
}

// Keeps a journal statement to what one change of the main program can be, a change of rows:
// no change of the schema, no hand on the checks this connection adds (its temporary objects,
// reached only through their triggers), no transaction control, no other database files, no
// pragmas, and no hand on the ledger of applied files. Returns why an access is refused, or
// nullptr when it is allowed.
const char* refusalOfJournalAccess(const WDataAccess& access)
{
    // The ledger first: no statement may read it either, whatever the kind of access.
    const auto isLedger = [](std::string_view name) {
        return !name.empty() && (strcasecmp(std::string(name).c_str(), kLedgerTable) == 0 ||
                                 strcasecmp(std::string(name).c_str(), kFormerLedgerTable) == 0);
    };
    if (isLedger(access.first) || isLedger(access.second))
        return kLedgerRefusal;
    const auto named = [](std::string_view name, std::initializer_list<const char*> names) {
        for (const char* one : names) {
            if (strcasecmp(std::string(name).c_str(), one) == 0)
                return true;
        }
        return false;
    };
    const auto isTemporaryList = [&named](std::string_view name) {
        return named(name, {"sqlite_temp_master", "sqlite_temp_schema"});
    };
    // A write of a schema's list of objects (as SQLite asks before a create or drop) is a change
    // of the schema too.
    if (access.kind == WDataAccess::Kind::Schema ||
        (access.kind == WDataAccess::Kind::Other &&
         (isTemporaryList(access.first) || named(access.first, {"sqlite_master", "sqlite_schema"}))))
        return kSchemaRefusal;
    // The temporary schema (its objects and its list of them) only through the checks' triggers.
    const auto isTemporarySchema = [&named](std::string_view name) { return named(name, {"temp"}); };
    if (access.inner.empty() && (isTemporarySchema(access.database) || isTemporaryList(access.first)))
        return kGuardRefusal;
    switch (access.kind) {
    case WDataAccess::Kind::Attach:
    case WDataAccess::Kind::Detach:
        return kAttachRefusal;
    case WDataAccess::Kind::Transaction:
    case WDataAccess::Kind::Savepoint:
        return kTransactionRefusal;
    case WDataAccess::Kind::Pragma:
        return kPragmaRefusal;
    default:
        return nullptr;
    }
}

// The reason a file the server refused is set aside for, in the log, with the cause the summary
// box counts it under (a row under a record the server no longer has is put down to that
// record's deletion).
std::pair<SetAsideCause, const char*> refusalOf(const std::optional<RecordGuard::Cause>& cause)
{
    if (cause == RecordGuard::Cause::DeletedMeanwhile || cause == RecordGuard::Cause::MissingParent)
        return {SetAsideCause::DeletedMeanwhile, "record deleted meanwhile"};
    if (cause == RecordGuard::Cause::OwnerGone)
        return {SetAsideCause::OwnerGone, "owner of the record no longer exists"};
    return {SetAsideCause::ServerRefused, "statement failed on the server"};
}

std::string messageOf(const WDataErrorList& errors)
{
    return errors.empty() ? std::string() : errors.front().Message;
}

// The names in the directory now, read without looking at any file.
std::unordered_set<std::string> namesIn(const std::string& directory)
{
    std::unordered_set<std::string> names;
    if (DIR* handle = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(handle))
            names.emplace(entry->d_name);
        ::closedir(handle);
    }
    return names;
}

// The changes of the listing this account's upload takes (journal_access.h): up to the first
// file left to another account when untilLeft (nothing after that one runs before it), or all.
std::uint32_t changesTaken(const std::vector<JournalFile>& files, const journal::JournalAccess& access,
                           bool untilLeft)
{
    std::uint32_t taken = 0;
    for (const JournalFile& file : files) {
        if (access.takes(file.path))
            ++taken;
        else if (untilLeft)
            break;
    }
    return taken;
}

}  // namespace

std::string limitLogLine(std::string line)
{
    if (line.size() < kLogBufferSize)
        return line;
    std::size_t cut = kLogBufferSize - 1;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        --cut;  // never leave half a character
    line.resize(cut);
    return line;
}

JournalReplay::JournalReplay(ReplaySettings settings, ReplayHost host)
    : settings_(std::move(settings)), host_(std::move(host))
{
    if (!settings_.journalDirectory.empty() && settings_.journalDirectory.back() != '/')
        settings_.journalDirectory += '/';
    access_ = journal::journalAccessOf(settings_.journalDirectory);
    transaction_.SetName(kTransactionName);
    transaction_.SetUserID("dba");
    transaction_.SetPassword(settings_.password);
    transaction_.SetAutoConnect(false);
    transaction_.SetBusyTimeout(settings_.busyTimeoutMs);
    if (!settings_.databaseFile.empty())
        transaction_.SetDatabaseFile(settings_.databaseFile);
    else
        transaction_.SetDataSource(settings_.dataSource);
    query_.SetName("Sync::query_sync");
    query_.SetTransaction(&transaction_);  // by pointer: a second engine may take the name
    // Every journal statement is a text of its own: prepared for its run and never cached.
    query_.SetSingleUse(true);
    savepoint_.SetTransaction(&transaction_);
    savepoint_.SetSQL("SAVEPOINT journal_file");
    release_.SetTransaction(&transaction_);
    release_.SetSQL("RELEASE journal_file");
    rollbackTo_.SetTransaction(&transaction_);
    rollbackTo_.SetSQL("ROLLBACK TO journal_file");
    if (settings_.secondary)
        secondary_ = std::make_unique<SecondaryJournal>(settings_.secondaryDirectory, host_.log);
}

JournalReplay::~JournalReplay()
{
    query_.Close();
    ledger_.reset();  // its statements go before the connection
    if (transaction_.IsConnected()) {
        if (batchOpen_)
            exec("ROLLBACK");
        transaction_.Disconnect();
    }
}

bool JournalReplay::InitializeTempFileName(const std::string& prefix)
{
    return secondary_ ? secondary_->InitializeTempFileName(prefix) : false;
}

void JournalReplay::Interrupt()
{
    transaction_.Interrupt();
}

void JournalReplay::log(std::string_view text, int level) const
{
    if (host_.log)
        host_.log(text, level);
}

std::string JournalReplay::lastError() const
{
    const WDataErrorList& errors = transaction_.GetErrors();
    return errors.empty() ? std::string() : errors.front().Message;
}

bool JournalReplay::exec(const char* sql)
{
    return transaction_.ExecuteDirect(sql);
}

bool JournalReplay::runOwn(WQuery& statement)
{
    const bool ok = statement.Execute();
    statement.Close();
    return ok;
}

win::Clock& JournalReplay::clock() const
{
    return settings_.clock ? *settings_.clock : win::ProgramClock();
}

void JournalReplay::SynchronizeThread()
{
    log("Sync::SynchronizeThread - thread started", 4);
    JournalListing listing = listChanges();
    if (!listing.error.empty())
        log("Sync::SynchronizeThread - cannot read the journal directory " + settings_.journalDirectory + ": " +
                listing.error,
            1);
    // What this run uploads or sets aside: the files this account takes (in a folder the
    // installation's accounts share, those of every account); a file left to another account
    // stops the replay.
    std::uint32_t takenStrays = 0;
    for (const StrayFile& stray : listing.strays)
        takenStrays += access_.takes(stray.path) ? 1 : 0;
    found_ = takenStrays + changesTaken(listing.files, access_, true);

    std::uint32_t position = 0;
    for (const StrayFile& stray : listing.strays) {
        if (cancel_)
            break;
        done_ = position;
        if (access_.takes(stray.path))
            ++position;  // a stray left to another account stays where it is (setAsideTaken)
        setAsideTaken(stray.path, stray.name, stray.reason, SetAsideCause::NotAJournalFile);
    }
    bool stopped = false;
    deleter_ = std::make_unique<JournalDeleter>(settings_.deleteThreads);
    JournalReader reader(listing.files, access_, settings_.readThreads);
    // A batch the program committed in one transaction reaches the server in one: the server
    // transaction ends only outside such a batch's files, and one that stops inside them is
    // undone. Inside is judged from the files that ran: a file that stopped the replay unrun
    // (another account's, one that cannot be read) is no part of the transaction, so a stop
    // before the first file of a batch commits every whole batch that ran before it.
    const std::vector<std::size_t> ends = batchEnds(listing.files);
    std::size_t batchUntil = 0;  // the last file of the batches that ran
    bool insideBatch = false;
    auto undoInsideBatch = [&] {
        log("Sync::SynchronizeThread - the replay stopped inside the files of a batch; the server transaction "
            "is rolled back, so they wait together",
            2);
        abandonBatch();
    };
    for (std::size_t i = 0; i < listing.files.size(); ++i) {
        if (cancel_ || stopped)
            break;
        done_ = position++;
        const std::size_t runBefore = pending_.size();
        stopped = processFile(listing.files[i], reader.take(i)) == Step::Stop;
        const bool ran = pending_.size() > runBefore;
        if (ran || !stopped) {
            batchUntil = std::max(batchUntil, ends[i]);
            insideBatch = batchUntil > i;
        } else {
            // Not run: inside only when a batch that ran goes on with this file or beyond it.
            insideBatch = i > 0 && batchUntil >= i;
        }
        if (batchOpen_ && stopped && insideBatch)
            undoInsideBatch();
        else if (batchOpen_ && (stopped || (!insideBatch && batchDue())) && !finishBatch())
            stopped = true;
    }
    if (batchOpen_ && insideBatch)
        undoInsideBatch();
    else if (batchOpen_ && !finishBatch())
        stopped = true;
    reapDeletions(true);
    deleter_.reset();
    dropDoneBatchRecords();
    if (!stopped && !cancel_ && !listing.cancelled)
        done_ = found_.load();
    if (connected_) {
        tidyLedger();
        transaction_.Disconnect();
        connected_ = false;
    }
    if (stop_ == StopReason::OtherAccount)
        openOwnFilesToGroup(listing.files);
    summarize(stopped && !cancel_);
    log("Sync::SynchronizeThread - thread ended", 4);
}

void JournalReplay::openOwnFilesToGroup(const std::vector<JournalFile>& files)
{
    if (!access_.shared)
        return;
    std::uint32_t opened = 0;
    for (const JournalFile& file : files) {
        struct stat status {};
        if (::lstat(file.path.c_str(), &status) != 0 || !access_.closedToGroup(status))
            continue;
        if (journal::openToGroup(access_, file.path))
            ++opened;
        else
            log("Sync::SynchronizeThread - cannot open the journal file to the installation's group: " + file.path +
                    ": " + std::strerror(errno),
                1);
    }
    if (opened > 0)
        log(win::formatMessage("Sync::SynchronizeThread - %1!u! journal file(s) of this account opened to the "
                               "installation's group, so the upload of every account takes them",
                               {opened}),
            2);
}

JournalListing JournalReplay::listChanges()
{
    JournalListing listing = listJournal(settings_.journalDirectory, &cancel_);
    const std::vector<journal::OpenBatch> batches = journal::readOpenBatches(
        settings_.journalDirectory, journal::kJournalPrefix, settings_.localDatabaseFile);
    if (batches.empty())
        return listing;
    std::unordered_map<std::string, const journal::OpenBatch*> batchOf;
    committedBatches_.clear();
    for (const journal::OpenBatch& batch : batches) {
        if (batch.state == journal::BatchState::Committed) {
            if (batch.form == journal::BatchForm::Batch && batch.files.size() > 1)
                committedBatches_.push_back({batch.record, {batch.files.begin(), batch.files.end()}});
            continue;
        }
        for (const std::string& name : batch.files)
            batchOf.emplace(name, &batch);
        if (batch.state == journal::BatchState::NeverCommitted && !batch.files.empty())
            log(win::formatMessage("Sync::SynchronizeThread - %1!u! file(s) of a batch never committed (%2!s! of the "
                                   "account %3!u!) left for that account's take-back, never run",
                                   {static_cast<std::uint32_t>(batch.files.size()), batch.record, batch.owner}),
                2);
    }
    std::vector<JournalFile> changes;
    for (JournalFile& file : listing.files) {
        const auto found = batchOf.find(file.name);
        if (found == batchOf.end()) {
            changes.push_back(std::move(file));
            continue;
        }
        const journal::OpenBatch& batch = *found->second;
        if (batch.state == journal::BatchState::NeverCommitted)
            continue;
        log("Sync::SynchronizeThread - the replay ends before " + file.name + ": its batch (" + batch.record +
                (batch.state == journal::BatchState::Writing ? ") is not committed yet"
                                                             : ") cannot be judged: " + batch.reason),
            2);
        break;
    }
    listing.files = std::move(changes);
    return listing;
}

std::vector<std::size_t> JournalReplay::batchEnds(const std::vector<JournalFile>& files) const
{
    std::vector<std::size_t> ends(files.size());
    std::unordered_map<std::string, std::size_t> batchOfFile;
    for (std::size_t b = 0; b < committedBatches_.size(); ++b)
        for (const std::string& name : committedBatches_[b].files)
            batchOfFile.emplace(name, b);
    std::vector<std::size_t> last(committedBatches_.size(), 0);
    for (std::size_t i = 0; i < files.size(); ++i)
        if (const auto found = batchOfFile.find(files[i].name); found != batchOfFile.end())
            last[found->second] = i;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto found = batchOfFile.find(files[i].name);
        ends[i] = found == batchOfFile.end() ? i : last[found->second];
    }
    return ends;
}

void JournalReplay::dropDoneBatchRecords()
{
    if (committedBatches_.empty())
        return;
    std::unordered_set<std::string> listed;
    for (const CommittedBatch& batch : committedBatches_)
        listed.insert(batch.record);
    committedBatches_.clear();
    for (const journal::OpenBatch& batch : journal::readOpenBatches(
             settings_.journalDirectory, journal::kJournalPrefix, settings_.localDatabaseFile)) {
        if (listed.count(batch.record) == 0 || batch.state != journal::BatchState::Committed || !batch.files.empty())
            continue;
        if (::unlink((settings_.journalDirectory + batch.record).c_str()) == 0)
            log("Sync::SynchronizeThread - all files of the batch of " + batch.record + " are uploaded, its record removed",
                4);
    }
}

JournalReplay::Step JournalReplay::processFile(const JournalFile& file, JournalRead read)
{
    Loaded loaded;
    switch (takeRead(file, std::move(read), loaded)) {
    case ReadOutcome::Handled:
        return Step::Next;
    case ReadOutcome::Stop:
        return Step::Stop;
    case ReadOutcome::Statement:
        break;
    }
    if (!ensureConnected(file.path) || !beginBatch())
        return Step::Stop;

    if (recorded_.count(loaded.fingerprint.line()) != 0) {
        pending_.push_back({Pending::Kind::AlreadyApplied, file.path, file.name, {}, {}});
        return Step::Next;
    }
    // A vacuum asks the authorizer nothing: it is known by its first word and never run.
    if (isVacuum(loaded.statement)) {
        refuseUnrun(file, loaded, kVacuumRefusal);
        return Step::Next;
    }

    if (!runOwn(savepoint_)) {
        log(std::string("Sync::SynchronizeFile - cannot begin the statement, replay stopped: ") +
                messageOf(savepoint_.GetErrors()),
            1);
        noteStop(StopReason::Other, savepoint_.GetErrors());
        abandonBatch();
        return Step::Stop;
    }
    WDataErrorList errors;
    std::int64_t changed = 0;
    if (runJournalStatement(loaded.statement, errors, &changed)) {
        // An edit that met no row: its record was deleted meanwhile. The delete stands (the
        // later upload wins), and the edit is set aside and counted so the user hears of it.
        // So is an edit of a new record that was set aside because its owner is gone.
        if (const std::optional<RecordGuard::Cause> missing =
                changed == 0 ? guard_->editOfMissingRecord(loaded.statement) : std::nullopt) {
            runOwn(rollbackTo_);
            runOwn(release_);
            const bool ownerGone = *missing == RecordGuard::Cause::OwnerGone;
            log(limitLogLine(std::string(ownerGone ? "Sync::SynchronizeFile - record of a user who no longer exists: "
                                                   : "Sync::SynchronizeFile - record deleted meanwhile: ") +
                             journal::maskSecretValues(loaded.statement).text),
                2);
            Pending rejected{Pending::Kind::Rejected, file.path, file.name, std::move(loaded.statement), {}};
            std::tie(rejected.cause, rejected.reason) = refusalOf(*missing);
            pending_.push_back(std::move(rejected));
            return Step::Next;
        }
        runOwn(release_);
        // A mark of a column no check knew yet: new records of it are checked from now on.
        const bool marks = strcasestr(loaded.statement.c_str(), apprights::kIdMarkTable) != nullptr;
        pending_.push_back({Pending::Kind::Applied, file.path, file.name, std::move(loaded.statement),
                            std::move(loaded.fingerprint)});
        std::string error;
        if (marks && !installIdRangeGuard(transaction_, settings_.clientNumber, &error)) {
            log("Sync::SynchronizeFile - cannot add the check of new records' ids, replay stopped: " + error, 1);
            noteStop(StopReason::Other, transaction_.GetErrors(), error);
            return Step::Stop;
        }
        return Step::Next;
    }

    // The log gets the statement and its errors with secret values (passwords, hashes, card
    // and account numbers) masked, as the main program logs them; the files keep them.
    const journal::MaskedStatement masked = journal::maskSecretValues(loaded.statement);
    if (!transaction_.InTransaction()) {
        // The server rolled the whole batch back (interrupt, I/O): nothing of it is applied.
        log("Sync::SynchronizeFile - Filename = " + file.path, 2);
        log("Sync::SynchronizeFile - the server transaction was rolled back, replay stopped", 2);
        LogDbErrorMessage(errors, "Sync::LogDbErrorMessage", masked.hidden);
        noteStop(StopReason::Other, errors);
        batchOpen_ = false;
        pending_.clear();
        return Step::Stop;
    }
    runOwn(rollbackTo_);
    runOwn(release_);
    log(limitLogLine("Sync::SynchronizeFile - sql = " + masked.text), 4);
    if (isServerFailure(errors)) {
        log("Sync::SynchronizeFile - Filename = " + file.path, 2);
        log("Sync::SynchronizeFile - server database failed, replay stopped", 2);
        LogDbErrorMessage(errors, "Sync::LogDbErrorMessage", masked.hidden);
        noteStop(StopReason::Other, errors);
        return Step::Stop;
    }
    const bool warning = isWarning(errors);
    if (warning)
        log(limitLogLine("Sync::SynchronizeFile - sync warning: " + masked.text), 2);
    else
        log(limitLogLine("Sync::SynchronizeFile - sync error: " + masked.text), 1);
    LogDbErrorMessage(errors, "Sync::LogDbErrorMessage", masked.hidden);
    Pending rejected{Pending::Kind::Rejected, file.path, file.name, std::move(loaded.statement), {}};
    std::optional<RecordGuard::Cause> cause;
    if (RecordGuard::refusedForMissingParent(errors))
        cause = guard_->causeOfRefusal(rejected.statement, errors);
    std::tie(rejected.cause, rejected.reason) = refusalOf(cause);
    if (const char* rule = refusal_ ? refusal_ : markRuleOf(errors)) {
        // Refused by the replay's own rules: logged with the rule and counted under its cause.
        rejected.reason = rule;
        rejected.cause = causeOfRule(rule);
        log("Sync::SynchronizeFile - statement refused: " + std::string(rule), 2);
    }
    pending_.push_back(std::move(rejected));
    return Step::Next;
}

void JournalReplay::refuseUnrun(const JournalFile& file, Loaded& loaded, const char* rule)
{
    log(limitLogLine("Sync::SynchronizeFile - sync error: " + journal::maskSecretValues(loaded.statement).text), 1);
    log("Sync::SynchronizeFile - statement refused: " + std::string(rule), 2);
    pending_.push_back({Pending::Kind::Rejected, file.path, file.name, std::move(loaded.statement), {},
                        causeOfRule(rule), rule});
}

bool JournalReplay::runJournalStatement(const std::string& statement, WDataErrorList& errors, std::int64_t* changed)
{
    query_.SetSQL(statement);
    // The statement is prepared for this run alone (never taken from the cache, where the
    // replay's own statements are), under the authorizer's rules for journal statements.
    journalStatement_ = true;
    refusal_ = nullptr;
    const bool ok = query_.Execute();
    journalStatement_ = false;
    errors = query_.GetErrors();
    *changed = ok ? query_.GetChangedRows() : 0;
    query_.Close();
    return ok;
}

JournalReplay::ReadOutcome JournalReplay::takeRead(const JournalFile& file, JournalRead read, Loaded& loaded)
{
    switch (read.kind) {
    case JournalRead::Kind::Statement:
        loaded.statement = std::move(read.statement);
        loaded.fingerprint = std::move(read.fingerprint);
        return ReadOutcome::Statement;
    case JournalRead::Kind::Stray:
        setAsideTaken(file.path, file.name, read.reason,
                    read.reason == kNotOneStatement ? SetAsideCause::NotOneStatement : SetAsideCause::NotAJournalFile);
        return ReadOutcome::Handled;
    case JournalRead::Kind::Foreign:
        // Written for its account alone: its owner's upload runs it; nothing after it runs before it.
        log("Sync::SynchronizeFile - file of another account, left for that account's upload: " + file.path, 2);
        noteStop(StopReason::OtherAccount, {}, file.path);
        return ReadOutcome::Stop;
    case JournalRead::Kind::Gone:
        log("Sync::SynchronizeFile - file disappeared: " + file.path, 2);
        return ReadOutcome::Handled;
    case JournalRead::Kind::CannotOpen:
        log("Sync::SynchronizeFile - Filename = " + file.path, 4);
        log(win::formatMessage("Sync::SynchronizeFile - CreateFile failed for \"%1!s!\", message from system: %2!s!",
                               {file.path, win::GetSystemErrorText(read.error)}),
            1);
        noteStop(StopReason::JournalUnreadable, {}, file.path + ": " + win::GetSystemErrorText(read.error));
        return ReadOutcome::Stop;
    case JournalRead::Kind::Empty:
        deleteJournalFile(file.path);
        log("Sync::SynchronizeFile - Filename = " + file.path, 1);
        log("Sync::SynchronizeFile - invalid file, file size = 0", 1);
        return ReadOutcome::Handled;
    case JournalRead::Kind::OutOfMemory:
        log("Sync::SynchronizeFile - Filename = " + file.path, 0);
        log("Sync::SynchronizeFile - out of memory", 0);
        noteStop(StopReason::Other, {}, "out of memory");
        return ReadOutcome::Stop;
    case JournalRead::Kind::ReadError:
        break;
    }
    log("Sync::SynchronizeFile - Filename = " + file.path, 1);
    log("Sync::SynchronizeFile - read error", 1);
    noteStop(StopReason::JournalUnreadable, {}, file.path);
    return ReadOutcome::Stop;
}

bool JournalReplay::ensureConnected(const std::string& path)
{
    if (connected_)
        return true;
    if (!transaction_.IsConnected())
        transaction_.Connect();
    if (!transaction_.IsConnected()) {
        log("Sync::SynchronizeFile - Filename = " + path, 2);
        log("Sync::SynchronizeFile - connection to server DB failed", 2);
        LogDbErrorMessage(transaction_.GetErrors(), "Sync::LogDbErrorMessage (errorlist)");
        noteStop(StopReason::Unreachable, transaction_.GetErrors());
        return false;
    }
    ledger_ = std::make_unique<ReplayLedger>(transaction_, journalSource(settings_.journalDirectory));
    std::string error;
    if (!ledger_->ensureTable(&error)) {
        log("Sync::SynchronizeFile - cannot create the table of applied files, replay stopped: " + error, 1);
        noteStop(StopReason::Other, transaction_.GetErrors(), error);
        ledger_.reset();
        transaction_.Disconnect();
        return false;
    }
    // The id marks the copies carry arrive as journal statements; an older server gets their
    // table before the first of them, so none is set aside for want of it.
    if (!apprights::EnsureIdMarkTable(transaction_, &error) ||
        !installIdMarkGuard(transaction_, settings_.clientNumber, &error) ||
        !installIdRangeGuard(transaction_, settings_.clientNumber, &error)) {
        log("Sync::SynchronizeFile - cannot create the table of id marks, replay stopped: " + error, 1);
        noteStop(StopReason::Other, transaction_.GetErrors(), error);
        ledger_.reset();
        transaction_.Disconnect();
        return false;
    }
    guard_ = std::make_unique<RecordGuard>(transaction_);
    if (!guard_->install(&error)) {
        log("Sync::SynchronizeFile - cannot add the checks of records, replay stopped: " + error, 1);
        noteStop(StopReason::Other, transaction_.GetErrors(), error);
        guard_.reset();
        ledger_.reset();
        transaction_.Disconnect();
        return false;
    }
    // In place for the whole run: the replay's own statements are prepared with the flag off
    // and stay prepared; a journal statement is prepared with it on and held to one change.
    transaction_.SetAuthorizer([this](const WDataAccess& access) {
        if (!journalStatement_)
            return true;
        const char* refusal = refusalOfJournalAccess(access);
        // A change of the schema is named as such, also where it reaches the temporary schema.
        if (refusal && (!refusal_ || refusal == kSchemaRefusal))
            refusal_ = refusal;
        return refusal == nullptr;
    });
    connected_ = true;
    return true;
}

void JournalReplay::tidyLedger()
{
    if (transaction_.InTransaction())
        return;
    const std::unordered_set<std::string> present = namesIn(settings_.journalDirectory);
    std::string error;
    if (!ledger_->tidy([&present](const std::string& name) { return present.count(name) != 0; }, &error))
        log("Sync::SynchronizeThread - cannot tidy the table of applied files: " + error, 2);
}

bool JournalReplay::beginBatch()
{
    if (batchOpen_)
        return true;
    if (!exec("BEGIN IMMEDIATE")) {
        log(std::string("Sync::SynchronizeFile - server database busy, replay stopped: ") +
                lastError(),
            2);
        noteStop(StopReason::Busy, transaction_.GetErrors());
        return false;
    }
    batchOpen_ = true;
    batchStart_ = clock().Now();
    std::string error;
    // Earlier batches whose files are all gone: their records go with this batch's commit.
    reapDeletions(false);
    for (const std::int64_t record : droppable_) {
        if (!ledger_->dropBatch(record, &error))
            log("Sync::SynchronizeThread - cannot tidy the table of applied files: " + error, 2);
    }
    droppable_.clear();
    std::optional<std::unordered_set<std::string>> recorded = ledger_->appliedFiles(ownRecords_, &error);
    if (!recorded) {
        log("Sync::SynchronizeFile - cannot read the table of applied files, replay stopped: " + error, 1);
        noteStop(StopReason::Other, {}, error);
        abandonBatch();
        return false;
    }
    recorded_ = std::move(*recorded);
    return true;
}

bool JournalReplay::batchDue() const
{
    if (settings_.batchFiles != 0 && pending_.size() >= settings_.batchFiles)
        return true;
    return clock().Now() - batchStart_ >= settings_.batchTime;
}

void JournalReplay::abandonBatch()
{
    exec("ROLLBACK");
    batchOpen_ = false;
    pending_.clear();
}

bool JournalReplay::finishBatch()
{
    batchOpen_ = false;
    std::vector<JournalFingerprint> applied;
    for (Pending& item : pending_) {
        if (item.kind == Pending::Kind::Applied)
            applied.push_back(std::move(item.fingerprint));
    }
    std::optional<std::int64_t> record;
    if (!applied.empty()) {
        std::string error;
        record = ledger_->recordBatch(applied, &error);
        if (!record) {
            log("Sync::SynchronizeFile - cannot record the applied files, replay stopped: " + error, 1);
            noteStop(StopReason::Other, transaction_.GetErrors(), error);
            exec("ROLLBACK");
            pending_.clear();
            return false;
        }
    }
    if (!exec("COMMIT")) {
        log(std::string("Sync::SynchronizeThread - commit on server DB failed, replay stopped: ") +
                lastError(),
            1);
        noteStop(StopReason::Other, transaction_.GetErrors());
        if (transaction_.InTransaction())
            exec("ROLLBACK");
        pending_.clear();
        return false;
    }
    if (!applied.empty()) {
        ++batches_;
        ownRecords_.insert(*record);
    }
    std::vector<Pending> done;
    done.swap(pending_);
    std::vector<std::string> recordedFiles;  // named by this batch's record
    std::vector<std::string> earlierFiles;   // named by records of earlier runs
    for (Pending& item : done) {
        switch (item.kind) {
        case Pending::Kind::Applied:
            applied_ = true;
            if (secondary_)
                secondary_->write(item.statement);
            recordedFiles.push_back(std::move(item.path));
            break;
        case Pending::Kind::AlreadyApplied:
            log("Sync::SynchronizeFile - already applied, deleting file: " + item.path, 3);
            earlierFiles.push_back(std::move(item.path));
            break;
        case Pending::Kind::Rejected:
            if (secondary_)
                secondary_->write(item.statement);
            setAside(item.path, item.name, item.reason, item.cause);
            break;
        }
    }
    // The files go while the next batch runs; this batch's record may go once all are gone.
    // The records of earlier runs are tidied at the end of the run.
    if (!recordedFiles.empty())
        recordOfDeletion_[deleter_->add(std::move(recordedFiles))] = *record;
    if (!earlierFiles.empty())
        deleter_->add(std::move(earlierFiles));
    return true;
}

namespace {

// The tag of the words for a reason, and its English form for the log.
struct ReasonWords {
    const char* tag;
    const char* log;
};

ReasonWords wordsOf(JournalReplay::StopReason reason)
{
    switch (reason) {
    case JournalReplay::StopReason::Unreachable:
        return {"sync_stop_unreachable", "the server database cannot be reached"};
    case JournalReplay::StopReason::ReadOnly:
        return {"sync_stop_readonly", "the server database is read-only"};
    case JournalReplay::StopReason::DiskFull:
        return {"sync_stop_diskfull", "the disk of the server database is full"};
    case JournalReplay::StopReason::Busy:
        return {"sync_stop_busy", "the server database is in use"};
    case JournalReplay::StopReason::JournalUnreadable:
        return {"sync_stop_journal", "a journal file cannot be read"};
    case JournalReplay::StopReason::None:
    case JournalReplay::StopReason::OtherAccount:  // told in words of its own
    case JournalReplay::StopReason::Other:
        break;
    }
    return {"sync_stop_other", "the server database reported an error"};
}

}  // namespace

JournalReplay::StopReason JournalReplay::ReasonOf(const WDataErrorList& errors, StopReason fallback)
{
    const WDataError* error = firstNativeError(errors);
    if (!error && !errors.empty())
        error = &errors.front();
    if (!error)
        return fallback;
    if (IsDiskFull(*error))
        return StopReason::DiskFull;
    if (error->SqlState == "25006")
        return StopReason::ReadOnly;
    if (error->SqlState == "HYT00")
        return StopReason::Busy;
    return fallback;
}

void JournalReplay::noteStop(StopReason fallback, const WDataErrorList& errors, std::string detail)
{
    if (stop_ != StopReason::None)
        return;
    stop_ = ReasonOf(errors, fallback);
    if (detail.empty() && !errors.empty()) {
        const WDataError* error = firstNativeError(errors);
        detail = (error ? *error : errors.front()).Message;
    }
    stopDetail_ = std::move(detail);
}

void JournalReplay::summarize(bool stopped)
{
    const bool boxes = host_.messageBox && host_.text;
    if (const std::uint32_t count = setAside_.load(); count > 0) {
        const std::string folder = rejectedDirectory(settings_.journalDirectory);
        log(win::formatMessage("Sync::SynchronizeThread - %1!u! file(s) set aside in %2!s!", {count, folder}), 2);
        // Each cause the files were set aside for, with its own words, in the order of the causes.
        const struct {
            SetAsideCause cause;
            const char* tag;
            const char* log;
        } causes[] = {
            {SetAsideCause::ServerRefused, "sync_serverrefused", "change(s) refused by the server database"},
            {SetAsideCause::DeletedMeanwhile, "sync_deletedmeanwhile", "change(s) concerned records deleted meanwhile"},
            {SetAsideCause::OwnerGone, "sync_ownergone", "change(s) concerned records whose owner no longer exists"},
            {SetAsideCause::BeyondRows, "sync_notallowed", "change(s) would have changed more than rows of the data"},
            {SetAsideCause::NotAllowed, "sync_forbidden", "statement(s) of a kind no journal holds"},
            {SetAsideCause::MarkLowered, "sync_marklowered", "change(s) would have lowered an id mark"},
            {SetAsideCause::MarkOfOtherClient, "sync_markotherclient",
             "change(s) would have changed an id mark of another client number"},
            {SetAsideCause::MarkOutOfRange, "sync_markrange",
             "change(s) would have set an id mark outside this PC's id range"},
            {SetAsideCause::IdOutOfRange, "sync_idrange",
             "change(s) would have given a record an id outside this PC's id range"},
            {SetAsideCause::NotOneStatement, "sync_notonestatement", "file(s) not holding exactly one statement"},
            {SetAsideCause::NotAJournalFile, "sync_notjournalfile", "file(s) no journal file by name, kind or size"},
        };
        static_assert(std::size(causes) == kSetAsideCauses);
        // Without texts (a caller that shows no boxes) only the log is written.
        std::string text =
            boxes ? win::formatMessage(countedText("sync_setaside", count), {count, folder}) : std::string();
        for (const auto& cause : causes) {
            const std::uint32_t files = setAsideCount(cause.cause);
            if (files == 0)
                continue;
            log(win::formatMessage("Sync::SynchronizeThread - %1!u! %2!s!", {files, cause.log}), 2);
            if (boxes)
                text += "\r\n\r\n" + win::formatMessage(countedText(cause.tag, files), {files, settings_.clientNumber});
        }
        if (boxes)
            host_.messageBox(text);
    }
    if (const std::uint32_t count = notSetAside_; count > 0) {
        const std::string folder = rejectedDirectory(settings_.journalDirectory);
        log(win::formatMessage("Sync::SynchronizeThread - %1!u! refused file(s) could not be set aside in %2!s!: %3!s!",
                               {count, folder, notSetAsideCause_}),
            1);
        if (boxes)
            host_.messageBox(win::formatMessage(countedText("sync_notsetaside", count),
                                                {count, folder, notSetAsideCause_, settings_.journalDirectory}));
    }
    if (const std::uint32_t count = undeleted_; count > 0) {
        log(win::formatMessage("Sync::SynchronizeThread - %1!u! file(s) could not be deleted in %2!s!",
                               {count, settings_.journalDirectory}),
            1);
        if (boxes)
            host_.messageBox(
                win::formatMessage(countedText("sync_deleteerror", count), {count, settings_.journalDirectory}));
    }
    if (!stopped || stop_ == StopReason::None)
        return;
    if (stop_ == StopReason::OtherAccount) {
        tellOtherAccounts();
        return;
    }
    const std::uint32_t waiting = changesTaken(listChanges().files, access_, false);
    const std::string server = serverFile().value_or(settings_.dataSource);
    const ReasonWords words = wordsOf(stop_);
    log(win::formatMessage("Sync::SynchronizeThread - upload stopped: %1!s! (%2!s!), %3!u! file(s) wait",
                           {words.log, stopDetail_, waiting}),
        1);
    if (boxes) {
        const std::string reason = win::formatMessage(host_.text(words.tag), {server, stopDetail_});
        const std::string wait = win::formatMessage(countedText("sync_stop_waiting", waiting), {waiting});
        host_.messageBox(win::formatMessage(host_.text("sync_stopped"), {reason, wait}));
    }
}

std::string JournalReplay::countedText(const std::string& tag, std::uint32_t count) const
{
    return host_.text(count == 1 ? tag + "_one" : tag);
}

std::optional<std::string> JournalReplay::serverFile() const
{
    if (!settings_.databaseFile.empty())
        return settings_.databaseFile;
    return transaction_.ResolveDatabaseFile();
}

void JournalReplay::tellOtherAccounts()
{
    // Every file that waits, and those left to their accounts; without a server file no ledger
    // tells which are applied.
    const journal::WaitingUpload owners =
        journal::waitingUpload(settings_.journalDirectory, serverFile().value_or(std::string()),
                               settings_.localDatabaseFile);
    const std::uint32_t own = owners.count - owners.others;
    log(win::formatMessage("Sync::SynchronizeThread - upload stopped before the changes of another account (%1!s!): "
                           "%2!u! file(s) of other accounts and %3!u! of this account wait",
                           {owners.otherAccounts, owners.others, own}),
        1);
    // With nothing of this account waiting the other account's changes are no news of this
    // upload, and where a main program's start tells the changes that wait (naming the other
    // account's share) it tells them, once, in its box.
    if (!host_.messageBox || !host_.text || own == 0 || settings_.mainProgramTellsWaiting)
        return;
    std::string text = win::formatMessage(countedText("sync_otheraccount", owners.others),
                                          {owners.others, owners.otherAccounts, settings_.journalDirectory});
    text += "\r\n\r\n" + win::formatMessage(countedText("sync_otheraccount_behind", own), {own});
    // Opened to the installation's group, they are the other account's upload's as well.
    if (access_.shared)
        text += " " + win::formatMessage(countedText("sync_otheraccount_takenalong", own), {own, owners.otherAccounts});
    host_.messageBox(text);
}

void JournalReplay::setAsideTaken(const std::string& path, const std::string& name, const std::string& reason,
                                  SetAsideCause cause)
{
    // A file this account does not take is its owner's to deal with: that account's upload sets
    // it aside.
    if (!access_.takes(path)) {
        log("Sync::SynchronizeFile - file of another account left in place (" + reason + "): " + path, 2);
        return;
    }
    setAside(path, name, reason, cause);
}

void JournalReplay::setAside(const std::string& path, const std::string& name, const std::string& reason,
                             SetAsideCause cause)
{
    std::string error;
    if (const std::optional<std::string> moved = moveToRejected(settings_.journalDirectory, path, name, &error)) {
        ++setAside_;
        ++causes_[static_cast<std::size_t>(cause)];
        log("Sync::SynchronizeFile - file set aside (" + reason + "): " + *moved, 2);
        if (!error.empty())
            log("Sync::SynchronizeFile - set-aside file " + *moved + " lacks the folder's mode, " + error, 1);
    } else {
        log("Sync::SynchronizeFile - cannot set aside file " + path + " (" + reason + "): " + error, 1);
        if (notSetAside_++ == 0)
            notSetAsideCause_ = error;  // told in one box at the end of the run
    }
}

namespace {

bool removeFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

void JournalReplay::deleteJournalFile(const std::string& path)
{
    if (!removeFile(path))
        reportUndeleted(path);
}

void JournalReplay::reportUndeleted(const std::string& path)
{
    log("Sync::SynchronizeFile - failed to delete file: " + path, 1);
    ++undeleted_;  // told in one box at the end of the run
}

void JournalReplay::reapDeletions(bool wait)
{
    if (!deleter_)
        return;
    for (const JournalDeleter::Done& batch : deleter_->collect(wait)) {
        for (const std::string& path : batch.failed)
            reportUndeleted(path);
        const auto record = recordOfDeletion_.find(batch.batch);
        if (record == recordOfDeletion_.end())
            continue;
        if (batch.failed.empty())
            droppable_.push_back(record->second);
        recordOfDeletion_.erase(record);
    }
}

void JournalReplay::LogDbErrorMessage(const WDataErrorList& errors, const char* prefix,
                                      const std::vector<std::string>& hidden)
{
    const std::string codes =
        std::string(prefix) + " - error %d: ErrorCode = %d, FunctionCode = %d, NativeCode = %d, ErrorMessage = %s";
    const std::string state = std::string(prefix) + " - error %d: SQL-State = %s";
    int number = 0;
    for (const WDataError& error : errors) {
        ++number;
        log(limitLogLine(win::formatPrintf(
                codes, {number, error.ErrorCode, error.FunctionCode, error.NativeCode,
                        journal::scrubHiddenValues(error.Message, hidden)})),
            1);
        log(limitLogLine(win::formatPrintf(state, {number, error.SqlState})), 1);
    }
}

}  // namespace upload
