// InstallPalmSync: the wizard that installs the handheld conduit for a chosen user (pages 1, 2,
// 3) or removes it again (pages 1, 4). It finds the conduit manager through HotSyncPath (or a
// file the user picks), and at Finish installs or removes through it; Cancel changes nothing.
#pragma once

#include "platform/forms/wwizard.h"
#include "syncctl/palmsync/core/conduit_manager.h"
#include "syncctl/palmsync/palm_sync_pages.h"

#include <cstdint>
#include <string>

class ContactServices;

// The generated layer: the caption and the design buttons that receive the sheet's presses.
class __InstallPalmSync_Base : public WWizard {
public:
    __InstallPalmSync_Base();

    WCommandButton* cb_Back = nullptr;
    WCommandButton* cb_Next = nullptr;
    WCommandButton* cb_Finish = nullptr;
    WCommandButton* cb_Help = nullptr;
    WCommandButton* cb_Cancel = nullptr;
};

class InstallPalmSync : public __InstallPalmSync_Base {
    ContactServices& services_;

public:
    explicit InstallPalmSync(ContactServices& services);
    ~InstallPalmSync() override;

    // Runs the wizard modally over the owner; 1 after Finish, 0 after Cancel.
    int Create(WForm* owner);

    SyncPalmP1 page1;
    SyncPalmP2 page2;
    SyncPalmP3 page3;
    SyncPalmP4 page4;

    enum Page { kPageChoice, kPageUser, kPageRights, kPageRemove };
    bool IsInstall() const { return install_; }
    std::int32_t GetUserId() const { return userId_; }
    bool IsConduitManagerLoaded() const { return manager_.IsLoaded(); }

private:
    bool Wizard_Create(WObject* source, WEventData* data);
    bool Wizard_Destroy(WObject* source, WEventData* data);
    bool Wizard_User(WObject* source, WEventData* data);
    bool Sheet_PageActivate(WObject* source, WEventData* data);
    bool Sheet_PageChange(WObject* source, WEventData* data);
    bool cb_Back_Click(WObject* source, WEventData* data);
    bool cb_Next_Click(WObject* source, WEventData* data);
    bool cb_Finish_Click(WObject* source, WEventData* data);

    void PageActivated(int page);
    bool PageDeactivated(int page);
    bool LoadConduitManager(bool interactive);
    bool leaveChoice();
    bool leaveUser();
    void showRights();
    void InstallConduit();
    void UninstallConduit();
    void loadUsers();
    void message(const char* captionTag, const char* textTag);
    void log(const std::string& text, int level);

    palmsync::ConduitManager manager_;
    std::string managerPath_;
    int currentPage_ = -1;
    bool forward_ = false;
    bool install_ = true;
    std::int32_t userId_ = 0;
    int groupId_ = 0;
};

// Menu command 1092: runs the wizard over the main window.
void RunInstallPalmSync(ContactServices& services, WForm* owner);
