// The configuration dialog: its layout in both languages, the user list read from the address
// database, and OK with its checks of the user and the password.
#include "conduit/morlakon/config_dialog.h"

#include "conduit/morlakon/conduit_texts.h"
#include "conduit/rights/user_password.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"

using morlakon::ConduitText;
using morlakon::Text;

// Lays out the configuration dialog in code, fills it from the address database and turns OK into
// a checked choice. The base constructor only registers a Create handler that makes the controls;
// the derived class adds a second one that connects the buttons, sets the preselection and loads
// the users. The OK button and a double-click on an option both end in confirm(), which leaves the
// result in exportChosen and userId. RunConduitConfigDialog sets these two before Create and
// copies them back only after OK.
__CConduitConfigDlg_Base::__CConduitConfigDlg_Base(bool german) : german_(german)
{
    SetName("CConduitConfigDlg");
    WFormResource resource;
    resource.caption = Text(ConduitText::DialogCaption, german);
    // The English dialog has one explanation, so it is lower.
    resource.dialogRect = {0, 0, 324, german ? 210 : 176};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, [this](WObject*, WObject*, WEventData*) {
        // This runs after the constructor has returned, so the language comes from german_ and not
        // from the constructor's parameter.
        const auto text = [this](ConduitText id) { return std::string(Text(id, german_)); };
        // Rectangles are left, top, width and height. The first explanation ends at 126 + 42 = 168
        // and fits the height of 176; the second ends at 170 + 32 = 202 and needs 210. In English
        // the second label is still made, hidden and with a blank as its text.
        CreateControls(this, {
            {.slot = W_MEMBER(gb_sync), .id = 1006, .rect = {7, 7, 240, 112}, .text = text(ConduitText::GroupCaption)},
            {.slot = W_MEMBER(rb_export), .id = 1003, .rect = {17, 24, 222, 12}, .text = text(ConduitText::ExportOption)},
            {.slot = W_MEMBER(rb_nothing), .id = 1005, .rect = {17, 42, 222, 12}, .text = text(ConduitText::NothingOption)},
            {.slot = W_MEMBER(lbl_user), .id = 1009, .rect = {17, 68, 60, 10}, .text = text(ConduitText::UserLabel)},
            {.slot = W_MEMBER(cb_user), .id = 1007, .rect = {80, 66, 159, 100}, .style = WStyle::Sorted | WStyle::VScroll},
            {.slot = W_MEMBER(lbl_password), .id = 1010, .rect = {17, 90, 60, 10}, .text = text(ConduitText::PasswordLabel)},
            {.slot = W_MEMBER(tb_password), .id = 1008, .rect = {80, 88, 159, 12},
             .style = WStyle::Border | WStyle::Password},
            {.slot = W_MEMBER(lbl_explanation), .id = 1011, .rect = {7, 126, 240, 42},
             .style = WStyle::MultiLineCaption, .text = text(ConduitText::Explanation)},
            {.slot = W_MEMBER(lbl_explanation2), .id = 1012, .rect = {7, 170, 240, 32},
             .style = WStyle::MultiLineCaption | (german_ ? 0u : WStyle::Hidden),
             .text = german_ ? text(ConduitText::Explanation2) : std::string(" ")},
            {.slot = W_MEMBER(cb_ok), .id = 1, .rect = {256, 7, 60, 14}, .style = WStyle::DefaultButton,
             .text = text(ConduitText::OkButton)},
            {.slot = W_MEMBER(cb_cancel), .id = 2, .rect = {256, 25, 60, 14}, .text = text(ConduitText::CancelButton)},
        });
        return false;
    });
}

CConduitConfigDlg::CConduitConfigDlg(bool german, std::string dataSource)
    : __CConduitConfigDlg_Base(german), dataSource_(std::move(dataSource))
{
    // Dialog_Create uses the control pointers, which are null until the base class's Create
    // handler has made the controls, so it has to run after that one.
    InsertEventHandler(WEvent::Create, 1, this, &CConduitConfigDlg::Dialog_Create);
}

