// The menu commands of the main window: the enabling rule at every opening of a menu bar, the
// File popup's test of the handheld conduit, the dispatch of every command number (both menu
// bars share them), log-off and log-on, the lookup-list operations with the notification of
// all pages, synchronisation, exit, help, manual and About.
#include "app/contact.h"

#include "app/about_box.h"
#include "app/admin/change_password_dialog.h"
#include "app/admin/database_commands.h"
#include "app/admin/database_selection.h"
#include "app/admin/kontakt_user_form.h"
#include "base/ui/hmessagebox.h"
#include "app/contact_command_rules.h"
#include "base/core/contact_page.h"
#include "base/debuglog/debug_log_line.h"
#include "app/html_help.h"
#include "app/login.h"
#include "app/search_progress_window.h"
#include "base/rights/user_rights.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/win/format_message.h"
#include "platform/win/named_event.h"
#include "records/address/address_form.h"
#include "records/address/admin/address_status_dialog.h"
#include "records/address/admin/grant_address_dialog.h"
#include "records/person/lists/lookup_list_editors.h"
#include "search/search_form.h"
#include "syncctl/palmsync/install_palm_sync.h"
#include "tools/csvimport/import_csv.h"
#include "tools/settings/report_config_file.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace {

constexpr const char* kPalmSyncEvent = "rur.palmsync";
constexpr const char* kClickFunction = "Contact::MenuItem_Click";

SearchForm* searchPage(Contact& contact)
{
    return dynamic_cast<SearchForm*>(contact.GetContactPage(PAGE_SEARCH));
}

}  // namespace

bool Contact::Contact_MenuInit(WObject*, WEventData*)
{
    const contactmenu::MenuAccess access{IsLoggedIn(), CheckUserRight(apprights::RIGHT_ADMIN), odbcConfigurationDisabled_};
    for (const ContactMenuLine& line : ContactMenuLines()) {
        if (line.command == MenuCommand::None)
            continue;
        const std::optional<bool> enabled = contactmenu::IsCommandEnabled(line.command, access);
        if (!enabled)
            continue;
        for (WMenu* menu : {GetGermanMenu(), GetEnglishMenu()}) {
            if (WMenuItem* item = menu ? menu->FindItem(MenuId(line.command)) : nullptr)
                item->Enable(*enabled);
        }
    }
    return false;
}

bool Contact::menu_File_Init(WObject* source, WEventData*)
{
    auto* menu = dynamic_cast<WMenu*>(source);
    WMenuItem* item = menu ? menu->FindItem(MenuId(MenuCommand::Synchronize)) : nullptr;
    if (!item)
        return false;
    // While the handheld conduit exports it holds this event set; the test only reads it.
    bool conduitBusy = false;
    win::NamedEvent palmSync;
    if (palmSync.create(kPalmSyncEvent, win::NamedEvent::Reset::Manual, false)) {
        conduitBusy = palmSync.isSet();
        palmSync.close();
    }
    item->Enable(syncEnabled_.load() && !noSync_ && !conduitBusy);
    return false;
}

bool Contact::MenuItem_Click(WObject* source, WEventData*)
{
    const auto* item = dynamic_cast<WMenuItem*>(source);
    if (!item)
        return false;
    const auto command = static_cast<MenuCommand>(item->GetId());
    // The handler judges the login and the right itself: a menu state can be stale.
    const contactmenu::MenuAccess access{IsLoggedIn(), CheckUserRight(apprights::RIGHT_ADMIN), odbcConfigurationDisabled_};
    if (contactmenu::IsCommandEnabled(command, access) == false) {
        WriteDebugLog(win::formatMessage(access.loggedIn ? "%1 - command %2!d! refused, administrator right missing"
                                                         : "%1 - command %2!d! refused, nobody is logged in",
                                         {kClickFunction, MenuId(command)}),
                      debuglog::kImportant);
        return true;
    }
    RunMenuCommand(command);
    return true;
}

