// The main window's side of synchronisation: the central write path with its SQL journal, the
// download of the server copy at start-up, the upload start at start-up and at exit, the copy
// of the local database to a new server location, and the reset of saved grid layouts.
#include "app/contact.h"
#include "app/taken_back_words.h"

#include "base/journal/taken_back_text.h"
#include "base/debuglog/debug_log_line.h"
#include "app/grid_settings_reset.h"
#include "base/journal/database_copy.h"
#include "base/journal/sql_journal.h"
#include "base/journal/upload_start.h"
#include "base/journal/write_path.h"
#include "base/rights/restart_secret.h"
#include "base/startup/startup_texts.h"
#include "base/text/failure_reason.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/win/date_display.h"
#include "platform/win/files.h"
#include "platform/win/format_message.h"
#include "platform/win/oledate.h"
#include "platform/win/process.h"
#include "platform/win/syserror.h"
#include "syncctl/sync_busy.h"
#include "syncctl/sync_state.h"

#include <utility>

namespace {

// The trailing backslash is needed, as the name of the data source is appended directly.
constexpr const char* kDataSourcesKey = "Software\\ODBC\\ODBC.INI\\";
constexpr const char* kLocalDataSource = "DARedavadu";
constexpr const char* kServerDataSource = "DARedavaduserver";
constexpr const char* kDatabaseFileValue = "DatabaseFile";
constexpr const char* kCreateServerDbValue = "CreateServerDb";
// CreateServerDb compares the stored value with this text exactly, so any other spelling is not
// taken as a request.
constexpr const char* kCreateServerDbRequest = "on the next occasion";

// The data source's database file; a relative path lies below the program directory, as the
// connections read it.
std::optional<std::string> databaseFileOf(win::Hive hive, const std::string& dataSource,
                                          const std::string& programDirectory)
{
    // The result is empty in three cases: the key does not exist, it has no file value, or that
    // value is an empty text. The last test also protects the look at the first character below.
    const std::string key = kDataSourcesKey + dataSource;
    if (!win::regKeyExists(hive, key))
        return std::nullopt;
    auto path = win::RegistryKey(hive, key).text(kDatabaseFileValue);
    if (!path || path->empty())
        return std::nullopt;
    // A leading slash alone marks an absolute path. Other paths are joined without a separator, so
    // programDirectory must end in one: "/opt/app/" and "data/main.db" give
    // "/opt/app/data/main.db".
    if (path->front() != '/')
        *path = programDirectory + *path;
    return path;
}

}  // namespace

// Creates the journal on the first call and returns the same object afterwards. The folder is
// fixed at that moment: journalDirectory_ if set, otherwise "Sync" below the program directory.
journal::SqlJournal& Contact::sqlJournal()
{
    if (!sqlJournal_) {
        sqlJournal_ = std::make_unique<journal::SqlJournal>(
            journalDirectory_.empty() ? programDirectory_ + "Sync" : journalDirectory_,
            std::string(journal::kJournalPrefix),
            [this](std::string_view text, int level) { WriteDebugLog(text, level); });
        // A new journal takes over the current state of syncEnabled_. Once it exists, whoever
        // changes the flag must tell the journal too, as pauseSync and CopyServerDB do.
        sqlJournal_->setEnabled(syncEnabled_.load());
    }
    return *sqlJournal_;
}

// Creates the write path on first use, on top of transaction_1 and the journal, which is thereby
// created as well. Its callbacks hold this window's pointer and must not be called after the
// window is gone.
journal::WritePath& Contact::writePath()
{
    if (!writePath_) {
        writePath_ = std::make_unique<journal::WritePath>(
            transaction_1, sqlJournal(), [this](std::string_view text, int level) { WriteDebugLog(text, level); },
            [this](bool mayStartWatchdog) {
                // The argument chooses between starting the idle watchdog and merely resetting its
                // timer, so each reported write counts as activity.
                if (mayStartWatchdog)
                    StartIdleWatchdog();
                else
                    ResetIdleTimer();
            });
        // noSync_ is handed over just once, at creation. A later change of the field does not
        // reach the write path by itself.
        writePath_->setNoSync(noSync_);
        writePath_->setLogFilter([this](int level) { return debugLog_.Admits(level); });
    }
    return *writePath_;
}

