// The handheld installation wizard: page flow, the conduit manager binding, the checks of
// pages 1 and 2, page 3's rights and count, and Finish.
#include "syncctl/palmsync/install_palm_sync.h"

#include "base/core/contact_services.h"
#include "base/text/file_problem_text.h"
#include "base/ui/hfiledialog.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "base/ui/wizard_page.h"
#include "conduit/rights/palm_sync_user.h"
#include "conduit/rights/user_password.h"
#include "platform/data/wquery.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wcursor.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "syncctl/palmsync/core/export_count.h"
#include "syncctl/palmsync/core/palm_install.h"

namespace {
// Runs a four-page wizard that installs or removes the handheld conduit. Page 1 sets install_ and
// requires a loaded conduit manager, page 2 checks the password and sets userId_, page 3 shows
// that user's rights and row count, and page 4 serves the removal. PageDeactivated can veto a page
// change; PageActivated prepares the new page or posts a jump past one the chosen procedure does
// not use. The button handlers note the direction in forward_, on which the vetoes depend. Finish
// fills an InstallPlace and calls the core procedures.
constexpr const char* kHotSyncKey = "Software\\U.S. Robotics\\Pilot Desktop\\Core";
}  // namespace

__InstallPalmSync_Base::__InstallPalmSync_Base()
{
    SetName("InstallPalmSync");
    WFormResource resource;
    resource.caption = "rur.rorov - Install/Configure/Deinstall Palm Synchronization";
    resource.font = "8.MS Sans Serif";
    SetFormResource(resource);
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        // The design buttons are never shown: the sheet's own buttons pass their presses on.
        CreateControls(this, {
            {.slot = W_MEMBER(cb_Back), .id = 102, .rect = {0, 0, 1, 1}, .style = WStyle::Hidden},
            {.slot = W_MEMBER(cb_Next), .id = 103, .rect = {0, 0, 1, 1}, .style = WStyle::Hidden},
            {.slot = W_MEMBER(cb_Finish), .id = 104, .rect = {0, 0, 1, 1}, .style = WStyle::Hidden},
            {.slot = W_MEMBER(cb_Help), .id = 105, .rect = {0, 0, 1, 1}, .style = WStyle::Hidden},
            {.slot = W_MEMBER(cb_Cancel), .id = 106, .rect = {0, 0, 1, 1}, .style = WStyle::Hidden},
        });
        // Each sheet button passes its press to the hidden button tied to it here. Without this
        // the Click handlers that Wizard_Create attaches would not run.
        SetDesignButton(WWizardButton::Back, cb_Back);
        SetDesignButton(WWizardButton::Next, cb_Next);
        SetDesignButton(WWizardButton::Finish, cb_Finish);
        SetDesignButton(WWizardButton::Help, cb_Help);
        SetDesignButton(WWizardButton::Cancel, cb_Cancel);
        return false;
    });
}

InstallPalmSync::InstallPalmSync(ContactServices& services) : services_(services)
{
    InsertEventHandler(WEvent::Create, 1, this, &InstallPalmSync::Wizard_Create);
    AddEventHandler(WEvent::Destroy, this, &InstallPalmSync::Wizard_Destroy);
    AddEventHandler(WEvent::User, this, &InstallPalmSync::Wizard_User);
    AddEventHandler(WEvent::PageActivate, this, &InstallPalmSync::Sheet_PageActivate);
    AddEventHandler(WEvent::PageChange, this, &InstallPalmSync::Sheet_PageChange);
}

InstallPalmSync::~InstallPalmSync() = default;

int InstallPalmSync::Create(WForm* owner)
{
    // The order of these calls has to agree with kPageChoice, kPageUser, kPageRights and
    // kPageRemove, which the page switches use.
    AddPage(&page1, GetUiText("syncpalm_caption"));
    AddPage(&page2, GetUiText("syncpalm_caption_install"));
    AddPage(&page3, GetUiText("syncpalm_caption_install"));
    AddPage(&page4, GetUiText("syncpalm_caption_remove"));
    SetButtonTexts(WizardButtonTexts());
    SetHelpButton(false);
    return WWizard::Create(owner) == 1 ? 1 : 0;
}

bool InstallPalmSync::Wizard_Create(WObject*, WEventData*)
{
    // Undone in Wizard_Destroy. The wizard is a local of RunInstallPalmSync, so it must not stay
    // registered after that function returns.
    services_.RegisterPopup(this);
    cb_Back->AddEventHandler(WEvent::Click, this, &InstallPalmSync::cb_Back_Click);
    cb_Next->AddEventHandler(WEvent::Click, this, &InstallPalmSync::cb_Next_Click);
    cb_Finish->AddEventHandler(WEvent::Click, this, &InstallPalmSync::cb_Finish_Click);
    return false;
}