void Contact::RunMenuCommand(MenuCommand command)
{
    // Chosen by the menu, its key or a page's button alike: a text kept for the record, also
    // one the choice's leave of its box could not store, is asked about before the walk starts,
    // never from inside its progress window.
    if (contactmenu::WalksOverRecords(command) && !MayLeaveRecord())
        return;
    if (const contactmenu::LookupList* list = contactmenu::FindLookupListByCommand(command)) {
        EditLookupList(list->queryId);
        return;
    }
    if (contactmenu::FindGridCommand(command)) {
        runGridDialog(command);
        return;
    }
    switch (command) {
    case MenuCommand::ImportEmlFiles:
        runImportMailFiles(false);
        return;
    case MenuCommand::ImportMsgFiles:
        runImportMailFiles(true);
        return;
    case MenuCommand::EmailAttachmentStorage:
        runAttachmentFolderDialog();
        return;
    case MenuCommand::ReadEmails:
        runEmailArchiveStatus();
        return;
    case MenuCommand::EmailArchiveSettings:
        runEmailArchiveSettingsCommand();
        return;
    case MenuCommand::LogOff:
        logOff();
        return;
    case MenuCommand::LogOn:
        logOn();
        return;
    case MenuCommand::Synchronize:
        // As for Exit: an edit that cannot be stored is asked about before the restart is set.
        if (syncEnabled_.load() && !noSync_ && MayLeaveRecord())
            RestartForSynchronization();
        return;
    case MenuCommand::Exit:
        // An edit that cannot be stored is asked about at once, while the command is chosen: the
        // close that follows is a way out with nothing left to ask.
        if (MayLeaveRecord())
            PostClose();
        return;
    case MenuCommand::UsePersonalSettings:
        menu_eng_ViewGeneralPersonal_Click();
        return;
    case MenuCommand::UseGlobalSettings:
        menu_eng_ViewGeneralGlobal_Click();
        return;
    case MenuCommand::LargeFont:
    case MenuCommand::NormalFont: {
        eng_ViewGeneralFontLarge_Click(command == MenuCommand::LargeFont ? 10 : 8, true);
        if (WMenu* menu = GetMenu()) {
            if (WMenuItem* large = menu->FindItem(MenuId(MenuCommand::LargeFont)))
                large->SetChecked(fontSize_ == 10);
            if (WMenuItem* normal = menu->FindItem(MenuId(MenuCommand::NormalFont)))
                normal->SetChecked(fontSize_ == 8);
        }
        return;
    }
    case MenuCommand::ShowFollowUpAtStart:
        toggleShowNextAction();
        return;
    case MenuCommand::English:
        menu_eng_ViewLangEng_Click();
        return;
    case MenuCommand::German:
        menu_eng_ViewLangGer_Click();
        return;
    case MenuCommand::Help:
        Contact_Help(this, nullptr);
        return;
    case MenuCommand::Manual:
        openManual();
        return;
    case MenuCommand::About: {
        AboutBox about;
        about.Create(this);
        return;
    }
    case MenuCommand::StatusNewAddress:
        runStatusCommand("statusnew");
        return;
    case MenuCommand::StatusGeneralMailing:
        runStatusCommand("statusmailing");
        return;
    case MenuCommand::StatusCurrentlyProcessing:
        runStatusCommand("statusactive");
        return;
    case MenuCommand::StatusMailingOnce:
        runStatusCommand("statusmailingonce");
        return;
    case MenuCommand::ExportOutlookText:
        if (SearchForm* search = searchPage(*this))
            search->ExportOutlook(*this);
        return;
    case MenuCommand::ExportSerialLetterText:
        if (SearchForm* search = searchPage(*this))
            search->ExportText(*this);
        return;
    case MenuCommand::Import: {
        ImportDialogHooks hooks;
        hooks.startProgress = [this] { return StartImportProgress(*this); };
        hooks.isRestartRequested = [this] { return IsRestartRequested(); };
        hooks.isClosing = [this] { return IsClosing(); };
        RunImportCSV(this, *this, std::move(hooks));
        return;
    }
    case MenuCommand::HandOverAddresses:
        runAddressHandOver();
        return;
    case MenuCommand::ChangePassword:
        RunChangePassword(this, *this, loginInfo_.UserName);
        return;
    case MenuCommand::Users:
        RunKontaktUser(this, *this, [this](WForm* owner) { RunLookupListEditor(owner, *this, "groups"); });
        return;
    case MenuCommand::Groups:
        // The pages show no group list, so none is told.
        RunLookupListEditor(this, *this, "groups");
        return;
    case MenuCommand::SelectDatabase:
        RunDatabaseSelection(this, *this);
        return;
    case MenuCommand::CheckDatabase:
        RunDatabaseCheck(this, *this);
        return;
    case MenuCommand::SyncRorov:
        runSyncState();
        return;
    case MenuCommand::SyncPalm:
        RunInstallPalmSync(*this, this);
        return;
    case MenuCommand::FollowUpList:
        OpenNextAction(0, 0, false);
        return;
    case MenuCommand::BirthdayList:
        OpenBirthdayList(birthdayPeriod_);
        return;
    case MenuCommand::BirthdayReminder:
        OpenBirthdayReminder();
        return;
    case MenuCommand::FileAttachSettings:
        RunReportConfigFile(this, *this);
        return;
    case MenuCommand::RenameFieldNames:
        OpenRenameDbField(0);
        return;
    case MenuCommand::Telephony:
        TAPISettings();
        return;
    case MenuCommand::DailyReports:
        menu_eng_ReportDaily_Click();
        return;
    case MenuCommand::SyncAddressBook:
        runWabSyncForm();
        return;
    case MenuCommand::RestoreFieldNames:
        RunNameRestore(this, *this, [this] { resetGridSettings_ = true; });
        return;
    default:
        // The exports, imports, printing, mail archive, hand-over
        // and status dialogs, user administration and the database tools come with their
        // subsystems.
        WriteDebugLog(win::formatMessage("%1 - command %2!d! is not available in this program", {kClickFunction, MenuId(command)}),
                      debuglog::kWarning);
        return;
    }
}

