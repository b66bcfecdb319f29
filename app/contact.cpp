// The main window's constructor, the start-up checks it runs, and its small shared services.
#include "app/contact.h"
#include "app/progress_cancel_form.h"

#include "tools/print/core/report_setup.h"

#include "app/application.h"
#include "base/debuglog/debug_log_line.h"
#include "app/grid_settings_reset.h"
#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "base/startup/database_file_check.h"
#include "base/startup/installation_files.h"
#include "base/startup/installation_folder.h"
#include "base/startup/installation_settings.h"
#include "base/startup/odbc_entries.h"
#include "base/startup/startup_switches.h"
#include "base/startup/startup_texts.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "conduit/hotsync/registrations.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wclipboard.h"
#include "platform/forms/wprogramfont.h"
#include "platform/win/file_modes.h"
#include "platform/win/files.h"
#include "platform/win/format_message.h"
#include "platform/win/left_temporaries.h"
#include "platform/win/paths.h"
#include "printforms/core/form_install.h"
#include "printforms/core/form_registry.h"
#include "records/address/core/database_location.h"
#include "tools/print/core/word_print.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <unistd.h>

namespace {

Contact* theMainForm = nullptr;

}  // namespace

Contact* GetMainForm()
{
    return theMainForm;
}

Contact::Contact()
    : debugLog_([](const std::string& caption, const std::string& text) {
          HMessageBox::Message(nullptr, caption, text);
      }),
      idleWatchdog_([this] { PostUserEvent(this, UE_IDLE_RESTART, 0); }, closing_, modalCounter_)
{
    theMainForm = this;
    // Message boxes and file dialogs count in this window's modal counter from now on.
    SetModalHost(this);
    programDirectory_ = win::programDirectory();
    AddSplashMessage(startup::kSplashStarting);
    refuseWhileRunning("rur.sync", startup::kSyncRunningText);
    refuseWhileRunning("rur.palmsync", startup::kPalmSyncRunningText);
    claimSingleInstance();
    startDebugLog();
    readOdbcConfiguration();
    checkRequiredFiles();
    createWorkingDirectories();
    removeLeftWrites();
    checkOptionalFiles();
    followInstallationFolder();
    writeOdbcEntries();
    // rur.writer stands in the word processor's registry place, so a new installation prints;
    // the form printer and the handheld's sync driver beside this program are registered for
    // this user where no working installation is, so every user and a moved folder find them.
    printcore::RegisterReportProgram(programDirectory_);
    registerShippedPrograms();
    readSwitches();
    checkAddressDataSource();
    // File attributes (archive, normal) have no meaning on this system: nothing to reset.
    mainThreadId_ = std::this_thread::get_id();
}

Contact::~Contact()
{
    // A progress window freed from the event loop after this window logs nowhere.
    ProgressCancelForm::ForgetMainWindow(this);
    // A window deleted without a close: its pages save their settings under this window's
    // settings key, so they go while it is still there, and before a grid reset below.
    DestroyPages();
    // Whatever ends the window, the exit is a close: an upload asked for by a restart goes
    // with "/RESTART".
    closing_ = true;
    CreateServerDb();
    if (resetGridSettings_ &&
        !ResetGridSettings(registryRoot_, productKey_, [this](std::string_view text, int level) {
            WriteDebugLog(text, level);
        }))
        HMessageBox::Error(nullptr, GetUiText("contact_caption"), GetUiText("contact_dbrestore_regerror"));
    // File attributes (archive, normal) have no meaning on this system: nothing to set.
    if (syncEnabled_.load())
        SyncStartUpload(false);
    WriteDebugLog("Contact::~Contact - shutting down", debuglog::kTrace);
    // The windows of whatever runs after this one start from the normal size again.
    SetProgramFontSize(8);
    FreeResourcesOnExit();
    if (singleInstance_.isOpen()) {
        singleInstance_.reset();
        singleInstance_.close();
    }
    if (GetModalHost() == this)
        SetModalHost(nullptr);
    // The installed lookup reads this window's text table.
    SetUiTextLookup({});
    if (theMainForm == this)
        theMainForm = nullptr;
}

void Contact::refuseWhileRunning(const char* eventName, const char* text)
{
    win::NamedEvent event;
    if (!event.create(eventName, win::NamedEvent::Reset::Manual, false))
        return;  // an event that cannot be made cannot be tested either
    const bool running = event.isSet();
    event.close();
    if (running) {
        HMessageBox::Message(this, startup::kCaption, text);
        refuseStart();
    }
}

void Contact::claimSingleInstance()
{
    if (!singleInstance_.create("rur.rorov", win::NamedEvent::Reset::Manual, false))
        return;
    if (singleInstance_.isSet()) {
        singleInstance_.close();
        HMessageBox::Message(this, startup::kCaption, startup::kAlreadyRunningText);
        refuseStart();
    }
    singleInstance_.set();
}

