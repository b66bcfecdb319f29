// CConduitConfigDlg: the conduit's configuration dialog. The user chooses between exporting
// and not synchronising and, for exporting, the user of the address database whose addresses
// go to the handheld, confirmed by that user's password (checked as the login checks it).
#pragma once

#include "platform/forms/wform.h"

#include <cstdint>
#include <string>

class WCommandButton;
class WComboBox;
class WFrame;
class WLabel;
class WOptionButton;
class WTextBox;

// The generated layer: the controls of the dialog.
class __CConduitConfigDlg_Base : public WDialog {
public:
    explicit __CConduitConfigDlg_Base(bool german);

    WFrame* gb_sync = nullptr;
    WOptionButton* rb_export = nullptr;
    WOptionButton* rb_nothing = nullptr;
    WLabel* lbl_user = nullptr;
    WComboBox* cb_user = nullptr;
    WLabel* lbl_password = nullptr;
    WTextBox* tb_password = nullptr;
    WLabel* lbl_explanation = nullptr;
    WLabel* lbl_explanation2 = nullptr;
    WCommandButton* cb_ok = nullptr;
    WCommandButton* cb_cancel = nullptr;

protected:
    bool german_;
};

class CConduitConfigDlg : public __CConduitConfigDlg_Base {
public:
    // `dataSource` names the address database the user list comes from.
    CConduitConfigDlg(bool german, std::string dataSource = "DARedavadu");

    // Before Create: the option and user to preselect; after OK: the choice (user 0 for
    // "do not synchronise").
    bool exportChosen = false;
    std::uint32_t userId = 0;

private:
    bool Dialog_Create(WObject* source, WEventData* data);
    bool cb_ok_Click(WObject* source, WEventData* data);
    bool cb_cancel_Click(WObject* source, WEventData* data);
    bool rb_DoubleClick(WObject* source, WEventData* data);
    void loadUsers();
    void confirm();
    void box(const std::string& text);

    std::string dataSource_;
};

// Runs the dialog modally with no owner; true after OK.
bool RunConduitConfigDialog(bool german, bool& exportChosen, std::uint32_t& userId);
