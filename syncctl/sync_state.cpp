// The server-database settings dialog: layout, texts and the handlers over the window-free
// settings in syncctl/server_settings.h.
#include "syncctl/sync_state.h"

#include "base/core/contact_services.h"
#include "base/rights/user_rights.h"
#include "base/ui/hfiledialog.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"
#include "syncctl/file_access_rights.h"
#include "syncctl/server_settings.h"
#include "syncctl/sync_access_rights.h"

#include <filesystem>

namespace {

// Serves only as the filter pattern of the two file dialogs. A new server file takes its name from
// the local database instead.
constexpr const char* kServerFileName = "qortarvo_database.db";

// Gives an empty string for a bare file name without a folder; btn_syncstate_checkrights_Click
// tests for that.
std::string folderOf(const std::string& path)
{
    return std::filesystem::path(path).parent_path().string();
}

}  // namespace

__SyncState_Base::__SyncState_Base()
{
    SetName("SyncState");
    WFormResource resource;
    resource.caption = "Synchronisation";
    resource.dialogRect = {0, 0, 310, 160};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__SyncState_Base::CreateChildren);
}

bool __SyncState_Base::CreateChildren(WObject*, WEventData*)
{
    // Most captions are left out because SyncState_Create fills them from the UI texts. The delete
    // button starts disabled, and showJournalCount enables it once files are waiting.
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_syncstate_state), .id = 101, .rect = {7, 8, 95, 8}},
        {.slot = W_MEMBER(lbl_syncstate_state_data), .id = 111, .rect = {105, 8, 198, 8}},
        {.slot = W_MEMBER(lbl_syncstate_lastdownload), .id = 102, .rect = {7, 21, 95, 8}},
        {.slot = W_MEMBER(lbl_syncstate_lastdownload_data), .id = 107, .rect = {105, 21, 198, 8}},
        {.slot = W_MEMBER(lbl_syncstate_lastupload), .id = 103, .rect = {7, 34, 95, 8}},
        {.slot = W_MEMBER(lbl_syncstate_lastupload_data), .id = 108, .rect = {105, 34, 198, 8}},
        {.slot = W_MEMBER(lbl_syncstate_cachedsql), .id = 112, .rect = {7, 49, 95, 8}},
        {.slot = W_MEMBER(lbl_syncstate_cachedsql_data), .id = 109, .rect = {105, 49, 40, 8}},
        {.slot = W_MEMBER(btn_syncstate_deleteall), .id = 113, .rect = {203, 45, 100, 14}, .style = WStyle::Disabled},
        {.slot = W_MEMBER(lbl_syncstate_serverdb), .id = 104, .rect = {7, 66, 95, 8}, .text = "Speicherort Server DB"},
        {.slot = W_MEMBER(lbl_syncstate_serverdb_data), .id = 110, .rect = {105, 66, 198, 18},
         .style = WStyle::MultiLineCaption},
        {.slot = W_MEMBER(lbl_syncstate_clientid), .id = 105, .rect = {7, 90, 95, 8}},
        {.slot = W_MEMBER(cb_syncstate_clientid), .id = 117, .rect = {105, 88, 70, 120}},
        {.slot = W_MEMBER(btn_syncstate_selserverdb), .id = 114, .rect = {7, 110, 72, 14}},
        {.slot = W_MEMBER(btn_syncstate_newserverdb), .id = 115, .rect = {84, 110, 72, 14}},
        {.slot = W_MEMBER(btn_syncstate_noserverdb), .id = 116, .rect = {161, 110, 72, 14}},
        {.slot = W_MEMBER(btn_syncstate_checkrights), .id = 118, .rect = {238, 110, 65, 14}},
        {.slot = W_MEMBER(btn_syncstate_close), .id = 106, .rect = {238, 138, 65, 14}, .style = WStyle::DefaultButton},
    });
    return false;
}