void Contact::startDebugLog()
{
    debugLog_.Start(programDirectory_);
    WriteDebugLog(std::string(83, '*') + "\r\n" + std::string(28, ' ') +
                      "Contact::Contact - rur.rorov starting\r\n",
                  debuglog::kImportant);
}

void Contact::readOdbcConfiguration()
{
    // Full access to the product key is what the configuration value needs to count.
    if (!win::regKeyExists(registryRoot_, productKey_) || !win::regHiveWritable(registryRoot_))
        return;
    const auto value = win::RegistryKey(registryRoot_, productKey_).text("ODBC_configuration");
    if (value && *value == "disabled") {
        odbcConfigurationDisabled_ = true;
        WriteDebugLog("Contact::Contact - internal ODBC configuration disabled",
                      debuglog::kImportant);
    }
}

void Contact::checkRequiredFiles()
{
    AddSplashMessage(startup::kSplashCheckingFiles);
    const auto missing = startup::firstMissingFile(programDirectory_, startup::requiredFiles());
    if (!missing)
        return;
    HMessageBox::Error(nullptr, startup::kCaption, startup::requiredFilesMissingText());
    WriteDebugLog(win::formatMessage("Contact::Contact - %1!s! is missing, terminating",
                                     {programDirectory_ + *missing}),
                  debuglog::kFatal);
    endStart();
}

void Contact::createWorkingDirectories()
{
    journalDirectory_ = programDirectory_ + "Sync";
    filesDirectory_ = programDirectory_ + "Files";
    // A folder that cannot be made shows itself later, when a journal or file is written. One
    // left open to everyone by an older installation is closed to others here.
    win::createDataFolder(journalDirectory_);
    win::createDataFolder(filesDirectory_);
}

void Contact::removeLeftWrites()
{
    // A writer that still writes, in another program or account of the installation, holds its
    // file, which stays.
    win::removeUnheldTemporaries(programDirectory_);
    std::error_code error;
    for (std::filesystem::directory_iterator folder(programDirectory_, error), end; !error && folder != end;
         folder.increment(error)) {
        // The journal's folder, which may hold many thousands of changes waiting, is not read
        // here: its one whole-file write (the series record) takes away what a dead writer of it
        // left at its first write of a run (removeLeftTemporariesOf).
        if (folder->is_directory(error) && !folder->is_symlink(error) && folder->path().string() != journalDirectory_)
            win::removeUnheldTemporaries(folder->path().string());
    }
}

void Contact::checkOptionalFiles()
{
    AddSplashMessage(startup::kSplashCheckingOptionalFiles);
    for (const std::string& file : startup::optionalFiles()) {
        if (win::pathExists(programDirectory_ + file))
            continue;
        HMessageBox::Message(nullptr, startup::kCaption, startup::optionalFilesMissingText());
        WriteDebugLog(win::formatMessage("Contact::Contact - %1!s! is missing, continueing with "
                                         "error message",
                                         {programDirectory_ + file}),
                      debuglog::kError);
    }
}

void Contact::registerShippedPrograms()
{
    if (formcore::RegisterFormPrinter(programDirectory_) == formcore::RegisterResult::Written)
        WriteDebugLog("Contact::Contact - rur.form registered in " + programDirectory_, debuglog::kTrace);
    if (!hotsync::RegisterHotSyncDriver(programDirectory_))
        WriteDebugLog("Contact::Contact - no HotSync driver registered", debuglog::kTrace);
}

void Contact::followInstallationFolder()
{
    // A copied or moved installation names its own files, never those of the folder it came
    // from; the data sources are left to the administrator while the configuration is disabled.
    std::vector<startup::InstallationValue> values;
    if (!odbcConfigurationDisabled_) {
        values = startup::installationDataSourceValues();
        values.push_back({startup::dataSourceKey(addresscore::kZipcityDataSource), startup::kDatabaseFileValue});
    }
    values.push_back({formcore::kFormRegistryKey, formcore::kAppPathValue});
    values.push_back({printcore::kProgramCommandKey, ""});
    startup::followInstallationFolder(registryRoot_, programDirectory_, values, "Contact::Contact",
                                      [this](std::string_view text, int level) { WriteDebugLog(text, level); });
}

void Contact::writeOdbcEntries()
{
    AddSplashMessage(startup::kSplashCheckingDataSources);
    // Keys that cannot be written are skipped: the connections then report what is missing.
    startup::writeTextValues(registryRoot_, startup::kDriverKey,
                             startup::driverEntryValues(programDirectory_));
    startup::writeTextValues(registryRoot_, startup::kTranslatorKey,
                             startup::translatorEntryValues(programDirectory_));
    const std::string key = startup::dataSourceKey(startup::kMessageDataSource);
    if (win::regCreateKey(registryRoot_, key) != win::RegStatus::Ok || odbcConfigurationDisabled_)
        return;
    startup::writeTextValues(
        registryRoot_, key,
        startup::messageDataSourceValues(programDirectory_, startup::kDatabasePassword));
}

