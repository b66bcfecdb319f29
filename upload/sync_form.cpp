// The upload window: start-up checks and settings, the worker, progress, close and exit steps.
#include "upload/sync_form.h"

#include "upload/sync_message_box.h"
#include "upload/sync_settings.h"

#include "base/journal/taken_back_text.h"
#include "base/journal/write_path.h"
#include "base/rights/client_number.h"
#include "base/rights/next_id.h"
#include "base/startup/installation_folder.h"

#include "platform/forms/wapplication.h"
#include "platform/forms/wlanguageid.h"
#include "platform/win/file_modes.h"
#include "platform/win/format_message.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"

#include <cerrno>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr const char* kBoxCaption = "rur.rorov";
constexpr const char* kHandheldText =
    "rur.rorov cannot synchronize while Palm HotSync is  running!\r\n\n"
    "rur.rorov-Synchronisation kann nicht gestartet werden während die Palm HotSync Synchronisation läuft!";
constexpr const char* kMainProgram = "rur.rorov";
constexpr auto kCloseWait = std::chrono::milliseconds(5000);

}  // namespace

Sync::Sync(const std::vector<std::string>& arguments)
{
    if (!checkSingleInstance())
        return;
    switches_ = upload::parseSyncSwitches(arguments);
    HMessageBox::SetSuppressed(switches_.noMessageBox);
    if (!checkHandheldExport())
        return;

    programDirectory_ = win::programDirectory();
    log_.setMessageBox([](const std::string& caption, const std::string& text) {
        HMessageBox::Message(nullptr, caption, text);
    });
    log_.open(programDirectory_);
    WriteDebugLog("Sync::Sync - rur.rorov synchronisation starting", 4);
    if (log_.truncateIfOversized())
        WriteDebugLog("Sync::Sync - DebugFile truncated", 3);

    productKey_ = upload::productKeyPath();
    journalDirectory_ = programDirectory_ + win::kSyncDir;
    // Started in a copied or moved installation before its main program was, the data sources
    // still name the files of the folder it came from.
    startup::followInstallationFolder(win::Hive::LocalMachine, programDirectory_,
                                      startup::installationDataSourceValues(), "Sync::Sync",
                                      [this](std::string_view text, int level) { WriteDebugLog(text, level); });
    mainProgramRuns_ = win::namedEventExists(kMainProgram);
    recoverUnfinishedChanges();
    readSecondarySettings();

    upload::ReplaySettings settings;
    settings.journalDirectory = journalDirectory_;
    settings.localDatabaseFile = upload::dataSourceDatabaseFile(upload::kLocalDataSource).value_or(std::string());
    settings.dataSource = upload::kServerDataSource;
    settings.password = upload::dataSourcePassword(upload::kServerDataSource);
    settings.secondary = secondary_;
    settings.secondaryDirectory = secondaryDirectory_;
    settings.clientNumber = readClientNumber();
    // The start of the main program that runs, or of the one this upload restarts, tells the
    // changes that wait in its box.
    settings.mainProgramTellsWaiting = mainProgramRuns_ || switches_.restart;
    upload::ReplayHost host;
    host.log = [this](std::string_view text, int level) { WriteDebugLog(text, level); };
    host.messageBox = [this](const std::string& text) { HMessageBox::Message(this, GetFormResource().caption, text); };
    host.text = [this](const std::string& tag) { return texts_.UpdateMessages(tag); };
    replay_ = std::make_unique<upload::JournalReplay>(std::move(settings), std::move(host));
    if (secondary_)
        replay_->InitializeTempFileName("SQL");

    const upload::LogFunction log = [this](std::string_view text, int level) { WriteDebugLog(text, level); };
    messageDataSource_ = upload::GetMessageDataSource(log);
    upload::SetDBFileAttributeNormal(messageDataSource_, log);
    upload::SetDBFileAttributeNormal(upload::kServerDataSource, log);
}

// A set "rur.sync" means another upload runs: this one leaves it alone and ends. An event that
// cannot be created does not stop the upload.
bool Sync::checkSingleInstance()
{
    if (!syncEvent_.create("rur.sync", win::NamedEvent::Reset::Manual, false))
        return true;
    if (syncEvent_.isSet()) {
        syncEvent_.close();
        exitAtOnce_ = true;
        return false;
    }
    syncEvent_.set();
    return true;
}

