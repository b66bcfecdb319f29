// ChangePassword: the modal dialog in which the logged-in user replaces his own password. The
// checks and the statement are appadmin::ChangeOwnPassword; the dialog shows the boxes and the
// messages and reaches the main window through the services its opener gives it.
#pragma once

#include "platform/forms/wform.h"

#include <string>

class ContactServices;
class WCommandButton;
class WLabel;
class WTextBox;

// The generated layer: the dialog resource "ID_ChangePassword" and its controls.
class __ChangePassword_Base : public WDialog {
public:
    __ChangePassword_Base();

    WLabel* lbl_chgpwd_text = nullptr;
    WLabel* lbl_chgpwd_username = nullptr;
    WTextBox* tb_chgpwd_username = nullptr;
    WLabel* lbl_chgpwd_oldpwd = nullptr;
    WTextBox* tb_chgpwd_oldpwd = nullptr;
    WLabel* lbl_chgpwd_newpwd = nullptr;
    WTextBox* tb_chgpwd_newpwd = nullptr;
    WLabel* lbl_chgpwd_confirm = nullptr;
    WTextBox* tb_chgpwd_confirm = nullptr;
    WCommandButton* btn_chgpwd_OK = nullptr;
    WCommandButton* btn_chgpwd_cancel = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class ChangePassword : public __ChangePassword_Base {
public:
    explicit ChangePassword(ContactServices& services);

    // The logged-in user's name, shown in the dialog; set before Create.
    std::string UserNameText;

    // Runs the dialog modally over the owner; the result is always 0.
    int Create(WForm* owner);

    bool btn_chgpwd_OK_Click(WObject* source, WEventData* data);
    bool btn_chgpwd_cancel_Click(WObject* source, WEventData* data);

private:
    bool ChangePassword_Create(WObject* source, WEventData* data);
    bool ChangePassword_Destroy(WObject* source, WEventData* data);
    void message(const char* textTag);

    ContactServices& services_;
    std::string storedHash_;
};

// The main window's Change Password command: the dialog for the logged-in user.
void RunChangePassword(WForm* owner, ContactServices& services, const std::string& userName);