SyncState::SyncState(ContactServices& services, SyncStateHooks hooks) : services_(services), hooks_(std::move(hooks))
{
    // Placed behind the base's handler in the chain, because SyncState_Create uses the controls
    // without null tests and so needs CreateChildren to have run.
    InsertEventHandler(WEvent::Create, 1, this, &SyncState::SyncState_Create);
    AddEventHandler(WEvent::Close, this, &SyncState::SyncState_Close);
    AddEventHandler(WEvent::Destroy, this, &SyncState::SyncState_Destroy);
}

SyncState::~SyncState() = default;

// The dialog's own result is dropped. What the user changed lies in the registry and the data
// source, or was passed on through the hooks.
int SyncState::Create(WForm* owner)
{
    WDialog::Create(owner);
    return 0;
}

// The title is the window's current caption, so boxes shown after SyncState_Create carry it in the
// interface's language.
void SyncState::message(const std::string& text)
{
    HMessageBox::Message(this, GetText(), text);
}

int SyncState::ask(unsigned style, const std::string& text)
{
    return HMessageBox::Ask(this, style, GetText(), text);
}

void SyncState::log(const std::string& text, int level)
{
    services_.WriteDebugLog(text, level);
}

// Every change of the server database or the journal needs the administrator right, tested
// where the change is made.
bool SyncState::isAdministrator(const char* function)
{
    // By the time this returns false the refusal has been logged and shown, so callers simply
    // return without a message of their own.
    if (services_.CheckUserRight(apprights::RIGHT_ADMIN))
        return true;
    log(std::string(function) + " - refused, administrator right missing", 3);
    message(GetUiText("syncstate_needadmin"));
    return false;
}

// 0 stands for "no client id", also when the caller supplied no hook.
int SyncState::clientId() const
{
    return hooks_.getClientId ? hooks_.getClientId() : 0;
}

// An empty string means that no local database is known. Handlers that must tell this case apart
// call syncctl::localDatabaseFile themselves.
std::string SyncState::localDatabase() const
{
    return syncctl::localDatabaseFile(services_.GetProgramDirectory()).value_or(std::string());
}

// The hook's directory wins. Otherwise "Sync" is appended directly, so the program directory has
// to end in a separator.
std::string SyncState::journalDirectory() const
{
    return hooks_.journalDirectory.empty() ? services_.GetProgramDirectory() + "Sync" : hooks_.journalDirectory;
}

