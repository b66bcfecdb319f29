// Login: the modal dialog in which a user chooses his name and types his password, at start-up
// and from the Logon command. The checks themselves (users, password hash, preselection,
// first-start mark, the restart hand-over with its one-time secret, the user's rights and
// groups) are apprights::LoginService; the dialog shows its lists and messages.
#pragma once

#include "base/rights/login_info.h"
#include "base/rights/login_service.h"
#include "base/text/log_sink.h"
#include "platform/forms/wform.h"
#include "platform/win/registry.h"

#include <memory>
#include <string>

class ContactServices;
class WCommandButton;
class WComboBox;
class WLabel;
class WTextBox;
class WTransaction;

// The generated layer: the dialog resource "ID_Login" and its controls.
class __Login_Base : public WDialog {
public:
    __Login_Base();
    ~__Login_Base() override;

    WLabel* lbl_login_text = nullptr;
    WLabel* lbl_login_username = nullptr;
    WComboBox* cb_login_username = nullptr;
    WLabel* lbl_login_password = nullptr;
    WTextBox* tb_login_password = nullptr;
    WCommandButton* btn_login_ok = nullptr;
    WCommandButton* btn_login_cancel = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class Login : public __Login_Base {
public:
    // The dialog fills `login` after a successful login and leaves it alone otherwise. The
    // users are read on `transaction`; the registry values live in `productKey`; `services`
    // are the opening main window's, which counts the dialog among its popups.
    Login(ContactServices& services, apprights::LoginInfo& login, WTransaction* transaction, int databaseVersion,
          win::RegistryKey productKey, apptext::LogSink log);
    ~Login() override;

    // Runs the dialog modally over the owner: 1 after a login, 0 after Cancel.
    int Create(WForm* owner);
    // True when the value "FirstTime" was there when the dialog was created.
    bool IsFirstStart() const;

    bool btn_login_ok_Click(WObject* source, WEventData* data);
    bool btn_login_cancel_Click(WObject* source, WEventData* data);

private:
    bool Login_Create(WObject* source, WEventData* data);
    bool Login_Show(WObject* source, WEventData* data);
    bool Login_Destroy(WObject* source, WEventData* data);
    bool cb_login_username_SelectionChanged(WObject* source, WEventData* data);
    // A message box over the dialog, which stops being topmost while the box is open.
    void showMessage(const std::string& textTag);

    ContactServices& services_;
    apprights::LoginInfo& login_;
    int databaseVersion_;
    apprights::LoginService service_;
    bool shown_ = false;
};