bool Sync::checkHandheldExport()
{
    win::NamedEvent palm;
    if (!palm.create("rur.palmsync", win::NamedEvent::Reset::Manual, false) || !palm.isSet())
        return true;
    palm.close();
    syncEvent_.reset();
    syncEvent_.close();
    HMessageBox::Message(nullptr, kBoxCaption, kHandheldText);
    exitAtOnce_ = true;
    return false;
}

// A run of the main program that ended inside a change or a batch leaves journal files of
// changes its database never committed. The main program's start takes them back before it
// has the journal uploaded; an upload started without it (by hand after a crash) does the same
// with the same code. While the main program runs, its changes may be under way: it started
// this upload itself after its own check, or is working, and the files stay as they are. The
// same holds for every program of the installation, of any account of a shared program folder:
// the take-back runs only while none holds the installation's writers' lock, and takes back
// only this account's files (base/journal/writer_lock.h).
void Sync::recoverUnfinishedChanges()
{
    if (mainProgramRuns_) {
        WriteDebugLog("Sync::Sync - rur.rorov runs, its journal is taken as it is", 4);
        return;
    }
    const upload::LogFunction log = [this](std::string_view text, int level) { WriteDebugLog(text, level); };
    const std::optional<std::string> localFile = upload::dataSourceDatabaseFile(upload::kLocalDataSource);
    if (!localFile) {
        WriteDebugLog("Sync::Sync - no local database, unfinished changes cannot be checked", 2);
        return;
    }
    journal::SqlJournal journal(journalDirectory_, std::string(journal::kJournalPrefix), log);
    if (!journal::recoverUnfinishedChanges(journal, *localFile, log, &takenBack_))
        WriteDebugLog("Sync::Sync - unfinished changes could not be checked, the journal is taken as it is", 2);
}

// The client number the main program of this installation journals its ids under: the journal
// may change the id marks of its range alone.
int Sync::readClientNumber()
{
    const int client = apprights::ReadClientNumber(win::Hive::LocalMachine, productKey_).value_or(0);
    if (client > 0 && apprights::IsValidClientNumber(client))
        WriteDebugLog(win::formatMessage("Sync::Sync - client number %1!d!: the journal may change the id marks of "
                                         "its range only",
                                         {client}),
                      4);
    else
        WriteDebugLog(win::formatMessage("Sync::Sync - client number %1!d! has no id range, the journal may change "
                                         "no id mark",
                                         {client}),
                      2);
    return client;
}

void Sync::readSecondarySettings()
{
    const std::optional<std::string> serverFile = upload::dataSourceDatabaseFile(upload::kServerDataSource);
    if (!serverFile || !upload::secondarySyncEnabled(*serverFile))
        return;
    secondary_ = true;
    WriteDebugLog("Sync::Sync - secondary synchronisation enabled", 4);
    secondaryDirectory_ = upload::secondaryDirectory(*serverFile);
    if (!win::createPrivateFolder(secondaryDirectory_)) {
        WriteDebugLog("Sync::Sync - CreateDirectory failed to create directory for sync files", 1);
        secondary_ = false;
    }
}

void Sync::WriteDebugLog(std::string_view text, int level)
{
    log_.WriteDebugLog(text, level);
}

bool Sync::Sync_Create(WObject*, WEventData*)
{
    HMessageBox::SetMainWindow(this);
    const upload::LogFunction log = [this](std::string_view text, int level) { WriteDebugLog(text, level); };
    upload::UseMessageDatabase(transaction_message, upload::GetMessageDataSource(log), programDirectory_, log);
    texts_.SetTransaction(&transaction_message);
    texts_.SetLanguage(WLanguageID::SystemDefault().GetPrimaryLanguage());
    texts_.SetLog(log);
    WriteDebugLog("Sync::Sync_Create", 4);
    lbl_action.SetText(texts_.UpdateMessages("sync_actionstarting"));
    btn_cancel.SetText(texts_.UpdateMessages("sync_cancel"));
    // What the take-back removed is said once, here: no later start finds it again.
    if (takenBack_.any())
        HMessageBox::Message(this, GetFormResource().caption,
                             journal::takenBackText(std::exchange(takenBack_, {}), [this](const std::string& tag) {
                                 return texts_.UpdateMessages(tag);
                             }));
    worker_ = std::thread([this] {
        replay_->SynchronizeThread();
        workerDone_ = true;
    });
    return false;
}