// Works from general to particular: captions and placeholders first, then the stored values over
// them, then the handlers, and the state last. Moving the placeholders down would wipe out the
// values.
bool SyncState::SyncState_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    registered_ = true;
    SetText(GetUiText("syncstate_caption"));
    lbl_syncstate_state->SetText(GetUiText("syncstate_state"));
    lbl_syncstate_lastdownload->SetText(GetUiText("syncstate_lastdownload"));
    lbl_syncstate_lastupload->SetText(GetUiText("syncstate_lastupload"));
    lbl_syncstate_clientid->SetText(GetUiText("syncstate_clientid"));
    // In the interface's language like every other caption (the resource's text is German).
    lbl_syncstate_serverdb->SetText(GetUiText("syncstate_serverdb"));
    lbl_syncstate_cachedsql->SetText(GetUiText("syncstate_cachedsql"));
    btn_syncstate_close->SetText(GetUiText("syncstate_close"));
    // Each tag names two UI texts: the caption itself and, with "_tip" added, the tooltip. A
    // button added here needs both.
    const std::pair<WCommandButton*, const char*> buttons[] = {
        {btn_syncstate_deleteall, "syncstate_deleteall"},   {btn_syncstate_selserverdb, "syncstate_selserverdb"},
        {btn_syncstate_newserverdb, "syncstate_newserverdb"}, {btn_syncstate_noserverdb, "syncstate_noserverdb"},
        {btn_syncstate_checkrights, "syncstate_checkrights"},
    };
    for (const auto& [button, tag] : buttons) {
        button->SetText(GetUiText(tag));
        button->SetToolTip(GetUiText(std::string(tag) + "_tip"));
    }
    lbl_syncstate_serverdb_data->SetText(GetUiText("syncstate_db_nconf"));
    for (WLabel* label : {lbl_syncstate_lastdownload_data, lbl_syncstate_lastupload_data, lbl_syncstate_serverdb_data,
                          lbl_syncstate_cachedsql_data})
        label->SetText(GetUiText("syncstate_unknown"));
    // The position in the list is the client id: this entry is item 0, and id 5 is item 5. Nothing
    // may be inserted or sorted, because cb_syncstate_clientid_Change stores the selected index as
    // the id.
    cb_syncstate_clientid->AddItem(GetUiText("syncstate_noclientid"));
    for (int id = 1; id <= syncctl::kMaxClientId; ++id)
        cb_syncstate_clientid->AddItem(std::to_string(id));
    // Done before the change handler is attached below, so showing the stored id cannot count as a
    // change by the user.
    cb_syncstate_clientid->SetSelected(clientId());

    const win::RegistryKey product(services_.GetRegistryRoot(), services_.GetProductKey());
    const std::pair<const char*, WLabel*> times[] = {{syncctl::kLastDownloadValue, lbl_syncstate_lastdownload_data},
                                                     {syncctl::kLastUploadValue, lbl_syncstate_lastupload_data}};
    // A time that is missing or cannot be shown gives an empty text, and the "unknown" placeholder
    // set above stays.
    for (const auto& [value, label] : times) {
        const std::string shown = syncctl::formatStoredTime(product.text(value).value_or(std::string()), services_.GetPrimaryLanguage());
        if (!shown.empty())
            label->SetText(shown);
    }
    if (syncctl::serverDatabaseFile())
        showServerFile();
    showJournalCount();

    btn_syncstate_close->AddEventHandler(WEvent::Click, this, &SyncState::btn_syncstate_close_Click);
    btn_syncstate_deleteall->AddEventHandler(WEvent::Click, this, &SyncState::btn_syncstate_deleteall_Click);
    btn_syncstate_selserverdb->AddEventHandler(WEvent::Click, this, &SyncState::btn_syncstate_selserverdb_Click);
    btn_syncstate_newserverdb->AddEventHandler(WEvent::Click, this, &SyncState::btn_syncstate_newserverdb_Click);
    btn_syncstate_noserverdb->AddEventHandler(WEvent::Click, this, &SyncState::btn_syncstate_noserverdb_Click);
    btn_syncstate_checkrights->AddEventHandler(WEvent::Click, this, &SyncState::btn_syncstate_checkrights_Click);
    cb_syncstate_clientid->AddEventHandler(WEvent::SelectionChanged, this, &SyncState::cb_syncstate_clientid_Change);
    // Must follow showServerFile, which may have removed a data source without a file: the buttons
    // and the state text depend on whether a source is set now.
    UpdateState();
    return false;
}

bool SyncState::SyncState_Close(WObject*, WEventData*)
{
    // Hooks are optional, and an unset one counts as "no". The restart note is needed only when a
    // setting really changed and the program is neither restarting nor closing anyway.
    const bool restarting = hooks_.isRestartRequested && hooks_.isRestartRequested();
    const bool closing = hooks_.isClosing && hooks_.isClosing();
    if (settingsChanged_ && !restarting && !closing)
        message(GetUiText("syncstate_restart"));
    return false;
}

bool SyncState::SyncState_Destroy(WObject*, WEventData*)
{
    // Undoes the registration of SyncState_Create once; clearing the flag keeps a second Destroy
    // from doing it again.
    if (registered_)
        services_.UnregisterPopup(this);
    registered_ = false;
    return false;
}

// Reads the data source, the client id and the sync switch afresh, so handlers call it after a
// change instead of setting the state text themselves. The result is false only when
// synchronisation is not configured.
bool SyncState::UpdateState()
{
    const bool sourceSet = syncctl::serverDataSourceSet();
    if (!sourceSet) {
        btn_syncstate_noserverdb->Disable();
        btn_syncstate_checkrights->Disable();
    } else {
        btn_syncstate_noserverdb->Enable();
        // Choosing a server database makes its rights worth checking again.
        btn_syncstate_checkrights->Enable();
    }
    const bool syncEnabled = hooks_.isSyncEnabled && hooks_.isSyncEnabled();
    // One reading of the data source serves both the buttons and the state, so the two cannot
    // contradict each other.
    const syncctl::SyncStateKind state = syncctl::syncState(sourceSet, clientId(), syncEnabled);
    lbl_syncstate_state_data->SetText(GetUiText(syncctl::syncStateTag(state)));
    return state != syncctl::SyncStateKind::NotConfigured;
}