bool InstallPalmSync::Wizard_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

bool InstallPalmSync::Wizard_User(WObject*, WEventData* data)
{
    // Handles the page jumps that PageActivated posts with kWizardSelectPageEvent.
    return SelectWizardPage(*this, data);
}

bool InstallPalmSync::Sheet_PageActivate(WObject*, WEventData* data)
{
    currentPage_ = static_cast<WPageChangeEventData*>(data)->to;
    PageActivated(currentPage_);
    return false;
}

bool InstallPalmSync::Sheet_PageChange(WObject*, WEventData* data)
{
    auto* change = static_cast<WPageChangeEventData*>(data);
    // PageDeactivated says whether the page may be left, so its answer is inverted; a refused
    // change keeps the user on the page.
    change->cancel = !PageDeactivated(change->from);
    return false;
}

bool InstallPalmSync::cb_Back_Click(WObject*, WEventData*)
{
    // PageDeactivated reads this flag, so the click has to be handled before the page change.
    // Going back then skips the checks of the page being left.
    forward_ = false;
    return false;
}

bool InstallPalmSync::cb_Next_Click(WObject*, WEventData*)
{
    forward_ = true;
    return false;
}

bool InstallPalmSync::cb_Finish_Click(WObject*, WEventData*)
{
    forward_ = true;
    // install_ was set by leaveChoice when page 1 was left.
    if (install_)
        InstallConduit();
    else
        UninstallConduit();
    return false;
}

// Prepares the page just shown. In a removal, Next on page 1 arrives at page 2, which sends the
// user on to page 4; Back on page 4 arrives at page 3, which sends the user to page 1. These jumps
// are posted, so they run after the current event has been handled and not inside it.
void InstallPalmSync::PageActivated(int page)
{
    switch (page) {
    case kPageChoice:
        // Without a HotSyncPath value managerPath_ keeps what it had; if that is empty, Load
        // answers NotLoaded.
        if (const std::optional<std::string> path = win::RegistryKey(win::Hive::CurrentUser, kHotSyncKey).text("HotSyncPath")) {
            log("InstallPalmSync::InstallPalmSync_Create - HotSyncPath = " + *path, 4);
            managerPath_ = palmsync::ConduitManagerPath(*path);
        }
        // A library that does not open is only logged here, because leaveChoice offers to look for
        // it when the user moves on.
        LoadConduitManager(false);
        return;
    case kPageUser:
        if (!install_) {  // on the way to the removal page
            PostUserEvent(this, kWizardSelectPageEvent, kPageRemove);
            return;
        }
        // Filled only while empty, since a return to this page would otherwise add every user a
        // second time. After a failed query the next visit tries again.
        if (page2.cb_syncpalm_p2_user->GetCount() == 0)
            loadUsers();
        // 0 means that no user is known yet. The stored id then serves as the preselection, while
        // a user accepted earlier in this run is kept.
        if (userId_ == 0)
            userId_ = static_cast<std::int32_t>(conduit::ReadPalmSyncUserId(
                win::RegistryKey(services_.GetRegistryRoot(), services_.GetProductKey())));
        // With the user chosen, the password is what is typed next, as at the login: a key in
        // the list would choose another user by its first letter.
        // A password typed on an earlier visit is selected, so that what is typed replaces it.
        if (userId_ != 0 && page2.cb_syncpalm_p2_user->SelectValue(std::to_string(userId_)))
            page2.tb_syncpalm_p2_pwd->SelectForNextTry();
        return;
    case kPageRights:
        if (!install_) {  // back from the removal page
            PostUserEvent(this, kWizardSelectPageEvent, kPageChoice);
            return;
        }
        showRights();
        return;
    case kPageRemove:
        EnableButton(WWizardButton::Finish, true);
        return;
    default:
        return;
    }
}

// Tells whether a page may be left. The order of the operands matters: leaveChoice and leaveUser
// show boxes and must not run on the way back. In a removal page 2 is only passed through with
// forward_ still true, so without the install_ test the missing user or password would block the
// jump to page 4.
bool InstallPalmSync::PageDeactivated(int page)
{
    switch (page) {
    case kPageChoice:
        return !forward_ || leaveChoice();
    case kPageUser:
        return !forward_ || !install_ || leaveUser();
    case kPageRights:
    case kPageRemove:
        return true;
    default:
        log("InstallPalmSync::PageDeactivated - invalid tab ctrl index", 1);
        return true;
    }
}

