// Contact: the main window and the service object of the whole main program. Its constructor
// decides whether the program may start at all, starts the debug log, checks the installation,
// writes the ODBC entries and checks the address database file; every form reaches its
// services (debug log, idle watchdog, popup list, clipboard, splash lines) through GetMainForm.
#pragma once

#include "app/contact_base.h"
#include "base/core/contact_services.h"
#include "base/core/idle_watchdog.h"
#include "base/core/popup_list.h"
#include "base/debuglog/debug_log.h"
#include "app/main_window_threads.h"
#include "base/journal/taken_back.h"
#include "base/journal/upload_start.h"
#include "base/rights/id_marks.h"
#include "base/rights/login_info.h"
#include "base/text/db_message.h"
#include "base/ui/modal_host.h"
#include "platform/forms/weventlevel.h"
#include "platform/forms/wfont.h"
#include "platform/forms/wlanguageid.h"
#include "platform/win/named_event.h"
#include "platform/win/registry.h"
#include "search/terms/result_moves.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// User event the idle watchdog posts to the main window to have it restart for synchronisation.
inline constexpr int UE_IDLE_RESTART = 109;
// User events through which the main window's background threads report.
inline constexpr int UE_BIRTHDATE_REMIND = 103;
inline constexpr int UE_NEXTACTION_DUE = 105;
// The post-code thread's result: data 1 when the post-code database could be connected.
inline constexpr int UE_LOOKUPCITY_CHECKED = 120;
// A refused change of a box the user left, told after the event that left the box.
inline constexpr int UE_JOURNALFAILED = 123;
// The event in which the leave of a box told an entry its page could not take has been handled.
inline constexpr int UE_ENTRYTOLD = 124;
// A mail download completed (posted by the download's thread), or dropped mail files were
// imported (posted once after the files of a drop).
inline constexpr int UE_EMAILDOWNLOAD_DONE = 119;

namespace emailarchive {
class EmailDownload;
}
namespace journal {
class SqlJournal;
class WritePath;
}
struct WUserEventData;
class AddressForm;
enum class AddressPageCommand;
class PersonForm;
enum class PersonPageCommand;
class HDropTarget;
class WabSync;
class ProgressWindow;
class WMenuItem;
struct ContactPrinting;
namespace formstart {
class FormTemplateTable;
struct PrintFormTemplate;
}  // namespace formstart
namespace printcore {
class ReportRunner;
struct PrintServices;
}

class Contact : public __Contact_Base, public ContactServices, public ModalHost {
public:
    // Returns only when the program may start; a refusal or a fatal error of the checks ends
    // the process with exit code 0.
    Contact();
    ~Contact() override;

    // Buffers one line of the debug log; callable from any thread. Levels: 0 fatal, 1 error,
    // 2 warning, 3 important, 4 trace.
    void WriteDebugLog(std::string_view text, int level);

    // Starts the idle watchdog at the first write of a run with synchronisation (and without
    // "/NOSYNC"); signals it at every later call. Safe from any thread.
    void StartIdleWatchdog();
    // Signals activity to the idle watchdog when it exists.
    void ResetIdleTimer();
    // leaving false: a modal box or dialog opens; true: it closed. Always true.
    bool ModalBusy(bool leaving);
    int GetModalCount() const { return modalCounter_.load(); }
    void RegisterPopup(WForm* form);
    void UnregisterPopup(WForm* form);
    const std::vector<WForm*>& GetPopups() const { return popups_.Forms(); }

    // Puts the text on the clipboard; logs and returns false when that fails.
    bool SetClipboardText(const std::string& text);
    bool AddSplashMessage(const std::string& text);
    bool IsMainThread() const;

    const std::string& GetProgramDirectory() const { return programDirectory_; }
    win::Hive GetRegistryRoot() const { return registryRoot_; }
    const std::string& GetProductKey() const { return productKey_; }
    const std::string& GetSettingsKey() const { return settingsKey_; }
    WLanguageID GetLanguage() const { return language_; }