// The suffix is shown right after the path; btn_syncstate_newserverdb_Click uses it to mark a file
// as new. Without a data source the label is left as it is.
void SyncState::showServerFile(const std::string& suffix)
{
    const auto stored = syncctl::serverDatabaseFile();
    if (!stored)
        return;
    // No value means that there is no data source; an empty value means that there is one but it
    // names no file. The two are handled differently here and in btn_syncstate_checkrights_Click.
    if (stored->empty()) {
        // A data source without a file is of no use; only an administrator's dialog clears it.
        if (services_.CheckUserRight(apprights::RIGHT_ADMIN))
            syncctl::removeServerDataSource();
        return;
    }
    lbl_syncstate_serverdb_data->SetText(" " + *stored + suffix);
    btn_syncstate_noserverdb->Enable();
}

void SyncState::showJournalCount()
{
    // Counted on disk at each call, so the label also shows files that a deletion left behind or
    // that appeared meanwhile.
    const int count = syncctl::countJournalFiles(journalDirectory(), localDatabase());
    lbl_syncstate_cachedsql_data->SetText(win::formatMessage(" %1!d!", {count}));
    // This only enables the button. A click on it lists the files again and copes with finding
    // none.
    if (count != 0)
        btn_syncstate_deleteall->Enable();
}

// Each line begins with a line break, so the result can be put straight behind a question. With 3
// own changes and 2 of another account it has two lines; with only the 3 own ones it is empty,
// which btn_syncstate_deleteall_Click uses to pick its question.
std::string SyncState::accountLines(const std::vector<syncctl::WaitingJournalFile>& files) const
{
    const std::vector<syncctl::AccountChanges> accounts = syncctl::changesByAccount(files);
    // Only this account's: nobody else's work is at stake, nothing to name.
    if (accounts.empty() || (accounts.size() == 1 && accounts.front().own))
        return {};
    std::string lines;
    for (const syncctl::AccountChanges& changes : accounts) {
        const std::string tag = changes.own ? "syncstate_deleteall_own" : "syncstate_deleteall_other";
        // The count helps choose the text as well as filling it, so the wording can fit one change
        // or several.
        lines += "\r\n" +
                 win::formatMessage(GetUiText(UiCountTag(tag, changes.count)), {changes.count, changes.account});
    }
    return lines;
}

// Deletes just the files passed in, which must be the list the user was asked about. The caller
// has already tested the administrator right and asked the question; neither happens here.
void SyncState::deleteJournalFiles(const std::vector<syncctl::WaitingJournalFile>& named)
{
    const int left = syncctl::deleteJournalFiles(journalDirectory(), named);
    std::string deleted = "syncstate::btn_syncstate_deleteall_Click - all cached changes are deleted";
    // Notes whose changes were dropped and how many, for example " (3 of NAME)" for each account,
    // since the files can no longer tell.
    for (const syncctl::AccountChanges& changes : syncctl::changesByAccount(named))
        deleted += win::formatMessage(" (%1!d! of %2!s!)", {changes.count, changes.account});
    log(deleted, 4);
    if (left > 0)
        log(win::formatMessage("syncstate::btn_syncstate_deleteall_Click - %1!d! file(s) could not be deleted", {left}),
            2);
    showJournalCount();
    UpdateState();
}

void SyncState::reportClientId()
{
    // A server database alone is not enough: without a client id the user is told to choose one.
    // Both callers run UpdateState afterwards, which sets the state text again from the current
    // settings.
    if (clientId() == 0)
        message(GetUiText("syncstate_setclientid"));
    else
        lbl_syncstate_state_data->SetText(GetUiText("syncstate_state_conf"));
}