// The write path does the work, and tellUnjournalledChange sees to it that a refused change is
// told. The other update methods and the batch begin and commit go the same way, so callers need
// no message of their own for such a refusal.
bool Contact::UpdateDB(const char* statement)
{
    return tellUnjournalledChange(writePath().UpdateDB(statement));
}

bool Contact::UpdateDB(const std::string& statement)
{
    return tellUnjournalledChange(writePath().UpdateDB(statement));
}

// The caller does not say whether the statements contain secrets, so they are passed on as Maybe.
// Callers that know better use UpdateBuiltBatch directly.
bool Contact::UpdateDBBatch(const std::vector<std::string>& statements)
{
    return UpdateBuiltBatch(statements, journal::Secrets::Maybe);
}

bool Contact::UpdateBuilt(const std::string& statement, journal::Secrets secrets)
{
    return tellUnjournalledChange(writePath().UpdateDB(statement, secrets));
}

bool Contact::UpdateBound(const std::string& statement, const journal::BoundChange& bound, journal::Secrets secrets)
{
    return tellUnjournalledChange(writePath().UpdateBound(statement, bound, secrets));
}

bool Contact::UpdateBuiltBatch(const std::vector<std::string>& statements, journal::Secrets secrets)
{
    // The null pointer says that this batch has no bound values; UpdateBoundBatch passes the
    // address of its list instead.
    return tellUnjournalledChange(writePath().UpdateBatch(statements, nullptr, secrets));
}

bool Contact::UpdateBoundBatch(const std::vector<std::string>& statements,
                               const std::vector<journal::BoundChange>& bound, journal::Secrets secrets)
{
    return tellUnjournalledChange(writePath().UpdateBatch(statements, &bound, secrets));
}

bool Contact::BeginBatch() { return tellUnjournalledChange(writePath().BeginBatch()); }
bool Contact::CommitBatch() { return tellUnjournalledChange(writePath().CommitBatch()); }

// Passes success straight through. On failure it fetches the cause from the write path and then
// holds it for a run, keeps it for a leave, defers it to a posted event or shows it at once. The
// result is false in each of these cases, so the caller learns of the failure even when no box has
// appeared yet.
bool Contact::tellUnjournalledChange(bool ok)
{
    if (ok)
        return true;
    JournalRefusalCause refusal;
    if (const auto failure = writePath().takeJournalFailure()) {
        // The empty third part marks a refusal by the journal. journalRefusalText and
        // TakeJournalRefusal choose their wording by it, so a refusal by the database must carry a
        // reason that is not empty.
        refusal = JournalRefusalCause{failure->directory, failure->error, {}};
        WriteDebugLog("Contact::UpdateDB - change not saved, its journal file cannot be written in " +
                          failure->directory + ": " + win::GetSystemErrorText(failure->error),
                      debuglog::kError);
    } else if (const auto refused = writePath().takeDatabaseRefusal()) {
        // The local file refused the write (read-only, moved, full, damaged): told at once all the
        // same, as the journal's refusal is, so no typed work looks saved when it is not.
        refusal = JournalRefusalCause{transaction_1.ResolveDatabaseFile().value_or(std::string()), 0,
                                      apptext::DatabaseFailureReason(refused->code, refused->message, GetUiText)};
        WriteDebugLog("Contact::UpdateDB - change not saved, the database " + refusal.directory + " refused it: " +
                          (refused->message.empty() ? std::string("?") : refused->message),
                      debuglog::kError);
    } else {
        // Neither the journal nor the database left a cause. Such a failure is reported by the
        // return value alone.
        return false;
    }
    // Only the first refusal of a held run is kept; later ones do not replace it. It is not
    // counted as told yet, because the count rises when it is taken or shown.
    if (journalRefusalHolds_ > 0) {
        // A run over many rows stops at it and tells it once, with the rows it did not write.
        if (!heldRefusal_)
            heldRefusal_ = refusal;
        return false;
    }
    ++journalRefusalsTold_;
    const std::string text = journalRefusalText(refusal);
    // The order of these branches matters: a leave in progress takes the text first, then the
    // deferral, and the immediate box is the last resort.
    if (holdJournalFailure_) {
        heldJournalFailure_ = text;  // told by the question of the leave that tried it
    } else if (deferJournalFailure_ || !deferredJournalFailure_.empty()) {
        // Told after the event that left the box, unless a leave that event starts tells it. A
        // change the same event's command tries meanwhile (a new record chosen by the click that
        // left the box) is refused by the same journal: the one box tells both.
        if (deferredJournalFailure_.empty()) {
            // The event is posted just for the first deferred text, so two refusals in a row lead
            // to one event. The level noted here records in which event the deferral began.
            deferredLevel_ = EventLevel::Now();
            ++deferrals_;
            PostUserEvent(this, UE_JOURNALFAILED);
        }
        // A later refusal replaces the text but not the event or the noted level. This is done
        // after the test above, which needs to see whether a text was already waiting.
        deferredJournalFailure_ = text;
    } else {
        HMessageBox::Error(this, GetUiText("contact_caption"), text);
    }
    return false;
}