// A status command: the flag's dialog over the whole search result; afterwards the address page
// shows the changed flags when it is the selected one.
void Contact::runStatusCommand(const std::string& columnName)
{
    std::vector<std::int32_t> ids;
    if (auto* search = dynamic_cast<SearchForm*>(GetContactPage(PAGE_SEARCH)))
        ids = search->GetAddressIDList();
    ids.push_back(0);
    RunAddressStatus(this, *this, columnName, ids.data());
    if (WTabControl* tabs = GetTabControl(); tabs && tabs->GetSelected() == PAGE_ADDRESS) {
        if (ContactPage* address = GetContactPage(PAGE_ADDRESS))
            address->GotSelected();
    }
}

// Hands the current address, or an administrator the whole search result, to another user.
void Contact::runAddressHandOver()
{
    constexpr const char* kFunction = "Contact::menu_eng_ContactGift_Click";
    if (GetAddressId() == 0) {
        HMessageBox::Message(this, GetText(), GetUiText("contact_gift_noaddr"));
        WriteDebugLog(std::string(kFunction) + " - aborted, no address selected", debuglog::kTrace);
        return;
    }
    if (!CheckUserRight(apprights::RIGHT_DELETE)) {
        HMessageBox::Message(this, GetText(), GetUiText("contact_gift_delete"));
        WriteDebugLog(std::string(kFunction) + " - aborted, insufficient privileges", debuglog::kTrace);
        return;
    }
    auto* search = dynamic_cast<SearchForm*>(GetContactPage(PAGE_SEARCH));
    WTabControl* tabs = GetTabControl();
    const bool searchIsCurrent = tabs && tabs->GetSelected() == PAGE_SEARCH;
    const bool offerAllFound = search && searchIsCurrent && CheckUserRight(apprights::RIGHT_ADMIN);
    // The choice names the addresses found, not the rows (one per person) of the result.
    const std::int64_t foundAddresses = offerAllFound ? search->GetFoundAddressCount() : 0;
    const GrantOutcome outcome = RunGrantAddress(
        this, *this, offerAllFound, static_cast<std::int32_t>(std::min<std::int64_t>(foundAddresses, std::numeric_limits<std::int32_t>::max())),
        [this, search](std::int32_t addressId, std::int32_t userId, const std::string& userName) {
            if (!search)
                return false;
            WriteDebugLog(addressId == 0
                              ? win::formatMessage(std::string(kFunction) + " - granting search result to user %1!d! (%2!s!)",
                                                   {userId, userName})
                              : win::formatMessage(std::string(kFunction) + " - granting address %3!d! to user %1!d! (%2!s!)",
                                                   {userId, userName, addressId}),
                          debuglog::kTrace);
            return search->GrantAddress(addressId, userId);
        });
    if (outcome == GrantOutcome::ScopeCancelled)
        WriteDebugLog(std::string(kFunction) + " - aborted by user (1)", debuglog::kTrace);
    else if (outcome == GrantOutcome::OwnerCancelled)
        WriteDebugLog(std::string(kFunction) + " - aborted by user (2)", debuglog::kTrace);
    if (tabs && tabs->GetSelected() == PAGE_ADDRESS) {
        if (auto* address = dynamic_cast<AddressForm*>(GetContactPage(PAGE_ADDRESS)))
            address->Reload();
    }
}

bool Contact::logOff()
{
    // An edit still pending is the leaving user's, saved under their rights; one that cannot be
    // stored is asked about while the user is still there.
    if (!MayLeaveRecord())
        return false;
    savePendingEdits();
    // Nothing of the last user's record stays current or shown for the next one.
    if (!showNoRecord())
        return false;
    loginInfo_.Clear();
    wabSyncLoginChanged();
    WriteDebugLog("Contact::menu_eng_Logoff_Click - user logged off", debuglog::kTrace);
    PostSelectForm(PAGE_SEARCH);
    return true;
}