    // The central write path: executes one statement on the local database and, with
    // synchronisation on, journals it in the same unit. False leaves the database unchanged.
    bool UpdateDB(const std::string& statement) override;
    bool UpdateDB(const char* statement);
    // Several statements as one unit: all are executed and journalled, or none.
    bool UpdateDBBatch(const std::vector<std::string>& statements) override;
    bool UpdateBuilt(const std::string& statement, journal::Secrets secrets) override;
    bool UpdateBuiltBatch(const std::vector<std::string>& statements, journal::Secrets secrets) override;
    bool UpdateBoundBatch(const std::vector<std::string>& statements, const std::vector<journal::BoundChange>& bound,
                          journal::Secrets secrets) override;
    bool UpdateBound(const std::string& statement, const journal::BoundChange& bound,
                     journal::Secrets secrets) override;
    bool BeginBatch() override;
    bool CommitBatch() override;
    void RollbackBatch() override;
    // The next journal file's path ("%s/%s%05X.TMP"); used by writers outside UpdateDB. Empty
    // once the counter cannot grow.
    std::string GetJournalFileName(const std::string& directory, const std::string& prefix);
    // Sets the journal counter above the highest number among the directory's journal files.
    bool InitializeTempFileName(const std::string& directory, const std::string& prefix);
    bool IsSyncEnabled() const { return syncEnabled_.load(); }
    const std::string& GetJournalDirectory() const { return journalDirectory_; }
    bool IsClosing() const { return closing_.load(); }
    // Whether birthdays are due, as the birthday thread of the first show reported it; empty
    // until the report was handled (the thread reports only with reminder days set).
    std::optional<bool> BirthdaysDue() const { return birthdaysDue_; }
    bool IsRestartRequested() const { return restartRequested_; }
    // The Synchronize command: sets the restart flag and closes the main window; the close
    // ends in the journal upload, which starts the program again.
    void RestartForSynchronization();

    // Page switching and record navigation through the search page's cursor.
    void PostSelectForm(int index);
    void AddressMoveFirstForm();
    void AddressMovePreviousForm();
    void AddressMoveNextForm();
    void AddressMoveLastForm();
    // After the address page deleted the address: the search result without it, on the
    // address that followed it or the one before; the selected page shows that address, or no
    // record when the result holds none.
    void AddressDeletedForm(int addressId);
    bool SaveWindowSize();
    bool RestoreWindowSize();
    // The address page's new-address command; when it made an address, the address page
    // becomes the selected tab and shows it.
    void NewAddress();