std::string Contact::journalRefusalText(const JournalRefusalCause& refusal) const
{
    // A reason from the database selects the database wording. Otherwise the error number is
    // turned into a reason and a piece of advice for the journal folder.
    if (!refusal.databaseReason.empty())
        return win::formatMessage(GetUiText("contact_databasefailed"), {refusal.directory, refusal.databaseReason});
    return win::formatMessage(GetUiText("contact_journalfailed"),
                              {refusal.directory, journal::journalFailureReason(refusal.error, GetUiText),
                               journal::journalFailureAdvice(refusal.error, GetUiText)});
}

void Contact::NameRun(const std::string& kind) { writePath().setRunKind(kind); }

// Holds are counted, so runs may be nested, and each call with true needs one with false. With two
// holds, the inner release brings the count from 2 to 1 and tells nothing; the outer one brings it
// to 0 and tells a refusal that is still held.
void Contact::HoldJournalRefusals(bool hold)
{
    journalRefusalHolds_ += hold ? 1 : -1;
    // A run that has already fetched its refusal with one of the Take methods leaves nothing here,
    // so it is not told twice.
    if (journalRefusalHolds_ > 0 || !heldRefusal_)
        return;
    // The run ended without telling it: told as the refusal of a single change.
    const JournalRefusalCause held = *std::exchange(heldRefusal_, std::nullopt);
    ++journalRefusalsTold_;
    HMessageBox::Error(this, GetUiText("contact_caption"), journalRefusalText(held));
}

// Hands the held refusal to the caller and empties the field. It counts as told from here on, so
// the caller has to show it; HoldJournalRefusals will no longer do so.
std::optional<JournalRefusalCause> Contact::TakeJournalRefusalCause()
{
    if (!heldRefusal_)
        return std::nullopt;
    ++journalRefusalsTold_;
    return std::exchange(heldRefusal_, std::nullopt);
}

// Gives the finished message for a run that stopped, including the number of rows not written, or
// an empty text if nothing was held. Call it before the last hold is released, because that
// release shows the refusal itself and clears it.
std::string Contact::TakeJournalRefusal(std::int64_t unwritten)
{
    const std::optional<JournalRefusalCause> held = TakeJournalRefusalCause();
    if (!held)
        return {};
    WriteDebugLog(win::formatMessage("Contact::UpdateDB - a run over many rows stopped at a change its journal "
                                     "or the database refused, %1!d! row(s) not saved",
                                     {unwritten}),
                  debuglog::kError);
    // UiCountTag picks the text by the number of rows, so the wording can fit one row or several.
    if (!held->databaseReason.empty())
        return win::formatMessage(GetUiText(UiCountTag("contact_databasefailed_rows", unwritten)),
                                  {held->directory, held->databaseReason, unwritten});
    return journal::journalRefusalRunText("contact_journalfailed_rows", journal::kAgainChange, held->directory,
                                          held->error, unwritten, GetUiText);
}

void Contact::tellWaitingUpload()
{
    // The field is emptied before anything is shown, so a second call finds nothing to tell.
    // CopyServerDB filled it with the changes that kept the download back; a count of 0 means that
    // nothing waited.
    const std::optional<journal::WaitingUpload> kept = std::exchange(waitingAtStart_, std::nullopt);
    if (!kept || kept->count == 0)
        return;
    const journal::WaitingUpload& waiting = *kept;
    WriteDebugLog(win::formatMessage("Contact::Contact_Create - %1!u! change(s) wait for upload since %2!s!, "
                                     "working with the local DB",
                                     {waiting.count, waiting.since}),
                  debuglog::kWarning);
    std::string text = win::formatMessage(GetUiText(UiCountTag("contact_uploadwaiting", waiting.count)),
                                          {waiting.count, win::displayDate(waiting.since, GetPrimaryLanguage())});
    // The changes of other accounts are part of the total, not an addition. With a count of 5 and
    // others at 2, the box speaks of 5 waiting changes and then adds a paragraph about those 2.
    if (waiting.others > 0) {
        WriteDebugLog(win::formatMessage("Contact::Contact_Create - %1!u! of them are changes of the account %2!s!",
                                         {waiting.others, waiting.otherAccounts}),
                      debuglog::kWarning);
        text += "\r\n\r\n" + win::formatMessage(GetUiText(UiCountTag("contact_uploadwaiting_other", waiting.others)),
                                                 {waiting.others, waiting.otherAccounts});
    }
    HMessageBox::Message(this, GetUiText("contact_caption"), text);
}

