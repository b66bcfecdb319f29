// The references wizard's pages without a grid: the choice of action (page 1), the
// confirmation of adding the address to a person (page 3), of removing the link (page 4), the
// address chosen for a new person (page 6) and the confirmation of a new address (page 7).
#pragma once

#include "base/ui/wizard_page.h"

#include <functional>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class WLabel;
class WListBox;
class WOptionButton;
class ContactServices;
class WWindow;

// Every page of the references wizard: the blank page template (304 by 209 dialog units).
class EmailArchiveReferencesPageBase : public WizardPage {
public:
    explicit EmailArchiveReferencesPageBase(const char* name) : WizardPage(name, 304, 209) {}
    WLabel* lbl_explanation = nullptr;
};

class __EmailArchiveReferencesPage1_Base : public EmailArchiveReferencesPageBase {
public:
    __EmailArchiveReferencesPage1_Base();
    WLabel* lbl_headerfield = nullptr;
    WLabel* lbl_emailaddr = nullptr;
    WOptionButton* rb_add_addr2person = nullptr;
    WOptionButton* rb_newperson = nullptr;
    WOptionButton* rb_newaddress = nullptr;
    WOptionButton* rb_removeaddress = nullptr;
    WOptionButton* rb_donothing = nullptr;
    WListBox* lb_names = nullptr;
    WLabel* lbl_referenz = nullptr;
};

// Page 1: the address, its header field, the persons that use it and the five actions.
class EmailArchiveReferencesPage1 : public __EmailArchiveReferencesPage1_Base {
public:
    // `finishButton(true)` offers Finish instead of Next, as the wizard's SetFinishButton does.
    explicit EmailArchiveReferencesPage1(ContactServices& services);
    void SetFinishButtonHandler(std::function<void(bool)> handler) { finishButton_ = std::move(handler); }
    bool SetEmailAddress(const std::string& address);
    // 1 to 5 for the first selected option in page order; 0 when none is selected.
    int GetAction() const;
    // Selects the option of the number (1 to 4); any other number selects "do nothing".
    bool SetAction(int action);

private:
    bool optionClicked(bool finish);
    ContactServices& services_;
    std::function<void(bool)> finishButton_;
};

class __EmailArchiveReferencesPage3_Base : public EmailArchiveReferencesPageBase {
public:
    __EmailArchiveReferencesPage3_Base();
    WLabel* lbl_emailaddr = nullptr;
    WLabel* lbl_person = nullptr;
    WLabel* lbl_selected_emailaddr = nullptr;
    WLabel* lbl_selected_person = nullptr;
};

// Page 3: the address and the person it is to be added to.
class EmailArchiveReferencesPage3 : public __EmailArchiveReferencesPage3_Base {
public:
    EmailArchiveReferencesPage3();
    bool SetEmailAddress(const std::string& address);
    bool SetPersonText(const std::string& text);
};

class __EmailArchiveReferencesPage4_Base : public EmailArchiveReferencesPageBase {
public:
    __EmailArchiveReferencesPage4_Base();
    WLabel* lbl_emailaddr = nullptr;
    WLabel* lbl_explanation2 = nullptr;
    WListBox* lb_names = nullptr;
    WLabel* lbl_headerfield = nullptr;
};

// Page 4: the address whose link to the mail is to go, its header field and its users.
class EmailArchiveReferencesPage4 : public __EmailArchiveReferencesPage4_Base {
public:
    explicit EmailArchiveReferencesPage4(ContactServices& services);
    bool SetEmailAddress(const std::string& address);
    bool SetHeaderFieldText(const std::string& text);

private:
    ContactServices& services_;
};

class __EmailArchiveReferencesPage6_Base : public EmailArchiveReferencesPageBase {
public:
    __EmailArchiveReferencesPage6_Base();
    WLabel* lbl_company = nullptr;
    WLabel* lbl_maincontact = nullptr;
    WLabel* lbl_additionalcontacts = nullptr;
    WLabel* lbl_company_data = nullptr;
    WLabel* lbl_maincontact_data = nullptr;
    WListBox* lb_additional_contacts_data = nullptr;
    WLabel* lbl_emailaddr = nullptr;
};

// Page 6: the address chosen for the new person with its company and contacts.
class EmailArchiveReferencesPage6 : public __EmailArchiveReferencesPage6_Base {
public:
    explicit EmailArchiveReferencesPage6(ContactServices& services);
    bool ShowAddress(std::int64_t addressId);
    bool SetEmailAddress(const std::string& address);

private:
    ContactServices& services_;
};

class __EmailArchiveReferencesPage7_Base : public EmailArchiveReferencesPageBase {
public:
    __EmailArchiveReferencesPage7_Base();
    WLabel* lbl_emailaddr = nullptr;
};

// Page 7: the confirmation of a new address carrying the mail address.
class EmailArchiveReferencesPage7 : public __EmailArchiveReferencesPage7_Base {
public:
    EmailArchiveReferencesPage7();
    bool SetEmailAddress(const std::string& address);
};