bool SyncState::btn_syncstate_deleteall_Click(WObject*, WEventData*)
{
    if (!isAdministrator("SyncState::btn_syncstate_deleteall_Click"))
        return false;
    // The changes in these files never reach the server: asked first, with their number and,
    // where other accounts of the installation wrote some of them, whose they are. Deleted are
    // the files named, none that appears while the question is open.
    const std::vector<syncctl::WaitingJournalFile> named =
        syncctl::listJournalFiles(journalDirectory(), localDatabase());
    const int count = static_cast<int>(named.size());
    // The files may have gone since the window last counted them. There is nothing to ask then, so
    // only the shown number is brought up to date.
    if (count == 0) {
        showJournalCount();
        return false;
    }
    const std::string lines = accountLines(named);
    // The second tag is for the case where accounts are listed; the format call below hands the
    // count and the account lines to either text.
    const std::string tag = lines.empty() ? "syncstate_deleteall_ask" : "syncstate_deleteall_ask_accounts";
    const std::string question = win::formatMessage(GetUiText(UiCountTag(tag, count)), {count, lines});
    // No is the default button, so pressing Enter by habit deletes nothing.
    if (ask(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, question) != IDYES)
        return false;
    deleteJournalFiles(named);
    return false;
}

bool SyncState::btn_syncstate_selserverdb_Click(WObject*, WEventData*)
{
    constexpr const char* kFunction = "SyncState::btn_syncstate_selserverdb_Click";
    if (!isAdministrator(kFunction))
        return false;
    HFileDialog dialog;
    dialog.SetOwner(this);
    dialog.SetTitle(GetUiText("syncstate_selserverdb_cap"));
    dialog.SetOkButtonText(GetUiText("syncstate_selserverdb"));
    dialog.SetFilters({{GetUiText("contact_dbname"), kServerFileName}});
    dialog.SetFlags(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER);
    // Starts in the folder of the current server file, if one is known, because the new choice is
    // often close to it.
    if (const auto stored = syncctl::serverDatabaseFile(); stored && !stored->empty())
        dialog.SetInitialDirectory(folderOf(*stored));
    if (dialog.OpenFile() && dialog.GetFileNameCount() > 0) {
        // The stored path must not depend on the current directory or contain detours:
        // "/srv/a/../b/x.db" is stored as "/srv/b/x.db".
        const std::string chosen = std::filesystem::absolute(dialog.GetFileName(0)).lexically_normal().string();
        const auto local = syncctl::localDatabaseFile(services_.GetProgramDirectory());
        // The same file under any name (a link, another spelling) is refused.
        if (local && syncctl::sameFile(chosen, *local)) {
            message(GetUiText("syncstate_wrongdb"));
            return false;
        }
        // Nothing has changed up to here. If the write fails, the handler leaves without setting
        // settingsChanged_, so closing the window asks for no restart.
        if (!syncctl::writeServerDataSource(chosen, services_.GetProgramDirectory())) {
            log(std::string(kFunction) + " - failed to create registry key for ODBC data source", 1);
            message(GetUiText("syncstate_selerror"));
            return false;
        }
        log(std::string(kFunction) + " - server database selected: " + chosen, 3);
        settingsChanged_ = true;
    }
    // Also reached when the file dialog was cancelled; the display is then simply rebuilt from
    // what is stored.
    showServerFile();
    reportClientId();
    UpdateState();
    return false;
}