void Contact::tellTakenBack()
{
    // The exchange leaves an empty record behind, so the notice comes at most once for what
    // startJournalWriting reported in CopyServerDB.
    const journal::TakenBack taken = std::exchange(takenBackAtStart_, journal::TakenBack{});
    if (!taken.any())
        return;
    // The log line keeps three numbers apart: the records of an unfinished batch, those of a batch
    // the journal folder refused, and the single changes, which are counted from their list.
    WriteDebugLog(win::formatMessage("Contact::Contact_Create - the start took back %1!u! change(s) of a batch "
                                     "that was never saved (%2!s!), %3!u! of a batch the journal folder refused and "
                                     "%4!u! single change(s)",
                                     {taken.records, taken.kind.empty() ? std::string("run not named") : taken.kind,
                                      taken.refused, static_cast<std::uint64_t>(taken.changes.size())}),
                  debuglog::kWarning);
    // The fields by their captions and the records by their names, as the pages show them.
    const std::string text = journal::takenBackText(taken, GetUiText, appstart::TakenBackWords(transaction_1));
    HMessageBox::Message(this, GetUiText("contact_caption"), text);
}

// CopyServerDB comes here both when its own copy attempt finds the local file open elsewhere and
// when the waiting dialog reports it. The message box is left to tellLocalCopyKeptInUse; here
// there is just a log line and a splash message.
void Contact::keepLocalCopyInUse(const std::string& why)
{
    WriteDebugLog("Contact::CopyServerDB - " + why + ", working with the local DB", debuglog::kWarning);
    AddSplashMessage(startup::kSplashSyncOpenElsewhere);
    localCopyKeptInUse_ = true;
    waitingAtStart_.reset();  // no change waits: the other program kept the copy back
}

void Contact::tellLocalCopyKeptInUse()
{
    // Reads and clears the flag in one step, before the box opens, so the notice appears once for
    // each time it was set.
    if (!std::exchange(localCopyKeptInUse_, false))
        return;
    HMessageBox::Message(this, GetUiText("contact_caption"), GetUiText("contact_download_openelsewhere"));
}

void Contact::RollbackBatch() { writePath().RollbackBatch(); }

std::string Contact::GetJournalFileName(const std::string& directory, const std::string& prefix)
{
    journal::SqlJournal& journal = sqlJournal();
    // Other folders or prefixes have no counter of their own: they share this one.
    (void)directory;
    (void)prefix;
    // A failure to get a name comes back as an empty text, which the caller has to check for.
    return journal.GetJournalFileName().value_or(std::string());
}

// Both arguments are ignored, as in GetJournalFileName, because the one journal has its own folder
// and prefix.
bool Contact::InitializeTempFileName(const std::string&, const std::string&)
{
    return sqlJournal().InitializeTempFileName();
}

// Stops journalling for this session and leaves the registry alone. If no journal exists yet,
// clearing the flag is enough, as sqlJournal() reads it at creation.
void Contact::pauseSync()
{
    syncEnabled_ = false;
    if (sqlJournal_)
        sqlJournal_->setEnabled(false);
}

// Goes further than pauseSync: with the server data source deleted from the registry, later starts
// also find synchronisation not configured. It has to be set up anew to come back.
void Contact::switchSyncOff()
{
    pauseSync();
    win::regDeleteKey(registryRoot_, std::string(kDataSourcesKey) + kServerDataSource);
}