    // Records and rights (the current record, new ids, the login and its rights test).
    WTransaction* GetTransaction() override;
    unsigned GetNextId(const std::string& table, const std::string& column) override;
    unsigned GetNextIds(const std::string& table, const std::string& column, unsigned count) override;
    bool NoNewIdTold() const override { return noNewIdTold_; }
    std::uint64_t JournalRefusalsTold() const override { return journalRefusalsTold_; }
    void HoldJournalRefusals(bool hold) override;
    bool JournalRefusalHeld() const override { return heldRefusal_.has_value(); }
    void NameRun(const std::string& kind) override;
    std::string TakeJournalRefusal(std::int64_t unwritten) override;
    std::optional<JournalRefusalCause> TakeJournalRefusalCause() override;
    // The rights test on the current record's owner user and group.
    bool CheckUserRight(int operation) override;
    bool IsLoggedIn() const override;
    // The logged-in user's id (0: nobody) and default group.
    int GetUserId() const override;
    int GetDefaultGroupId() const override;
    // Leaving the record (record_leave.h): the pages' pending and kept edits, the question, and
    // on a close by signal the log instead of the question.
    bool LeaveEdits(const std::function<std::vector<KeptEdit>()>& save, const std::function<void()>& discard,
                    WForm* asker = nullptr) override;
    bool MayLeaveRecord(WForm* asker = nullptr) override;
    bool MayLeavePerson() override;
    void DropTextsOfDeletedRecords() override;
    bool LeavingRecord() const override;
    void StayForEntry() override;
    bool RefusalWaits() const override;
    void SaveLeftBox(const std::function<void()>& save) override;
    // A change of the current record: every page first saves its pending edit for the record
    // shown before (ContactPage::SavePendingEdit); making another record current is a way out
    // of the record shown (makeCurrent). False when the user stays on it.
    bool SetAddressId(int addressId) override;
    // The current record as a whole (search cursor, follow-up list); re-arms the idle watchdog.
    bool SetAddressId(int addressId, int personId, int groupId, int ownerUserId);
    int GetAddressId() const override;
    bool SetPersonId(int personId) override;
    int GetPersonId() const override;
    // Owner user and group of the current address; a change of record re-arms the watchdog.
    void SetOwner(int ownerUserId, int ownerGroupId) override;
    int GetOwnerUserId() const override;
    int GetOwnerGroupId() const override;
    // A record chosen beside the pages becomes current and the page on screen shows it.
    bool ShowRecord(int addressId, int personId, RecordOwner owner) override;
    int GetPrimaryLanguage() const override;
    int GetDatabaseVersion() const override;
    int GetSyncClientId() const override { return syncClientId_; }
    const apprights::LoginInfo& GetLoginInfo() const { return loginInfo_; }
    apprights::LoginInfo& GetLoginInfo() { return loginInfo_; }
    const apprights::LoginInfo* GetCurrentLogin() const override { return &loginInfo_; }
    WForm* GetMainWindow() override { return this; }
    // The access the product and settings keys are opened with: false after a failed probe
    // for write access.
    bool IsRegistryWritable() const override { return registryWritable_; }
    int GetFontSize() const { return fontSize_; }

    // Applies a language: UI texts, the menu bar of that language with its check marks and
    // field captions, tab captions, and the texts of every page.
    void ApplyLanguage(WLanguageID language);

    // The menu commands' operations that pages and tests reach as well.
    // Runs the editor of the lookup list with the query id, then tells every page; false when
    // there is no such list or its editor is not part of the program.
    bool EditLookupList(int queryId);
    // Tells the pages that a lookup list changed: address, search, person, history, e-mail.
    void NotifyLookupListChanged(int queryId);
    // Sets the font size of the pages and the window; with save, also "FontSize" in the
    // settings key (false when that key can be neither opened nor created).
    bool eng_ViewGeneralFontLarge_Click(int pointSize, bool save);
    void menu_eng_ViewLangEng_Click();
    void menu_eng_ViewLangGer_Click();
    void menu_eng_ViewGeneralPersonal_Click();
    void menu_eng_ViewGeneralGlobal_Click();

    // The address-book mirror control, made at the first show; null before and after the release.
    WabSync* GetWabSync() { return wabSync_; }
    // The mail archive's import control, made at the first show; null before.
    emailarchive::EmailDownload* GetEmailDownload() { return mailArchive_.get(); }
    // The file drop and the ".eml" import command: mail files into the archive.
    void ImportMailFiles(const std::vector<std::string>& files);

    // Printing through document templates (contact_print.cpp): the print-data export on a
    // read-only connection, the report's and the data file's names, the print and its run of
    // rur.writer, the template menu and the template adjustment of the first start.
    std::uint32_t ExportPrintData(const std::string& sql, const std::string& path, ProgressWindow* progress);
    std::string GetPrintDataFileName() const;
    std::string GetWordReportFileName();
    bool PrintWordReport(const std::string& templatePath, const std::string& sql, ProgressWindow* progress);
    bool RunWordReport(const std::string& templatePath, ProgressWindow* progress, std::uint32_t recordCount);
    void UpdatePrintTemplateList(WMenuItem* menu);
    void PrintWordAdjustVersion();
    // The template menu's print: the named template over the selected page's records.
    bool PrintTemplate(const std::string& name);
    // The daily history print: the entries created from `from` to `to` (local dates "YYYY-MM-DD",
    // both days whole) through the daily-report template.
    bool PrintReportDailyRange(const std::string& from, const std::string& to);
    // What starts rur.writer and what opens a finished report (empty: the desktop's document
    // opener); tests put fakes in place.
    void SetReportRunner(std::unique_ptr<printcore::ReportRunner> runner);
    void SetReportOpener(std::function<bool(const std::string& path)> opener);