bool Sync::tim_sync_Timer(WObject*, WEventData*)
{
    // Whether the worker ended is read before its counts: read after them, it could end in
    // between, and the window would close on counts from before its last file.
    const bool finished = workerDone_.load();
    const std::uint32_t found = replay_->filesFound();
    const std::uint32_t done = replay_->filesDone();
    // An empty range would show a busy bar; before the count it is an empty one.
    progb_sync.SetRange(0, found == 0 ? 1 : static_cast<int>(found));
    progb_sync.SetPosition(static_cast<int>(done));
    lbl_action.SetText(win::formatMessage(texts_.UpdateMessages("sync_actionsync"), {found, done}));
    if (finished && worker_.joinable()) {
        tim_sync.Stop();
        lbl_action.SetText(texts_.UpdateMessages("sync_actiondone"));
        worker_.join();
        pumpFor(std::chrono::milliseconds(300));
        Close();
    }
    return true;
}

bool Sync::btn_cance_Click(WObject*, WEventData*)
{
    WriteDebugLog("Sync::btn_cance_Click - rur.sync aborted by user", 2);
    Close();
    return true;
}

bool Sync::Sync_Close(WObject*, WEventData*)
{
    tim_sync.Stop();
    if (replay_)
        replay_->Cancel();
    if (worker_.joinable())
        waitForWorker();
    transaction_message.Disconnect();
    WriteDebugLog("Sync::Sync_Close", 4);
    return false;
}

// Waits for the worker while the window keeps handling events: a box the worker shows is
// shown by this thread. A statement still running after the wait is interrupted, never killed.
void Sync::waitForWorker()
{
    const auto deadline = std::chrono::steady_clock::now() + kCloseWait;
    while (!workerDone_ && std::chrono::steady_clock::now() < deadline)
        pumpFor(std::chrono::milliseconds(10));
    if (!workerDone_) {
        WriteDebugLog("Sync::Sync_Close - SyncThread did not terminate, statement interrupted", 2);
        replay_->Interrupt();
        while (!workerDone_)
            pumpFor(std::chrono::milliseconds(10));
    }
    worker_.join();
}

void Sync::pumpFor(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    do {
        ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

Sync::~Sync()
{
    if (worker_.joinable()) {
        replay_->Cancel();
        replay_->Interrupt();
        worker_.join();
    }
    if (exitAtOnce_)
        return;
    if (replay_ && replay_->applied())
        upload::writeSyncLastUpload();
    syncEvent_.reset();
    syncEvent_.close();
    if (switches_.restart)
        startMainProgram();
    const upload::LogFunction log = [this](std::string_view text, int level) { WriteDebugLog(text, level); };
    upload::SetDBFileAttributeNormal(messageDataSource_, log);
    upload::SetDBFileAttributeNormal(upload::kServerDataSource, log);
    log_.close();
}

// Starts the main program detached from this one, by its absolute path with "/NOUPLOAD" as its
// only argument. When it cannot start, synchronisation is switched off by removing the server
// data source, so the main program starts without it next time.
void Sync::startMainProgram()
{
    WriteDebugLog("Sync::~Sync - starting rur.rorov", 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    win::StartOptions options;
    options.workingDirectory = programDirectory_;
    options.newProcessGroup = true;
    std::string error;
    if (win::startDetached(programDirectory_ + kMainProgram, {"/NOUPLOAD"}, options, &error) != 0)
        return;
    WriteDebugLog("Sync::~Sync - failed to start rur.rorov", 1);
    HMessageBox::Message(nullptr, GetFormResource().caption, "Could not start program 'rur.rorov'.\nReinstall rur.rorov");
    win::regDeleteKey(win::Hive::LocalMachine, std::string(upload::kDataSourcesKey) + upload::kServerDataSource);
}