// Runs a fixed sequence: check both paths, enable the journal, take back unfinished changes,
// upload, then download. False means that a path was unusable or the uploader did not start. True
// does not promise a fresh copy, since working on with the old local file also ends in true.
bool Contact::CopyServerDB()
{
    const auto localFile = databaseFileOf(registryRoot_, kLocalDataSource, programDirectory_);
    if (!localFile) {
        WriteDebugLog("Contact::CopyServerDB - Sychronization failed: no path/name of local DB", debuglog::kError);
        return false;
    }
    // Tells a data source that was never set up from one whose key exists without a database file.
    // The second kind is removed below, while the first needs no cleaning up.
    const bool configured = win::regKeyExists(registryRoot_, std::string(kDataSourcesKey) + kServerDataSource);
    const auto serverFile = databaseFileOf(registryRoot_, kServerDataSource, programDirectory_);
    if (!serverFile) {
        if (configured)
            switchSyncOff();
        WriteDebugLog("Contact::CopyServerDB - Sychronization failed: not configured", debuglog::kTrace);
        return false;
    }
    // The paths are compared as texts after relative ones have been completed. With one file in
    // both roles the download would replace the database with itself.
    if (*serverFile == *localFile) {
        switchSyncOff();
        WriteDebugLog("Contact::CopyServerDB - Synchronization failed: local and server DB cannot be identical",
                      debuglog::kError);
        return false;
    }
    // The journal may have been created earlier with the flag still off, so it is switched on
    // explicitly as well.
    syncEnabled_ = true;
    sqlJournal().setEnabled(true);

    // A change the last run could not finish must not reach the server; one that a program of
    // the installation (of this account or another) may be making now is left to it. From here
    // on this run holds the installation's writers' lock until it ends.
    journal::startJournalWriting(sqlJournal(), *localFile,
                                 [this](std::string_view text, int level) { WriteDebugLog(text, level); },
                                 &takenBackAtStart_);

    // True says that the upload ran or was not needed, not that it carried everything over. That
    // is why the loop below looks for waiting files again.
    if (!SyncStartUpload(true))
        return false;
    // Without synchronisation nothing is downloaded. This return comes before the disconnect, so
    // the connection stays as it is.
    if (noSync_)
        return true;

    // The copy replaces the local file: no connection of ours may stay open on it.
    const bool reconnect = transaction_1.IsConnected();
    if (reconnect)
        transaction_1.Disconnect();
    const win::RegistryKey productKey(registryRoot_, productKey_);
    // Each pass is one attempt at the download. Retry in the dialog starts another pass, and the
    // other outcomes leave by break, so that they reach the reconnect after the loop.
    for (;;) {
        std::string reason;
        // Kept for the notice after start: the changes found here are the ones that keep the copy back.
        waitingAtStart_ = journal::waitingUpload(journalDirectory_, *serverFile, *localFile);
        // While changes wait, the server copy lacks them, and downloading it would replace a local
        // file that has them. With a count of 3, for example, no copy is tried and the dialog
        // opens with the waiting files as the reason.
        if (waitingAtStart_->count > 0) {
            WriteDebugLog("Contact::CopyServerDB - upload not complete, cannot download", debuglog::kWarning);
            reason = "journal files wait for upload";
        } else {
            AddSplashMessage(startup::kSplashSyncDownloading);
            const journal::CopyResult copy = journal::replaceLocalDatabase(sqlJournal(), *serverFile, *localFile);
            if (copy.copied()) {
                WriteDebugLog("Contact::CopyServerDB - Server DB copied: OK", debuglog::kTrace);
                // The time is written only after a successful copy. The age of the local copy
                // shown to the waiting dialog is worked out from it.
                productKey.setText(journal::kLastDownloadValue, journal::lastDownloadText(win::localOleDateNow()));
                break;
            }
            // Another program holds the local file, so the dialog for retrying the server is
            // skipped and the old copy stays in use.
            if (copy.outcome == journal::CopyOutcome::OpenElsewhere) {
                keepLocalCopyInUse(copy.message);
                break;
            }
            reason = copy.message;
        }
        WriteDebugLog("Contact::CopyServerDB - failed, message from system: " + reason, debuglog::kWarning);

        // A new dialog object is made for each failed attempt, with the paths, the age of the
        // local copy and the journal.
        SyncBusy busy;
        busy.local_file = *localFile;
        busy.server_file = *serverFile;
        busy.days_since_download =
            journal::localCopyAgeDays(productKey.text(journal::kLastDownloadValue), win::localOleDateNow());
        busy.main_window = this;
        busy.journal_directory = journalDirectory_;
        busy.journal = &sqlJournal();
        const int answer = busy.Create(nullptr);
        if (answer == SyncBusy::Retry)
            continue;
        if (answer == SyncBusy::OpenElsewhere) {
            keepLocalCopyInUse(busy.GetReason());
            break;
        }
        if (answer == SyncBusy::Copied) {
            // Without this, tellWaitingUpload would later report changes found before the dialog
            // managed the copy.
            waitingAtStart_.reset();  // the copy came after all: nothing kept it back
            break;
        }
        // Working offline: the local copy stays, and the journal waits for the next upload.
        const char* why = answer == SyncBusy::GaveUp ? "server DB not available after every retry"
                                                      : "download skipped";
        WriteDebugLog(std::string("Contact::CopyServerDB - ") + why + ", working with the local DB",
                      debuglog::kWarning);
        AddSplashMessage(answer == SyncBusy::GaveUp ? startup::kSplashSyncServerGone : startup::kSplashSyncSkipped);
        break;
    }
    // Restores the state found on entry. A transaction that was not connected before the download
    // is not connected by it either.
    if (reconnect)
        transaction_1.Connect();
    return true;
}