    // Printing through the form printer rur.form (contact_print_forms.cpp): its installation
    // folder, the scan of its templates into the table and the "Form Printing" popup, the lookup
    // by form name, the print run, and the print of the selected page's records with a form.
    std::string GetPrintForm_AppPath();
    bool PrintForm_ScanTemplates();
    const formstart::PrintFormTemplate* GetPrintForm_Template(const std::string& formName);
    const formstart::FormTemplateTable& GetPrintFormTemplates();
    bool PrintRozavez(const std::string& formName, const std::string& sql, ProgressWindow* progress);
    bool PrintFormTemplate(const std::string& formName);

protected:
    ContactServices& PageServices() override { return *this; }
    // The create step of the window: registry access, language and texts, login, settings
    // key, font size, client id and journal counter, database version, language, help,
    // accelerators and drop target.
    bool Contact_Create(WObject* source, WEventData* data) override;
    // The search and address pages' hooks into the main window.
    void PreparePage(int index, WModelessDialog* form) override;
    // A page made after start-up takes the font size, language and city lookup of the window.
    void PageCreated(int index, WModelessDialog* form) override;
    // The window's events besides the create step, and the page switch of the tab control.
    bool Contact_Show(WObject* source, WEventData* data) override;
    bool Contact_Size(WObject* source, WEventData* data) override;
    bool Contact_User(WObject* source, WEventData* data) override;
    bool Contact_Command(WObject* source, WEventData* data) override;
    bool Contact_QueryClose(WObject* source, WEventData* data) override;
    bool Contact_Close(WObject* source, WEventData* data) override;
    bool Contact_Destroy(WObject* source, WEventData* data) override;
    bool SelectForm(WObject* source, WEventData* data) override;
    // The tab control's create step: each tab gets its picture.
    bool tabctrl_Create(WObject* source, WEventData* data) override;
    // The menu commands: dispatch by command id, the enabling rule and the File popup's test.
    bool MenuItem_Click(WObject* source, WEventData* data) override;
    bool Contact_MenuInit(WObject* source, WEventData* data) override;
    bool menu_File_Init(WObject* source, WEventData* data) override;
    bool Contact_Help(WObject* source, WEventData* data) override;
    bool Contact_DropFiles(WObject* source, WEventData* data) override;