// Makes no server file itself. It stores the future path as the data source and a request in the
// product key, and the file is made at the end of the run. Until the data source is written, each
// early return leaves the settings and the waiting changes as they were.
bool SyncState::btn_syncstate_newserverdb_Click(WObject*, WEventData*)
{
    constexpr const char* kFunction = "SyncState::btn_syncstate_newserverdb_Click";
    const auto local = syncctl::localDatabaseFile(services_.GetProgramDirectory());
    // The new server file takes its name from the local database, so without one the click ends
    // silently, even before the administrator test.
    if (!local || !isAdministrator(kFunction))
        return false;
    // An existing server database is never replaced in one step; the user has to remove it with
    // the other button first.
    if (syncctl::serverDataSourceSet()) {
        message(GetUiText("syncstate_deletefirst"));
        return false;
    }
    // The waiting changes are dropped with the old server: those the question names.
    const std::vector<syncctl::WaitingJournalFile> named = syncctl::listJournalFiles(journalDirectory(), *local);
    if (ask(MB_OKCANCEL | MB_ICONQUESTION, GetUiText("syncstate_db_createserver") + accountLines(named)) != IDOK) {
        UpdateState();
        return false;
    }
    const std::string localName = std::filesystem::path(*local).filename().string();
    HFileDialog dialog;
    dialog.SetOwner(this);
    dialog.SetTitle(GetUiText("syncstate_seldir"));
    dialog.SetOkButtonText(GetUiText("syncstate_select"));
    dialog.SetFilters({{GetUiText("syncstate_dbname"), kServerFileName}});
    // Unlike the selection of an existing database, the file need not exist, only its folder.
    dialog.SetFlags(OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER);
    dialog.SetInitialFile(localName);
    if (!dialog.OpenFile() || dialog.GetFileNameCount() == 0)
        return false;
    // Only the folder counts: the server file always carries the local file's name.
    const std::string folder = folderOf(std::filesystem::absolute(dialog.GetFileName(0)).lexically_normal().string());
    // The local database's own folder is refused: with the same file name there, the server file
    // would be the local file.
    if (syncctl::sameFile(folder, folderOf(*local))) {
        message(GetUiText("syncstate_equal"));
        return false;
    }
    // The name typed in the dialog is dropped. If the local file is "addr.db" and the user picks
    // "/srv/share/other.db", the result is "/srv/share/addr.db".
    const std::string server = (std::filesystem::path(folder) / localName).string();
    // Different folders do not rule out the same file, for example when the target name is a link
    // to the local database.
    if (syncctl::sameFile(server, *local)) {
        message(GetUiText("syncstate_wrongdb"));
        return false;
    }
    // The local copy replaces the server file only where the user agreed to lose that file.
    if (std::filesystem::exists(server) &&
        ask(MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2,
            win::formatMessage(GetUiText("syncstate_overwrite"), {server})) != IDYES)
        return false;
    // Written before the request and before the waiting changes are deleted, so a failure here
    // costs the user none of those changes.
    if (!syncctl::writeServerDataSource(server, services_.GetProgramDirectory())) {
        log(std::string(kFunction) + " - failed to create registry key for ODBC data source", 1);
        message(GetUiText("syncstate_selerror"));
        return false;
    }
    if (services_.IsRegistryWritable()) {
        (void)win::RegistryKey(services_.GetRegistryRoot(), services_.GetProductKey())
            .setText(syncctl::kCreateServerDbValue, syncctl::kCreateServerDbRequest);
    }
    log(std::string(kFunction) + " - new server database at the end of this run: " + server, 3);
    settingsChanged_ = true;
    // Confirmed above: the waiting changes belong to the old server and are dropped.
    deleteJournalFiles(named);
    reportClientId();
    // Comes after the data source was written, because the path shown is read back from there and
    // not passed in.
    showServerFile(GetUiText("syncstate_new"));
    UpdateState();
    return false;
}

bool SyncState::btn_syncstate_noserverdb_Click(WObject*, WEventData*)
{
    if (!isAdministrator("SyncState::btn_syncstate_noserverdb_Click"))
        return false;
    // The label and settingsChanged_ follow only a successful removal. The waiting journal files
    // are not deleted here.
    if (syncctl::removeServerDataSource()) {
        lbl_syncstate_serverdb_data->SetText(GetUiText("syncstate_db_nconf"));
        settingsChanged_ = true;
    } else
        log("SyncState::btn_syncstate_noserverdb_Click - failed to remove the ODBC data source", 1);
    // With the source gone this disables the remove and check buttons; after a failed removal they
    // stay enabled for another attempt.
    UpdateState();
    return false;
}