// Describes the situation to planUploadStart, which decides whether and how the uploader runs, and
// carries out that plan. False is returned solely when a planned start failed.
bool Contact::SyncStartUpload(bool atStartUp)
{
    journal::UploadSituation situation;
    situation.atStartUp = atStartUp;
    situation.noSync = noSync_;
    situation.noUpload = noUpload_;
    situation.closing = closing_.load();
    situation.restartRequested = restartRequested_;
    if (atStartUp && !noSync_ && !noUpload_)
        AddSplashMessage(startup::kSplashSyncUploading);
    situation.journalFilesWaiting = journal::journalFilesWaitForUpload(journalDirectory_);
    const journal::UploadStart plan = journal::planUploadStart(situation, programDirectory_);
    // Nothing to start is a normal outcome and counts as success, so CopyServerDB goes on to the
    // download.
    if (!plan.start)
        return true;

    win::StartOptions options;
    options.workingDirectory = programDirectory_;
    options.newProcessGroup = true;
    std::string error;
    bool started = false;
    if (plan.waitForEnd) {
        // The download must not start before the journal is on the server.
        win::Process process;
        started = process.start(plan.program, plan.arguments, options, &error);
        if (started) {
            WriteDebugLog("Contact::SyncStartUpload - process for synchronization upload started (1)", debuglog::kTrace);
            // This blocks the calling thread until the uploader ends, without a time limit. Its
            // exit code is not looked at; CopyServerDB judges the result by the journal files
            // still waiting.
            process.wait(win::kInfinite);
            WriteDebugLog("Contact::SyncStartUpload - process for synchronization upload finished", debuglog::kTrace);
        }
    } else {
        // This start does not wait, so the uploader can go on while this program closes. A result
        // of 0 means that the start failed.
        started = win::startDetached(plan.program, plan.arguments, options, &error) != 0;
        if (started) {
            WriteDebugLog("Contact::SyncStartUpload - process for synchronization upload started (1)", debuglog::kTrace);
            // The restart value is written only once the uploader is running, so a failed start
            // does not leave it behind.
            if (plan.writeRestartValue) {
                const win::RegistryKey productKey(registryRoot_, productKey_);
                journal::writeRestartValue(productKey);
                // The value alone logs nobody in; the secret names the user to log in again.
                std::string reason;
                // The secret is written only for a logged-in user. If that fails, it is logged and
                // the upload goes on, but the login is not handed over.
                if (loginInfo_.IsLoggedIn() && !apprights::WriteRestartSecret(loginInfo_.UserId, &reason, productKey))
                    WriteDebugLog("Contact::SyncStartUpload - cannot hand the login over: " + reason, debuglog::kError);
            }
        }
    }
    if (started)
        return true;
    WriteDebugLog("Contact::SyncStartUpload - failed to start process for synchronization upload started: " + error,
                  debuglog::kError);
    HMessageBox::Error(this, GetText(), "Could not start program 'rur.sync.exe'.\nReinstall rur.rorov");
    // A failed start switches synchronisation off lastingly, as the server data source is deleted
    // too. The user therefore gets the message box first.
    switchSyncOff();
    return false;
}

