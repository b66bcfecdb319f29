// EmailArchiveReferencesWizard: ties one mail address of an archived mail to the address
// database. Page 1 offers adding it to a person, a new person at an address, a new address,
// removing the mail's link to it, or nothing; pages 2 to 7 choose and confirm. Finish carries
// out what the wizard shows when it is pressed.
#pragma once

#include "email/references/references_chooser.h"
#include "email/references/references_pages.h"
#include "platform/forms/wwizard.h"
#include "platform/win/clock.h"

#include <cstdint>
#include <functional>
#include <string>

class ContactServices;

// What the wizard needs of the main window beyond its services.
struct ReferencesWizardHooks {
    // Brings up a page of the main window on the new current record (1 address, 2 person);
    // unset: user event 100 is posted to the main window.
    std::function<void(int page)> showPage;
};

// The generated layer: the design buttons that receive the sheet's presses.
class __EmailArchiveReferencesWizard_Base : public WWizard {
public:
    __EmailArchiveReferencesWizard_Base();

    WCommandButton* cb_Back = nullptr;
    WCommandButton* cb_Next = nullptr;
    WCommandButton* cb_Finish = nullptr;
    WCommandButton* cb_Help = nullptr;
    WCommandButton* cb_Cancel = nullptr;
};

class EmailArchiveReferencesWizard : public __EmailArchiveReferencesWizard_Base {
    ContactServices& services_;

public:
    // The page indices of the sheet.
    enum Page { kChoose = 0, kPerson = 1, kConfirmPerson = 2, kRemove = 3, kAddress = 4, kConfirmAddress = 5,
                kNewAddress = 6 };

    explicit EmailArchiveReferencesWizard(ContactServices& services, ReferencesWizardHooks hooks = {},
                                          win::Clock& clock = win::ProgramClock());
    ~EmailArchiveReferencesWizard() override;

    bool SetEmailId(std::uint32_t emailId);
    // Runs the wizard modally over the owner; returns when it has ended.
    int Create(WForm* owner);

    // Inputs: the mail address of the chosen list entry and its header field ("from", "to", "cc").
    std::string emailAddress;
    std::string headerField;
    // Output: the mail's links were changed (the mail list is to be reloaded).
    bool changed = false;

    // The five options of page 1 switch between Next and Finish: true offers Finish.
    bool SetFinishButton(bool finish);

    EmailArchiveReferencesPage1 page1;
    EmailArchiveReferencesPage2 page2;
    EmailArchiveReferencesPage3 page3;
    EmailArchiveReferencesPage4 page4;
    EmailArchiveReferencesPage5 page5;
    EmailArchiveReferencesPage6 page6;
    EmailArchiveReferencesPage7 page7;

private:
    bool Wizard_Create(WObject* source, WEventData* data);
    bool Wizard_Destroy(WObject* source, WEventData* data);
    bool Wizard_User(WObject* source, WEventData* data);
    bool Sheet_PageActivate(WObject* source, WEventData* data);
    bool Sheet_PageChange(WObject* source, WEventData* data);
    bool cb_Back_Click(WObject* source, WEventData* data);
    bool cb_Next_Click(WObject* source, WEventData* data);
    bool cb_Finish_Click(WObject* source, WEventData* data);
    bool cb_Help_Click(WObject* source, WEventData* data);

    void SetSelected();
    bool PageDeactivated(int page);
    // Takes the choice the page shows now (page 1's option, page 2's or page 5's row).
    void takeChoice(int page);
    void jump(int page);
    void carryOut();
    void message(const std::string& tag);
    std::string headerFieldText() const;

    ReferencesWizardHooks hooks_;
    int currentPage_ = -1;
    std::uint32_t emailId_ = 0;
    int chosenAction_ = 0;
    bool validate_ = true;
    bool forward_ = true;
    std::int64_t chosenPersonId_ = 0;
    std::string chosenPersonText_;
    std::int64_t chosenAddressId_ = 0;
    bool finishOn_ = false;  // the button state pages without a rule of their own keep
};

// Runs the wizard for the mail's address in the header field over the owner; true when it
// changed the mail's links.
bool RunReferencesWizard(ContactServices& services, WForm* owner, std::uint32_t emailId, const std::string& address,
                         const std::string& headerField, ReferencesWizardHooks hooks = {});