bool Contact::showNoRecord()
{
    if (!SetAddressId(0, 0, 0, 0)) {
        WriteDebugLog("Contact::showNoRecord - the user stays on the record shown", debuglog::kImportant);
        return false;
    }
    // Nor anything the last user could read: the next one may not have the right to.
    for (int index : {PAGE_SEARCH, PAGE_ADDRESS, PAGE_PERSON, PAGE_REPORT, PAGE_EMAIL})
        if (ContactPage* page = CreatedContactPage(index))
            page->ShowNoRecord();
    return true;
}

void Contact::logOn()
{
    // Another login is a way out of the record shown: asked while its user is still there.
    if (IsLoggedIn() && !MayLeaveRecord())
        return;
    int result = 0;
    {
        Login login(*this, loginInfo_, &transaction_1, databaseVersion_, win::RegistryKey(registryRoot_, productKey_),
                    [this](std::string_view text, int level) { WriteDebugLog(text, level); });
        result = login.Create(this);
    }
    wabSyncLoginChanged();
    if (result != 1)
        return;
    // The settings key and font size of the run stay as the start-up login chose them. No page
    // shows a record of the earlier login, as after a log-off; the way out of it was asked
    // before the login window opened.
    showNoRecord();
    PostSelectForm(PAGE_SEARCH);
    if (SearchForm* search = searchPage(*this))
        search->UpdateGrid();
}

bool Contact::EditLookupList(int queryId)
{
    const contactmenu::LookupList* list = contactmenu::FindLookupListByQueryId(queryId);
    if (!list) {
        WriteDebugLog(win::formatMessage("Contact::EditLookupList - unknown list %1!d!", {queryId}), debuglog::kError);
        return false;
    }
    if (!IsLoggedIn()) {
        WriteDebugLog(std::string(list->operation) + " - refused, nobody is logged in", debuglog::kImportant);
        return false;
    }
    if (!RunLookupListEditor(this, *this, list->listKey))
        return false;
    NotifyLookupListChanged(list->queryId);
    return true;
}

void Contact::NotifyLookupListChanged(int queryId)
{
    WTabControl* tabs = GetTabControl();
    const int tabCount = tabs ? tabs->GetTabCount() : 0;
    for (const int index : {PAGE_ADDRESS, PAGE_SEARCH, PAGE_PERSON, PAGE_REPORT, PAGE_EMAIL}) {
        if (index == PAGE_EMAIL && tabCount <= 4)
            continue;
        if (ContactPage* page = CreatedContactPage(index))
            page->ResubmitQuery(queryId);
    }
}

bool Contact::Contact_Help(WObject*, WEventData*)
{
    // Without a help file of its own yet, the program looks for this language's; a file that is
    // not there is named by showDocument before any viewer is asked for it.
    const std::string helpFile =
        helpFile_.empty() ? programDirectory_ + GetUiText("contact_helpfilename") : helpFile_;
    if (!documentExists(helpFile)) {
        showDocument(helpFile, "Contact::Contact_Help");
        return true;
    }
    if (ShowHtmlHelpGuarded(this, helpFile, 0, 0) == 0) {
        WriteDebugLog("Contact::Contact_Help - Exception starting HtmlHelp", debuglog::kError);
        showDocument(helpFile, "Contact::Contact_Help");
    }
    return true;
}

void Contact::openManual()
{
    showDocument(programDirectory_ + GetUiText("contact_manualfilename"), "Contact::menu_eng_Manual_Click");
}

bool Contact::documentExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Hands the file to the desktop's program for it; when the file is not there, or no program
// can show it, the user is told so, with the file's name, instead of the command passing
// without a trace.
bool Contact::showDocument(const std::string& path, const char* function,
                           const std::function<bool(const std::string& path)>& opener)
{
    if (!documentExists(path)) {
        WriteDebugLog(std::string(function) + " - the file is missing: " + path, debuglog::kWarning);
        HMessageBox::Message(this, GetUiText("contact_caption"),
                             win::formatMessage(GetUiText("contact_nodocument"), {path}));
        return false;
    }
    if (opener ? opener(path) : OpenDocument(path))
        return true;
    WriteDebugLog(std::string(function) + " - no program to show " + path, debuglog::kWarning);
    HMessageBox::Message(this, GetUiText("contact_caption"),
                         win::formatMessage(GetUiText("contact_noviewer"), {path}));
    return false;
}

void Contact::setCheckedInBothMenus(MenuCommand command, bool checked)
{
    for (WMenu* menu : {GetGermanMenu(), GetEnglishMenu()}) {
        if (WMenuItem* item = menu ? menu->FindItem(MenuId(command)) : nullptr)
            item->SetChecked(checked);
    }
}
