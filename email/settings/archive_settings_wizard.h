// EmailArchiveSettingsWizard: the wizard in which the user sets up the e-mail archive (on or
// off, mailbox, network or dial-up with a test dial, accepted senders, download now). It edits
// a copy of the settings and writes it back only at Finish; Cancel writes nothing.
#pragma once

#include "email/archive/ras_dial.h"
#include "email/settings/archive_settings_pages.h"
#include "email/settings/core/wizard_flow.h"
#include "platform/forms/wwizard.h"

#include <functional>
#include <memory>

class ContactServices;

// What the wizard needs of the main window beyond its services.
struct ArchiveSettingsWizardHooks {
    // Whether the main window's download runs now (EmailDownload::IsRunning); none when unset.
    std::function<bool()> downloadRunning;
    // The dial-up service; the platform's (none) when null.
    emailarchive::DialUpBackend* dialUp = nullptr;
};

// The generated layer: the caption and the design buttons that receive the sheet's presses.
class __EmailArchiveSettingsWizard_Base : public WWizard {
public:
    __EmailArchiveSettingsWizard_Base();

    WCommandButton* cb_Back = nullptr;
    WCommandButton* cb_Next = nullptr;
    WCommandButton* cb_Finish = nullptr;
    WCommandButton* cb_Cancel = nullptr;
    WCommandButton* cb_Help = nullptr;
};

class EmailArchiveSettingsWizard : public __EmailArchiveSettingsWizard_Base {
    // First, so that the dial-up page is made after its service.
    ContactServices& services_;
    ArchiveSettingsWizardHooks hooks_;
    std::unique_ptr<emailarchive::DialUpBackend> platformDialUp_;

public:
    EmailArchiveSettingsWizard(ContactServices& services, ArchiveSettingsWizardHooks hooks = {});
    ~EmailArchiveSettingsWizard() override;

    // Reads the settings and runs the wizard modally over the owner; 1 after Finish, 0 after Cancel.
    int Create(WForm* owner);
    bool GetDownloadNow() const { return flow_.downloadNow; }

    EmailArchiveSettingsPage1 page1;
    EmailArchiveSettingsPage2 page2;
    EmailArchiveSettingsPage3 page3;
    EmailArchiveSettingsPage4 page4;
    EmailArchiveSettingsPage5 page5;
    EmailArchiveSettingsPage6 page6;
    EmailArchiveSettingsPage7 page7;
    EmailArchiveSettingsPage8 page8;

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
    bool leaveMailbox();
    bool leaveDialUp();
    // Shows the message and keeps the page current.
    bool refuse(const char* tag);
    void message(const std::string& text);
    void log(const std::string& text, int level);

    emailsettings::ArchiveWizardFlow flow_;
    int currentPage_ = -1;
};

// Runs the archive settings wizard on the main window (menu command 1082); true when the user
// asked for a download to start now.
bool RunEmailArchiveSettings(ContactServices& services, WForm* owner, ArchiveSettingsWizardHooks hooks = {});