void Contact::readSwitches()
{
    std::vector<std::string> arguments;
    if (const WExeApplication* application = WExeApplication::GetApplication()) {
        const auto& all = application->GetArguments();
        if (!all.empty())
            arguments.assign(all.begin() + 1, all.end());  // without the program's own name
    }
    const startup::StartupSwitches switches = startup::parseStartupSwitches(arguments);
    noSync_ = switches.noSync;
    noUpload_ = switches.noUpload;
}

void Contact::checkAddressDataSource()
{
    const std::string key = startup::dataSourceKey(startup::kAddressDataSource);
    if (win::regCreateKey(registryRoot_, key) != win::RegStatus::Ok || odbcConfigurationDisabled_)
        return;
    startup::writeTextValues(
        registryRoot_, key,
        startup::addressDataSourceValues(programDirectory_, startup::kDatabasePassword));
    const win::RegistryKey dataSource(registryRoot_, key);
    auto databaseFile = dataSource.text(startup::kDatabaseFileValue);
    if (!databaseFile) {
        // The first start of an installation names the default database; its server copy is
        // fetched as at any other start, only the file checks are left to the connections.
        dataSource.setText(startup::kDatabaseFileValue,
                           startup::defaultAddressDatabase(programDirectory_));
        CopyServerDB();
        return;
    }
    // With synchronisation, the waiting journal goes up and the server copy comes down before
    // the file is checked.
    CopyServerDB();
    const startup::DatabaseFileCheck check = startup::checkDatabaseFile(
        *databaseFile, programDirectory_, [](const std::string& question) {
            return HMessageBox::Ask(nullptr, MB_YESNOCANCEL | MB_ICONWARNING, startup::kCaption,
                                    question);
        });
    switch (check.outcome) {
    case startup::DatabaseFileOutcome::Usable:
        return;
    case startup::DatabaseFileOutcome::SwitchedToDefault:
        dataSource.setText(startup::kDatabaseFileValue, check.path);
        return;
    case startup::DatabaseFileOutcome::Declined:
        WriteDebugLog("Contact::Contact - database file missing, user did not want to change "
                      "setting.",
                      debuglog::kError);
        endStart();
    case startup::DatabaseFileOutcome::Missing:
        HMessageBox::Error(nullptr, startup::kCaption, startup::missingDatabaseText(check.path));
        WriteDebugLog(win::formatMessage("Contact::Contact - %1!s! is missing, terminating",
                                         {check.path}),
                      debuglog::kFatal);
        endStart();
    case startup::DatabaseFileOutcome::InUse:
        HMessageBox::Error(nullptr, startup::kCaption, startup::databaseInUseText(check.path));
        WriteDebugLog("Contact::Contact - database is in use, terminating", debuglog::kFatal);
        endStart();
    }
}

void Contact::refuseStart()
{
    std::fflush(nullptr);
    ::_exit(0);
}

void Contact::endStart()
{
    debugLog_.Stop();
    std::exit(0);
}

void Contact::WriteDebugLog(std::string_view text, int level)
{
    debugLog_.Write(text, level);
}

void Contact::StartIdleWatchdog()
{
    idleWatchdog_.StartOrSignal(syncEnabled_.load() && !noSync_);
}

void Contact::ResetIdleTimer()
{
    idleWatchdog_.Signal();
}

bool Contact::ModalBusy(bool leaving)
{
    if (leaving)
        --modalCounter_;
    else
        ++modalCounter_;
    return true;
}

void Contact::RegisterPopup(WForm* form)
{
    if (popups_.Add(form))
        ResetIdleTimer();
}

void Contact::UnregisterPopup(WForm* form)
{
    popups_.Remove(form);
    ResetIdleTimer();
}

bool Contact::SetClipboardText(const std::string& text)
{
    ResetIdleTimer();
    const WClipboardResult result = ::SetClipboardText(text);
    if (result == WClipboardResult::NoClipboard) {
        WriteDebugLog("Contact::SetClipboardText - EmptyClipboard failed", debuglog::kError);
        return false;
    }
    if (result == WClipboardResult::NotTaken) {
        WriteDebugLog("Contact::SetClipboardText - SetClipboardText failed", debuglog::kError);
        return false;
    }
    WriteDebugLog("Contact::SetClipboardText - Text = " + text, debuglog::kTrace);
    return true;
}

bool Contact::AddSplashMessage(const std::string& text)
{
    ApplicationClass* application = ApplicationClass::Get();
    return application ? application->AddSplashMessage(text) : true;
}

bool Contact::IsMainThread() const
{
    return std::this_thread::get_id() == mainThreadId_;
}
