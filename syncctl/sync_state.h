// SyncState: the dialog in which an administrator sets up journal synchronisation for this
// installation: the server database (the data source "DARedavaduserver"), a new server
// database made from the local one at the end of this run, the installation's client id, the
// journal files still waiting for upload, and a check of the rights on the server file. The
// registry and file work is in syncctl/server_settings.h; changes take effect at the next start.
#pragma once

#include "platform/forms/wform.h"
#include "syncctl/server_settings.h"

#include <functional>
#include <string>
#include <vector>

class ContactServices;
class WComboBox;
class WCommandButton;
class WLabel;

// What the dialog needs of the main window beyond its services. An empty function reads as
// client id 0 and false.
struct SyncStateHooks {
    std::function<int()> getClientId;
    std::function<void(int)> setClientId;  // the main window holds the new id at once
    std::function<bool()> isSyncEnabled;
    std::function<bool()> isRestartRequested;
    std::function<bool()> isClosing;
    std::string journalDirectory;  // empty: "Sync" in the program directory
};

// The generated layer: the resource "ID_SyncState" and its controls.
class __SyncState_Base : public WDialog {
public:
    __SyncState_Base();

    WLabel* lbl_syncstate_state = nullptr;
    WLabel* lbl_syncstate_lastdownload = nullptr;
    WLabel* lbl_syncstate_lastupload = nullptr;
    WLabel* lbl_syncstate_serverdb = nullptr;
    WLabel* lbl_syncstate_clientid = nullptr;
    WCommandButton* btn_syncstate_close = nullptr;
    WLabel* lbl_syncstate_lastdownload_data = nullptr;
    WLabel* lbl_syncstate_lastupload_data = nullptr;
    WLabel* lbl_syncstate_cachedsql_data = nullptr;
    WLabel* lbl_syncstate_serverdb_data = nullptr;
    WLabel* lbl_syncstate_state_data = nullptr;
    WLabel* lbl_syncstate_cachedsql = nullptr;
    WCommandButton* btn_syncstate_deleteall = nullptr;
    WCommandButton* btn_syncstate_selserverdb = nullptr;
    WCommandButton* btn_syncstate_newserverdb = nullptr;
    WCommandButton* btn_syncstate_noserverdb = nullptr;
    WComboBox* cb_syncstate_clientid = nullptr;
    WCommandButton* btn_syncstate_checkrights = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class SyncState : public __SyncState_Base {
public:
    SyncState(ContactServices& services, SyncStateHooks hooks = {});
    ~SyncState() override;

    // Runs the dialog modally over the owner; nothing is read back.
    int Create(WForm* owner);
    // Shows the state; true when the data source is set and the client id is not 0.
    bool UpdateState();

    bool btn_syncstate_deleteall_Click(WObject* source, WEventData* data);
    bool btn_syncstate_selserverdb_Click(WObject* source, WEventData* data);
    bool btn_syncstate_newserverdb_Click(WObject* source, WEventData* data);
    bool btn_syncstate_noserverdb_Click(WObject* source, WEventData* data);
    bool btn_syncstate_checkrights_Click(WObject* source, WEventData* data);
    bool btn_syncstate_close_Click(WObject* source, WEventData* data);
    bool cb_syncstate_clientid_Change(WObject* source, WEventData* data);

private:
    bool SyncState_Create(WObject* source, WEventData* data);
    bool SyncState_Close(WObject* source, WEventData* data);
    bool SyncState_Destroy(WObject* source, WEventData* data);

    void message(const std::string& text);
    int ask(unsigned style, const std::string& text);
    void log(const std::string& text, int level);
    bool isAdministrator(const char* function);
    int clientId() const;
    std::string journalDirectory() const;
    // The local database the journal is written beside (empty when none is set).
    std::string localDatabase() const;
    // Label 110 and the deselect button from the stored server file; an empty one is removed.
    void showServerFile(const std::string& suffix = {});
    void showJournalCount();
    // The lines of the question that deletes the files naming each account's share, when
    // another account's are among them (empty otherwise).
    std::string accountLines(const std::vector<syncctl::WaitingJournalFile>& files) const;
    // Deletes the files a question named.
    void deleteJournalFiles(const std::vector<syncctl::WaitingJournalFile>& named);
    void reportClientId();
    // Probes the rights on the file or folder, logs them and shows them in the rights window.
    void showRights(const std::string& path);

    ContactServices& services_;
    SyncStateHooks hooks_;
    bool registered_ = false;
    bool settingsChanged_ = false;  // the closing note is due only after a change
};

// The main window's menu command: the dialog over the owner.
void RunSyncState(WForm* owner, ContactServices& services, SyncStateHooks hooks);