bool CConduitConfigDlg::Dialog_Create(WObject*, WEventData*)
{
    cb_ok->AddEventHandler(WEvent::Click, this, &CConduitConfigDlg::cb_ok_Click);
    cb_cancel->AddEventHandler(WEvent::Click, this, &CConduitConfigDlg::cb_cancel_Click);
    // A double-click on either option counts as OK and goes through the same user and password
    // checks.
    rb_export->AddEventHandler(WEvent::DoubleClick, this, &CConduitConfigDlg::rb_DoubleClick);
    rb_nothing->AddEventHandler(WEvent::DoubleClick, this, &CConduitConfigDlg::rb_DoubleClick);
    // Both buttons are set from the one flag, so one is checked and the other not at the start.
    rb_export->SetChecked(exportChosen);
    rb_nothing->SetChecked(!exportChosen);
    loadUsers();
    return false;
}

void CConduitConfigDlg::loadUsers()
{
    // The connection is declared before the query that points to it, so the query is destroyed
    // first.
    WTransaction connection;
    connection.SetDataSource(dataSource_);
    connection.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    WQuery users(&connection);
    // Without a list the dialog stays usable: the message appears, the combo box gets no entries
    // and "do nothing" can still be confirmed.
    if (!connection.Connect() || !users.Open("SELECT USERID, USERNAME FROM KONTAKTUSER")) {
        box(morlakon::kNoUserListText);
    } else {
        // Columns count from 1: the name is shown, and the id goes along as decimal text, which
        // confirm() reads back. An empty table adds nothing.
        for (bool on = users.MoveFirst(); on; on = users.MoveNext())
            cb_user->AddItem(users.GetString(2), std::to_string(users.GetLong(1)));
    }
    // -1 stands for no selection, which confirm() refuses for an export.
    cb_user->SetSelected(-1);
    tb_password->SetText("");
    cb_user->SelectValue(std::to_string(userId));
}

bool CConduitConfigDlg::cb_ok_Click(WObject*, WEventData*)
{
    confirm();
    return true;
}

bool CConduitConfigDlg::cb_cancel_Click(WObject*, WEventData*)
{
    EndDialog(IDCANCEL);
    return true;
}

bool CConduitConfigDlg::rb_DoubleClick(WObject*, WEventData*)
{
    confirm();
    return true;
}

void CConduitConfigDlg::confirm()
{
    exportChosen = rb_export->GetChecked();
    // Reset first, so that "do nothing" and each refused attempt below leave 0 here.
    userId = 0;
    if (!exportChosen) {
        EndDialog(IDOK);
        return;
    }
    const int selected = cb_user->GetSelected();
    // The returns after a message do not call EndDialog, so the user can correct the entry.
    if (selected < 0) {
        box(Text(ConduitText::SelectUser, german_));
        return;
    }
    const std::string id = cb_user->GetItemValue(selected);
    WTransaction connection;
    connection.SetDataSource(dataSource_);
    connection.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    // A failed connection gives the same message as a failed password check; the check needs the
    // connection and is skipped without it.
    if (!connection.Connect() ||
        !conduit::CheckUserPassword(connection, static_cast<int>(std::stol(id)), tb_password->GetText())) {
        box(Text(ConduitText::WrongPassword, german_));
        return;
    }
    userId = static_cast<std::uint32_t>(std::stoul(id));
    EndDialog(IDOK);
}

void CConduitConfigDlg::box(const std::string& text) { WMessageBox::Message(nullptr, morlakon::kBoxCaption, text, MB_OK); }

bool RunConduitConfigDialog(bool german, bool& exportChosen, std::uint32_t& userId)
{
    CConduitConfigDlg dialog(german);
    dialog.exportChosen = exportChosen;
    dialog.userId = userId;
    // confirm() may already have changed the dialog's fields before a Cancel, so the caller's
    // variables are written only after IDOK.
    if (dialog.Create(nullptr) != IDOK)
        return false;
    exportChosen = dialog.exportChosen;
    userId = dialog.userId;
    return true;
}