// Works against the direction of CopyServerDB: the local database is copied to the server
// location. It acts only on the stored request and does its own checks of the two paths.
void Contact::CreateServerDb()
{
    const win::RegistryKey productKey(registryRoot_, productKey_);
    const auto request = productKey.text(kCreateServerDbValue);
    // A missing or different value ends the method here and stays in the registry; only a
    // recognised request is deleted at the end.
    if (!request || *request != kCreateServerDbRequest)
        return;
    const auto localFile = databaseFileOf(registryRoot_, kLocalDataSource, programDirectory_);
    const bool configured = win::regKeyExists(registryRoot_, std::string(kDataSourcesKey) + kServerDataSource);
    if (configured)
        syncEnabled_ = true;
    const auto serverFile = databaseFileOf(registryRoot_, kServerDataSource, programDirectory_);
    if (!localFile) {
        WriteDebugLog("Contact::ServerServerDB - Sychronization failed: no path/name of local DB", debuglog::kError);
    } else if (!serverFile) {
        if (configured)
            switchSyncOff();
        WriteDebugLog("Contact::CreateServerDB - Sychronization failed: not configured", debuglog::kTrace);
    } else if (*serverFile == *localFile) {
        switchSyncOff();
        WriteDebugLog("Contact::CreateServerDB - Synchronization failed: local and server DB cannot be identical",
                      debuglog::kError);
    } else {
        bool copy = true;
        if (win::pathExists(*serverFile)) {
            const std::string caption = GetUiText("contact_caption");
            // An existing server file is overwritten only after Yes. No leads to the second
            // question, where Yes keeps both the server file and the synchronisation, and No keeps
            // the file but switches synchronisation off.
            if (HMessageBox::Ask(nullptr, MB_YESNO | MB_ICONQUESTION, caption,
                                 win::formatMessage(GetUiText("contact_ow_serverdb"), {*serverFile})) != IDYES) {
                copy = false;
                // Keeping the server copy: either fetch it at the next start or stop synchronising.
                if (HMessageBox::Ask(nullptr, MB_YESNO | MB_ICONQUESTION, caption, GetUiText("contact_ow_clientdb")) !=
                    IDYES)
                    switchSyncOff();
            }
        }
        if (copy) {
            const journal::CopyResult result = journal::copyDatabaseFile(*localFile, *serverFile);
            if (result.copied()) {
                WriteDebugLog("Contact::CreateServerDB - Server DB copied: OK", debuglog::kTrace);
            } else {
                WriteDebugLog("Contact::CreateServerDB - failed, message from system: " + result.message,
                              debuglog::kWarning);
                // A failed copy is reported but leaves the configuration alone, so synchronisation
                // stays set up.
                HMessageBox::Message(nullptr, GetUiText("contact_caption"),
                                     win::formatMessage(GetUiText("contact_createdbfailed"), {result.message}));
            }
        }
    }
    // Never retried: the request is used up whatever happened.
    productKey.deleteValue(kCreateServerDbValue);
}

// The callbacks read the window's fields each time they are called, so they see a later change of
// the client number or the closing state. The journal folder, in contrast, is worked out once,
// here.
void Contact::runSyncState()
{
    SyncStateHooks hooks;
    hooks.getClientId = [this] { return syncClientId_; };
    hooks.setClientId = [this](int id) { syncClientId_ = id; };
    hooks.isSyncEnabled = [this] { return IsSyncEnabled(); };
    hooks.isRestartRequested = [this] { return IsRestartRequested(); };
    hooks.isClosing = [this] { return IsClosing(); };
    // This is the same fallback as in sqlJournal(). The two must stay alike, or the state display
    // would look in another folder than the one the journal writes to.
    hooks.journalDirectory = journalDirectory_.empty() ? programDirectory_ + "Sync" : journalDirectory_;
    RunSyncState(this, *this, std::move(hooks));
}

void Contact::FreeResourcesOnExit()
{
    WriteDebugLog("Contact::FreeResourcesOnExit - freeing any resources still open", debuglog::kTrace);
    releaseDropTarget();
    releaseWabSync();
    // Its destructor ends a running download's waits and waits for its thread.
    mailArchive_.reset();
    // The watchdog is stopped while the log still runs.
    idleWatchdog_.Stop();
    // The log is stopped last, so the steps before it can still write their lines.
    debugLog_.Stop();
}

void Contact::RestartForSynchronization()
{
    // The flag must be set before the close is posted, because SyncStartUpload passes it to the
    // plan, which decides whether the restart value is written.
    restartRequested_ = true;
    PostClose();
}