    // State of the main window, with the start values the constructor gives it.
    int helpCookie_ = 0;
    bool resetGridSettings_ = false;
    int minimumWidth_ = 532;
    int minimumHeight_ = 352;
    bool firstShow_ = false;
    std::atomic<bool> syncEnabled_{false};
    std::atomic<bool> closing_{false};
    bool restartRequested_ = false;
    bool noUpload_ = false;
    bool noSync_ = false;
    // The changes waiting for upload that kept the download of the server copy back at start,
    // told to the user once the window is up.
    std::optional<journal::WaitingUpload> waitingAtStart_;
    // The download was refused because another program of the installation has the local
    // database open; told to the user once the window is up.
    bool localCopyKeptInUse_ = false;
    // What the start took back of a batch a crash cut, told once the window is up.
    journal::TakenBack takenBackAtStart_;
    std::atomic<int> journalCounter_{0};
    std::shared_ptr<formstart::FormTemplateTable> printForms_;  // the form printer's templates
    WabSync* wabSync_ = nullptr;
    HDropTarget* dropTarget_ = nullptr;
    WLanguageID language_ = WLanguageID::SystemDefault();
    int addressId_ = 0;
    int personId_ = 0;
    int groupId_ = 0;
    int ownerUserId_ = 0;
    win::Hive registryRoot_ = win::Hive::LocalMachine;
    std::string productKey_ = "Software\\RUR\\rur.rorov";
    std::string settingsKey_ = productKey_;
    // The ids this installation has handed out, shared by the GUI thread and the mail download.
    apprights::IdMarks idMarks_{registryRoot_, productKey_};
    int fontSize_ = 8;
    // The point size the pages were given (by the setting at start or by the font command);
    // nullopt while they keep their design fonts. At start the pages take the window's face,
    // the command keeps each page's own face.
    std::optional<int> pageFontSize_;
    bool pageFontKeepsFace_ = false;
    std::string pageFontText(const WFont& own) const;
    bool zipcityAvailable_ = false;
    int syncClientId_ = 0;
    std::string programDirectory_;
    std::string journalDirectory_;
    std::string filesDirectory_;
    bool odbcConfigurationDisabled_ = false;
    int databaseVersion_ = 0;
    int birthdayListResult_ = 0;
    apprights::LoginInfo loginInfo_;
    apptext::DBMessage messages_;
    bool registryWritable_ = true;
    std::string helpFile_;

private:
    // Every made page saves the edit still pending in one of its boxes, before the record changes.
    void savePendingEdits();
    bool savingPendingEdits_ = false;
    // The one point every change of the current record passes: the pending edits are saved,
    // and when the address or the person chosen changes, the leave rule runs over every page
    // (MayLeaveRecord), however the change was started. False when the user stays.
    bool mayMakeCurrent(int addressId, int personId);
    // The leave rule over the texts kept by the pages from `firstPage` on (MayLeaveRecord: all).
    bool mayLeave(int firstPage, WForm* asker = nullptr);
    // The question after a kept edit was refused again: try again, discard, stay.
    // `kept`: how many texts the answer decides on; `asker`: the window it stands over (null: this).
    LeaveAnswer askAboutRefusedEdit(std::size_t kept, WForm* asker);
    bool leavingRecord_ = false;
    // Set while a leave rule runs, its question included.
    bool leavingEdits_ = false;
    // An entry no page could take was told while the leave rule saved: the user stays.
    bool stayForEntry_ = false;
    // An entry no page could take was told by the leave of its box, in the event still handled
    // (until UE_ENTRYTOLD): the way out of the record or page that the same event goes on to (a
    // click on another row, person or tab, a menu command) stops without a word.
    bool entryTold_ = false;
    // The page last selected, and the switch back to it when the switch away told an entry.
    int shownPage_ = -1;
    bool returningToEntry_ = false;
    // After the user chose to stay: the focus goes into the box of a text kept on the page shown.
    void focusKeptText();
    // While a leave tries the kept edits again, a journal failure is held for its question.
    bool holdJournalFailure_ = false;
    std::string heldJournalFailure_;
    // A journal failure of the save of a box the user left, told once the event that left the
    // box is handled (user event UE_JOURNALFAILED), unless a leave rule tells it first. It is
    // told where that event was handled (deferredLevel_): a window or an event pass that a
    // command opens meanwhile (a progress window being made) is over before it is told.
    bool deferJournalFailure_ = false;
    std::string deferredJournalFailure_;
    EventLevel deferredLevel_;
    std::uint64_t deferrals_ = 0;  // counts the refusals deferred, each with its own event
    // Changes refused for their journal or by the local database and told (at once, deferred or
    // held), counted.
    std::uint64_t journalRefusalsTold_ = 0;
    // The last id asked for was refused for the journal of its mark, and that was told.
    bool noNewIdTold_ = false;
    // Runs over many rows that hold the journal's refusals, and the first refusal of theirs,
    // not told yet: the journal folder and the errno of the failed file step.
    int journalRefusalHolds_ = 0;
    std::optional<JournalRefusalCause> heldRefusal_;
    // The text of a refused change, as the box of a single change tells it.
    std::string journalRefusalText(const JournalRefusalCause& refusal) const;
    void tellDeferredJournalFailure();

