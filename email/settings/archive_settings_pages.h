// The eight pages of the archive settings wizard: switching archiving on or off, the notice of
// archiving off, the mailbox, the kind of network, the dial-up entry with its test dial, the
// automatic download (always passed over), the accepted senders and the last page.
#pragma once

#include "email/archive/ras_dial.h"
#include "base/ui/wizard_page.h"

#include <memory>
#include <string>
#include <vector>

class WCheckBox;
class WComboBox;
class WCommandButton;
class WLabel;
class WListBox;
class WOptionButton;
class WTextBox;

// Every page: the empty page template of the wizard (276 by 140 dialog units).
class EmailArchiveSettingsPageBase : public WizardPage {
public:
    explicit EmailArchiveSettingsPageBase(const char* name) : WizardPage(name, 276, 140) {}
    WLabel* lbl_explanation = nullptr;
};

// The generated layers of the pages, then the pages.
class __EmailArchiveSettingsPage1_Base : public EmailArchiveSettingsPageBase {
public:
    __EmailArchiveSettingsPage1_Base();
    WOptionButton* rb_activate = nullptr;
    WOptionButton* rb_deactivate = nullptr;
};
class EmailArchiveSettingsPage1 : public __EmailArchiveSettingsPage1_Base {
public:
    EmailArchiveSettingsPage1();
};

class __EmailArchiveSettingsPage2_Base : public EmailArchiveSettingsPageBase {
public:
    __EmailArchiveSettingsPage2_Base();
};
class EmailArchiveSettingsPage2 : public __EmailArchiveSettingsPage2_Base {
public:
    EmailArchiveSettingsPage2();
};

class __EmailArchiveSettingsPage3_Base : public EmailArchiveSettingsPageBase {
public:
    __EmailArchiveSettingsPage3_Base();
    WLabel* lbl_emailadr = nullptr;
    WTextBox* tb_emailadr = nullptr;
    WLabel* lbl_pop3server = nullptr;
    WTextBox* tb_pop3server = nullptr;
    WLabel* lbl_pop3port = nullptr;
    WTextBox* tb_pop3port = nullptr;
    WLabel* lbl_pop3port_explanation = nullptr;
    WLabel* lbl_password = nullptr;
    WTextBox* tb_password = nullptr;
};
class EmailArchiveSettingsPage3 : public __EmailArchiveSettingsPage3_Base {
public:
    EmailArchiveSettingsPage3();
};

class __EmailArchiveSettingsPage4_Base : public EmailArchiveSettingsPageBase {
public:
    __EmailArchiveSettingsPage4_Base();
    WOptionButton* rb_existing = nullptr;
    WOptionButton* rb_dfuenetwork = nullptr;
    WLabel* lbl_nodialup = nullptr;  // why dial-up cannot be chosen; shown only then
};
class EmailArchiveSettingsPage4 : public __EmailArchiveSettingsPage4_Base {
public:
    EmailArchiveSettingsPage4();
};

class __EmailArchiveSettingsPage5_Base : public EmailArchiveSettingsPageBase {
public:
    __EmailArchiveSettingsPage5_Base();
    WLabel* lbl_dfuenetwork = nullptr;
    WComboBox* cb_ras = nullptr;
    WLabel* lbl_username = nullptr;
    WTextBox* tb_username = nullptr;
    WLabel* lbl_password = nullptr;
    WTextBox* tb_password = nullptr;
};
// The dial-up page owns its dial-up object; the entry list is read once, when the page is made.
class EmailArchiveSettingsPage5 : public __EmailArchiveSettingsPage5_Base {
public:
    EmailArchiveSettingsPage5(emailarchive::DialUpBackend& backend, apptext::LogSink log,
                              std::function<void(const std::string&)> hangUpFailed);
    ~EmailArchiveSettingsPage5() override;
    // Dials the chosen entry with the typed user name and password and hangs up at once; true
    // when the dial succeeded.
    bool TestConnection();
    std::string GetDialError() const;
    // The chosen entry's name; empty when none is chosen.
    std::string GetEntry() const;

private:
    bool Page5_Create(WObject* source, WEventData* data);
    bool Page5_Destroy(WObject* source, WEventData* data);

    emailarchive::DialUpBackend& backend_;
    apptext::LogSink log_;
    std::function<void(const std::string&)> hangUpFailed_;
    std::unique_ptr<emailarchive::HRasDial> dial_;
};

class __EmailArchiveSettingsPage6_Base : public EmailArchiveSettingsPageBase {
public:
    __EmailArchiveSettingsPage6_Base();
    WOptionButton* rb_automatic = nullptr;
    WOptionButton* rb_manual = nullptr;
};
class EmailArchiveSettingsPage6 : public __EmailArchiveSettingsPage6_Base {
public:
    EmailArchiveSettingsPage6();
};

class __EmailArchiveSettingsPage7_Base : public EmailArchiveSettingsPageBase {
public:
    __EmailArchiveSettingsPage7_Base();
    WLabel* lbl_addresses = nullptr;
    WListBox* lb_addresses = nullptr;
    WCommandButton* btn_add = nullptr;
    WCommandButton* btn_change = nullptr;
    WCommandButton* btn_remove = nullptr;
    WLabel* lbl_newaddress = nullptr;
    WTextBox* tb_newaddress = nullptr;
};
// The list of accepted senders lives only in the list box while the page is current.
class EmailArchiveSettingsPage7 : public __EmailArchiveSettingsPage7_Base {
public:
    EmailArchiveSettingsPage7();
    void SetAddresses(const std::vector<std::string>& addresses);
    std::vector<std::string> GetAddresses() const;
    void UpdateButtons();

private:
    bool Page7_Create(WObject* source, WEventData* data);
    bool lb_addresses_SelChange(WObject* source, WEventData* data);
    bool btn_add_Click(WObject* source, WEventData* data);
    bool btn_change_Click(WObject* source, WEventData* data);
    bool btn_remove_Click(WObject* source, WEventData* data);
    bool tb_newaddress_Change(WObject* source, WEventData* data);
    bool tb_newaddress_KeyDown(WObject* source, WEventData* data);
    void showList(const std::vector<std::string>& addresses, int selected);
};

class __EmailArchiveSettingsPage8_Base : public EmailArchiveSettingsPageBase {
public:
    __EmailArchiveSettingsPage8_Base();
    WCheckBox* ch_doitnow = nullptr;
};
class EmailArchiveSettingsPage8 : public __EmailArchiveSettingsPage8_Base {
public:
    EmailArchiveSettingsPage8();
};