bool InstallPalmSync::leaveChoice()
{
    if (!page1.rb_syncpalm_p1_install->GetChecked() && !page1.rb_syncpalm_p1_remove->GetChecked()) {
        message("syncpalm_caption", "syncpalm_p1_nofunc");
        return false;
    }
    install_ = page1.rb_syncpalm_p1_install->GetChecked();
    // Asked only while no manager is loaded; one already loaded when the page was shown is used
    // without a question.
    if (!manager_.IsLoaded() &&
        HMessageBox::Ask(this, MB_YESNO | MB_ICONQUESTION, GetUiText("syncpalm_caption"),
                         GetUiText("syncpalm_p1_lookfordll")) == IDYES) {
        HFileDialog dialog;
        dialog.SetOwner(this);
        dialog.SetFilters({{"Conduit MDR", palmsync::kConduitManagerFile}});
        dialog.SetFlags(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
        if (dialog.OpenFile()) {
            managerPath_ = dialog.GetFileName();
            LoadConduitManager(true);
        }
    }
    // One test covers each way of ending up without a manager: the question declined, the dialog
    // cancelled, or the picked library refused by Load.
    if (!manager_.IsLoaded()) {
        message("syncpalm_caption_install", "syncpalm_p1_nodll");
        return false;
    }
    return true;
}

// Loads from managerPath_ and logs the outcome. `interactive` only decides whether a library that
// cannot be opened also gets a box; one that lacks a function gets it either way.
bool InstallPalmSync::LoadConduitManager(bool interactive)
{
    std::string missing;
    switch (manager_.Load(managerPath_, missing)) {
    case palmsync::ConduitManager::LoadResult::Loaded:
        log("InstallPalmSync::LoadConduitManager - LoadLibaray succeded", 4);
        return true;
    case palmsync::ConduitManager::LoadResult::NotLoaded:
        if (interactive)
            message("syncpalm_caption", "syncpalm_errordll");
        log("InstallPalmSync::LoadConduitManager - LoadLibrary failed", 1);
        return false;
    case palmsync::ConduitManager::LoadResult::MissingFunction:
        message("syncpalm_caption", "syncpalm_errordll");
        log("InstallPalmSync::LoadConduitManager - GetProcAddress for " + missing + " failed", 1);
        return false;
    }
    // Not reached for the three LoadResult values, which all return above; it gives the function a
    // result on every path.
    return false;
}

void InstallPalmSync::loadUsers()
{
    WQuery users(services_.GetTransaction());
    users.SetName("SyncPalmP2::query_syncpalm_p2_user");
    if (!users.Open("SELECT  KONTAKTUSER.USERID, KONTAKTUSER.USERNAME\nFROM DBA.KONTAKTUSER KONTAKTUSER\n"
                    "ORDER BY KONTAKTUSER.USERNAME COLLATE LOCALE\n"))
        return;
    // Columns count from 1, so 2 is the name shown and 1 the id. The id is stored as the item's
    // value, by which PageActivated selects the user and from which leaveUser reads the choice.
    for (bool on = users.MoveFirst(); on; on = users.MoveNext())
        page2.cb_syncpalm_p2_user->AddItem(users.GetString(2), std::to_string(users.GetLong(1)));
}

bool InstallPalmSync::leaveUser()
{
    const int selected = page2.cb_syncpalm_p2_user->GetSelected();
    if (selected < 0) {
        message("syncpalm_caption_install", "syncpalm_p2_nouser");
        return false;
    }
    const int id = static_cast<int>(page2.cb_syncpalm_p2_user->GetItemData(selected));
    // Without a database connection the password cannot be checked, and that is treated like a
    // wrong one.
    if (services_.GetTransaction() == nullptr ||
        !conduit::CheckUserPassword(*services_.GetTransaction(), id, page2.tb_syncpalm_p2_pwd->GetText())) {
        message("syncpalm_caption_install", "syncpalm_p2_wrongpwd");
        // As at the login: the next try replaces the refused password instead of adding to it.
        page2.tb_syncpalm_p2_pwd->SelectForNextTry();
        return false;
    }
    // Taken from the list only after the password was accepted. Page 3 counts for this user, and
    // Finish passes the id on to be written as PalmSyncUserID.
    userId_ = id;
    return true;
}

void InstallPalmSync::showRights()
{
    WaitCursor wait;
    // Leaves before Finish is enabled, as the missing-user case below does.
    if (services_.GetTransaction() == nullptr)
        return;
    const palmsync::ExportScope scope = palmsync::ReadExportScope(*services_.GetTransaction(), userId_);
    if (!scope.rights.error.empty())
        log("InstallPalmSync::PageActivated - " + scope.rights.error, 1);
    // With an error text the read itself failed, which does not show that the user is missing, so
    // this box is kept for a read without an error.
    if (!scope.rights.userFound && scope.rights.error.empty()) {
        message("syncpalm_caption_install", "syncpalm_p3_nouser");
        return;
    }
    groupId_ = scope.rights.groupId;
    // -1 is a failed count and leaves the label as it is, while a count of 0 is shown.
    if (scope.count >= 0)
        page3.lbl_syncpalm_p3_number->SetText(
            win::formatMessage(GetUiText("syncpalm_p3_number"), {static_cast<long long>(scope.count)}));
    page3.ch_syncpalm_p3_own->SetChecked(scope.rights.own);
    page3.ch_syncpalm_p3_group->SetChecked(scope.rights.group);
    page3.ch_syncpalm_p3_all->SetChecked(scope.rights.all);
    EnableButton(WWizardButton::Finish, true);
}

namespace {
// Why the saved record was not put back, in the user's words.
std::string backupProblemText(const palmsync::SavedRecord& saved)
{
    // None and Missing end in the empty text. UninstallConduit does not ask for this box in either
    // case: a missing file gets its own message there.
    switch (saved.problem) {
    case palmsync::BackupProblem::None:
    case palmsync::BackupProblem::Missing: break;
    case palmsync::BackupProblem::Unreadable:
        return apptext::FileProblemText(saved.readProblem, saved.error, 0, GetUiText);
    case palmsync::BackupProblem::TooLarge: return GetUiText("syncpalm_backup_toolarge");
    case palmsync::BackupProblem::NotARecord: return GetUiText("syncpalm_backup_norecord");
    case palmsync::BackupProblem::OtherCreator:
        return win::formatMessage(GetUiText("syncpalm_backup_othercreator"), {saved.detail});
    case palmsync::BackupProblem::LibraryGone:
        return win::formatMessage(GetUiText("syncpalm_backup_librarygone"), {saved.detail});
    }
    return {};
}

// Connects the core procedures to message boxes and the debug log. The functions hold the owner
// pointer and a reference to the services, so the result must not outlive either; both callers use
// it for a single call.
palmsync::InstallUi installUi(WForm* owner, ContactServices& services)
{
    palmsync::InstallUi ui;
    ui.ask = [owner](palmsync::BoxKind kind, const char* captionTag, const char* textTag) {
        const unsigned style = kind == palmsync::BoxKind::YesNoCancel   ? MB_YESNOCANCEL | MB_ICONQUESTION
                               : kind == palmsync::BoxKind::Information ? MB_OK | MB_ICONINFORMATION
                               : kind == palmsync::BoxKind::Warning     ? MB_OK | MB_ICONWARNING
                                                                        : MB_OK;
        // An OK box never returns IDYES, so it yields false, as do No and Cancel.
        return HMessageBox::Ask(owner, style, GetUiText(captionTag), GetUiText(textTag)) == IDYES;
    };
    ui.log = [&services](const std::string& text, int level) { services.WriteDebugLog(text, level); };
    ui.backupNotRestored = [owner](const std::string& path, const palmsync::SavedRecord& saved) {
        HMessageBox::Ask(owner, MB_OK | MB_ICONWARNING, GetUiText("syncpalm_caption_remove"),
                         win::formatMessage(GetUiText("syncpalm_errbackupkept"), {path, backupProblemText(saved)}));
    };
    return ui;
}
}  // namespace

void InstallPalmSync::InstallConduit()
{
    palmsync::InstallPlace place;
    place.programDirectory = services_.GetProgramDirectory();
    place.accountDirectory = win::registryDirectory();
    // Install and removal have to use the same creator text, or the removal would look up a
    // different id from the one registered.
    place.creator = GetUiText("syncpalm_creator");
    place.productKey = win::RegistryKey(services_.GetRegistryRoot(), services_.GetProductKey());
    // When false, the core skips writing PalmSyncUserID and still installs the conduit.
    place.productKeyWritable = services_.IsRegistryWritable();
    palmsync::InstallConduit(manager_, place, static_cast<std::uint32_t>(userId_), installUi(this, services_));
}

void InstallPalmSync::UninstallConduit()
{
    // productKey keeps its default because the removal does not use it. The two directories must
    // be those of the install: one gives the library path by which our conduit is recognised, the
    // other the place of the backup.
    palmsync::InstallPlace place;
    place.programDirectory = services_.GetProgramDirectory();
    place.accountDirectory = win::registryDirectory();
    place.creator = GetUiText("syncpalm_creator");
    palmsync::UninstallConduit(manager_, place, installUi(this, services_));
}

void InstallPalmSync::message(const char* captionTag, const char* textTag)
{
    HMessageBox::Message(this, GetUiText(captionTag), GetUiText(textTag));
}

void InstallPalmSync::log(const std::string& text, int level) { services_.WriteDebugLog(text, level); }

void RunInstallPalmSync(ContactServices& services, WForm* owner)
{
    services.WriteDebugLog("Contact::menu_eng_SyncPalm_Click - Install/Remove Palm Synchronisation", 4);
    // The wizard is a local object, so Create must not return before the sheet is closed. Its
    // destruction also unloads the conduit manager.
    InstallPalmSync wizard(services);
    wizard.Create(owner);
}