    // The steps of the constructor, in their order.
    void refuseWhileRunning(const char* eventName, const char* text);
    void claimSingleInstance();
    void startDebugLog();
    void readOdbcConfiguration();
    void checkRequiredFiles();
    void createWorkingDirectories();
    // Takes away what whole-file writers killed while they wrote left in the program folder and
    // its folders: the held temporary files that no writer holds any more.
    void removeLeftWrites();
    void checkOptionalFiles();
    void followInstallationFolder();
    void writeOdbcEntries();
    void registerShippedPrograms();
    void readSwitches();
    void checkAddressDataSource();

    // The steps of the create step that stand apart.
    void probeRegistryAccess();
    void readLanguage();
    void loadTexts();
    void chooseSettingsKey();
    void giveShippedDefaultCountry();
    void readSyncClientId();
    void readDatabaseVersion();
    void installAccelerators();

    // Steps of the menu commands.
    void RunMenuCommand(MenuCommand command);
    // False when the user stayed on the record with an edit that could not be stored.
    bool logOff();
    // No record is current and no page shows one, a list of them or their company. False when
    // the user stays on the record (a text kept that cannot be stored): every page goes on
    // showing it.
    bool showNoRecord();
    void runStatusCommand(const std::string& columnName);
    void runAddressHandOver();
    // The server-database settings dialog of the synchronisation menu.
    void runSyncState();
    void runAddressPageCommand(AddressForm& page, AddressPageCommand command);
    void runPersonPageCommand(PersonForm& page, PersonPageCommand command);
    // Dials a number with the configured dialler program (tools/settings).
    void MakePhoneCall(const std::string& number);
    // The telephony settings command; afterwards both record pages show or hide their dial buttons.
    void TAPISettings();
    // Whether the record pages may offer the rename of field number N in the current language.
    bool IsFieldRenameable(int field) const;
    // The follow-up window, the birthday list (remembering its period) and the reminder days.
    void OpenNextAction(int addressId, int actionId, bool newAction, const std::string& actionText = {});
    void OpenBirthdayList(int startPeriod);
    void OpenBirthdayReminder();
    void chooseGridColumns(const std::string& statement, const std::string& gridName, int language);
    void OpenRenameDbField(int field);
    void logOn();
    void toggleShowNextAction();
    void runGridDialog(MenuCommand command);
    void saveLanguage(int primaryLanguage, const char* function);
    void saveSettingsChoice(bool global);
    void openManual();
    // Whether the file is there to be shown.
    static bool documentExists(const std::string& path);
    // Shows the file through `opener` (empty: the desktop's document opener); false, after
    // telling the user which file is missing or which file nothing could show, when it was not
    // opened.
    bool showDocument(const std::string& path, const char* function,
                      const std::function<bool(const std::string& path)>& opener = {});
    void setCheckedInBothMenus(MenuCommand command, bool checked);

    // Database copies, the journal upload and the release of resources at exit.
    bool CopyServerDB();
    bool SyncStartUpload(bool atStartUp);
    void FreeResourcesOnExit();
    void CreateServerDb();
    // Synchronisation off for good: the journal too, and the server data source deleted.
    void switchSyncOff();
    // Synchronisation off for this run: changes are executed and logged, no longer journalled.
    void pauseSync();
    journal::SqlJournal& sqlJournal();
    journal::WritePath& writePath();
    // After a failed write: when its journal file could not be written, tells the user that
    // the change was not saved, with the journal folder and the reason. Returns `ok`.
    bool tellUnjournalledChange(bool ok);
    // At start, once the texts are loaded: when the download of the server copy waited for
    // changes of this PC not yet uploaded, tells how many and since when.
    void tellWaitingUpload();
    // The start keeps the local copy: another program of the installation has it open (why).
    void keepLocalCopyInUse(const std::string& why);
    void tellLocalCopyKeptInUse();
    void tellTakenBack();
    // The idle restart: closes the popups, then the main window; false while popups stay.
    void idleRestart(WUserEventData* data);
    void enforceMinimumSize();
    // Calls GotSelected of the page on the tab; logs under `caller` for an unknown index.
    void pageGotSelected(int index, const char* caller);
    // A record key or arrow: leaves the record (record_leave.h), moves the search page's cursor
    // to the first, previous, next or last address and shows it on the selected page.
    void moveRecord(search::ResultMove move, const char* caller);
    // The background threads of the first show and the reports they post back.
    void startBackgroundThreads();
    void stopBackgroundThreads();
    void birthdaysReported(bool due);
    void nextActionsReported(std::intptr_t report);
    // The birthday list's period when it was last closed in this run.
    int birthdayPeriod_ = 0;
    std::optional<bool> birthdaysDue_;
    void postCodesReported(bool available);