bool SyncState::cb_syncstate_clientid_Change(WObject*, WEventData*)
{
    // The index is the client id, as the list was filled in that order. A negative index means no
    // selection and is stored as 0.
    const int selected = cb_syncstate_clientid->GetSelected();
    const int before = syncctl::readClientId(services_.GetRegistryRoot(), services_.GetProductKey());
    syncctl::writeClientId(services_.GetRegistryRoot(), services_.GetProductKey(), selected < 0 ? 0 : selected,
                           services_.IsRegistryWritable());
    // Read back instead of trusting the selection, since the value may not have been written. If 3
    // was stored, the user picks 5 and the registry still says 3, the box returns to 3, the hook
    // gets 3 and no restart note follows.
    const int stored = syncctl::readClientId(services_.GetRegistryRoot(), services_.GetProductKey());
    // Once set, the flag stays: changing the id and then changing it back still brings up the
    // restart note.
    settingsChanged_ = settingsChanged_ || stored != before;
    if (hooks_.setClientId)
        hooks_.setClientId(stored);
    cb_syncstate_clientid->SetSelected(stored);
    UpdateState();
    return false;
}

// Needs no administrator right, because it changes neither the data source nor the journal. It
// checks the file if it exists, otherwise the folder when the file is still to be made.
bool SyncState::btn_syncstate_checkrights_Click(WObject*, WEventData*)
{
    const auto stored = syncctl::serverDatabaseFile();
    if (!stored)
        return false;
    if (stored->empty()) {
        message(GetUiText("syncstat_noserverdbfile"));
        return false;
    }
    if (HFileAccessRights(&services_, *stored).DirFileExists()) {
        showRights(*stored);
        return false;
    }
    // A new server database is made only at the end of this run: until then the rights that
    // count are those on the folder it is made in.
    const std::string folder = folderOf(*stored);
    // The request stored by btn_syncstate_newserverdb_Click tells a file that is yet to be made
    // from one that is missing or out of reach.
    const bool madeAtExit = win::RegistryKey(services_.GetRegistryRoot(), services_.GetProductKey())
                                .text(syncctl::kCreateServerDbValue)
                                .value_or(std::string()) == syncctl::kCreateServerDbRequest;
    // The empty folder is tested before the probe, so a stored path without a folder part ends in
    // the "no file" message.
    if (!madeAtExit || folder.empty() || !HFileAccessRights(&services_, folder).DirFileExists()) {
        message(GetUiText("syncstate_nofile"));
        return false;
    }
    // Tells the user first that the rights about to be shown are those of the folder, not of the
    // file.
    message(win::formatMessage(GetUiText("syncstate_notyetmade"), {*stored, folder}));
    showRights(folder);
    return false;
}

void SyncState::showRights(const std::string& path)
{
    // Declared before the window, which keeps only a pointer to it, so it is still there while the
    // window refreshes and is destroyed after it.
    HFileAccessRights rights(&services_, path);
    std::string entry = "SyncState::btn_syncstate_checkrights_Click - check rights for file " + path + "\r\n";
    std::vector<tagHAccessRight> table = rights.GetAccessRights();
    for (const tagHAccessRight& right : table)
        entry += right.name + (right.granted ? " - right granted\r\n" : " - right NOT granted\r\n");
    log(entry, 4);
    // The window opens on the table just logged; its Refresh probes again.
    SyncAccessRights window(services_);
    window.rights = &rights;
    window.file_name = path;
    // The log entry is already complete, so the table can be moved; it must not be used after this
    // line.
    window.probed = std::move(table);
    window.Create(this);
}

bool SyncState::btn_syncstate_close_Click(WObject*, WEventData*)
{
    Close();  // the same close as the close box: with its note
    return false;
}

// The dialog is modal and lives on the stack, so the services and whatever the hooks refer to must
// stay valid until this returns.
void RunSyncState(WForm* owner, ContactServices& services, SyncStateHooks hooks)
{
    SyncState dialog(services, std::move(hooks));
    dialog.Create(owner);
}