    // Printing: the template menu's click, the daily print's menu command, the services the
    // print core works with, the print of one page's current record and the progress window.
    bool PrintItem_Click(WObject* source, WEventData* data);
    void menu_eng_ReportDaily_Click();
    printcore::PrintServices printServices();
    bool printCurrentRecord(const char* valueName, const char* noTemplateTag, const char* function,
                            const std::string& column, std::uint32_t id, bool needsStatement);
    std::unique_ptr<ProgressWindow> startPrintProgress();
    // The follow-up list's (birthdays false) or the birthday list's print.
    void printList(const std::string& appendix, bool hasRows, bool birthdays);
    std::shared_ptr<ContactPrinting> printing_;  // made at the first print
    // The form printer: the popup's click, the print of a page's records with a form (the page
    // by number, the caller's name for the log) and a record page's settings command.
    bool PrintForm_MenuItem_Click(WObject* source, WEventData* data);
    bool printFormOfPage(int page, const std::string& formName, const char* function);
    void runPrintFormSettings(int page);

    // The mail archive: the store's link to this window (create step), the import control
    // (first show) and the ".eml" import command.
    void setUpMailArchive();
    void startMailArchive();
    // The import commands: ".eml" files, or Outlook messages with outlookMessages.
    void runImportMailFiles(bool outlookMessages);
    void reportArchived();
    // The attachment folder dialog.
    void runAttachmentFolderDialog();
    // The download status window (modal).
    void runEmailArchiveStatus();
    // The archive settings command: the settings, then on request a download and the status
    // window.
    void runEmailArchiveSettingsCommand();
    // The archive settings on the owner; true when the user asked for a download at once.
    bool runEmailArchiveSettings(WForm* owner);
    // The address-book mirror control (contact_wabsync.cpp): made at the first show, told of
    // log-ons, asked first at the close query, stopped at close, deleted with the resources.
    void startWabSync();
    void wabSyncLoginChanged();
    bool wabSyncKeepsWindowOpen();
    void stopWabSync();
    void releaseWabSync();
    void runWabSyncForm();
    // Revokes and deletes the drop target the create step made.
    void releaseDropTarget();
    std::shared_ptr<emailarchive::EmailDownload> mailArchive_;
    bool archiveReportPosted_ = false;  // the summary of dropped files is on its way

    std::unique_ptr<journal::SqlJournal> sqlJournal_;
    std::unique_ptr<journal::WritePath> writePath_;
    int idleRestartAttempts_ = 0;

    // Ends a refused start at once, without the run-time clean-up.
    [[noreturn]] void refuseStart();
    // Ends a start that failed its checks through the run-time exit, once the log is written.
    [[noreturn]] void endStart();

    win::NamedEvent singleInstance_;
    debuglog::DebugLog debugLog_;
    std::atomic<int> modalCounter_{0};
    IdleWatchdog idleWatchdog_;
    PopupList popups_;
    std::thread::id mainThreadId_;
    // Declared last: stopped and destroyed before anything its threads report to.
    MainWindowThreads backgroundThreads_;
};

// The one main window; null before its constructor ran and after it was deleted.
Contact* GetMainForm();
