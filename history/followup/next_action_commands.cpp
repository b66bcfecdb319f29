// The follow-up window's list commands: a new action (also the one an opener asked for), delete
// with the neighbour reselected, delete the completed actions, go to the action's address, the
// lock of the show-all filter, and the dispatch of buttons, keys and menu items.
#include "history/followup/next_action.h"

#include "base/core/contact_services.h"
#include "base/rights/login_info.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "history/followup/core/action_statements.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"

namespace {

constexpr int kDeleteKey = 46;
constexpr int kAddressPage = 1;

}  // namespace

void NextAction::NewAnonymousAction()
{
    Log("NextAction::btn_nextaction_new_Click - user clicked on NEW button", 4);
    if (HMessageBox::Ask(this, MB_ICONQUESTION | MB_YESNOCANCEL, GetUiText("nextaction_caption"),
                         GetUiText("nextaction_newanonymous")) != IDYES)
        return;
    AddressId = 0;
    (void)CreateNewAction(0);  // a refusal told its box; the window stays on the action it shows
}

bool NextAction::CreateNewAction(int addressId)
{
    if (!CheckPriviledges(3, true))
        return false;
    const unsigned id = services_.GetNextId("nextactions", "actionid");
    if (id == 0) {
        if (const std::string why = NoNewIdText(services_); !why.empty())
            HMessageBox::Message(this, GetUiText("nextaction_caption"), why);
        return false;
    }
    const int made = static_cast<int>(id);
    const apprights::LoginInfo* login = services_.GetCurrentLogin();
    std::vector<std::string> statements{
        followup::InsertStatement(made, addressId != 0 ? addressId : AddressId, login ? login->UserId : 0)};
    if (!ActionText.empty())
        statements.push_back(followup::InitialTextStatement(made, ActionText));
    if (!services_.WriteEdit(statements))
        return false;
    ActionId = made;
    Reload();
    return true;
}

void NextAction::DeleteSelected()
{
    if (ActionId == 0) {
        NoActionReply();
        return;
    }
    if (!CheckPriviledges(4, true))
        return;
    if (HMessageBox::Ask(this, MB_ICONERROR | MB_YESNOCANCEL, GetUiText("nextaction_caption"),
                         GetUiText("nextaction_confirmdelete")) != IDYES)
        return;
    const int doomed = ActionId;
    const int row = grid_nextaction->GetCurrentRow();
    const int rows = grid_nextaction->GetRowCount();
    if (rows > 1)
        grid_nextaction->SetCurrentRow(row == rows - 1 ? row - 1 : row + 1);
    services_.UpdateDB(followup::DeleteStatement(doomed));
    if (ActionId == doomed)
        ActionId = 0;
    Reload();
}

void NextAction::DeleteCompleted()
{
    if (!CheckPriviledges(6, false))
        return;
    if (HMessageBox::Ask(this, MB_ICONERROR | MB_YESNOCANCEL, GetUiText("nextaction_caption"),
                         GetUiText("nextaction_confirmdeletecomp")) != IDYES)
        return;
    services_.UpdateDB(followup::DeleteCompletedStatement());
    Reload();
}

void NextAction::GoToAddress()
{
    if (!MayLeaveAction())
        return;
    const int addressId = ActionId == 0 ? 0 : DisplayedInt("addressid");
    if (addressId == 0) {
        HMessageBox::Ask(this, MB_OK, GetText(), GetUiText("nextaction_noaddress"));
        return;
    }
    // An address the user may not read is not made current: the page on screen keeps showing
    // the record it shows, and stays the one its commands act on.
    const RecordOwner owner{DisplayedInt("userid"), DisplayedInt("groupid")};
    if (!services_.CheckUserRightOn(1, owner)) {
        HMessageBox::Ask(this, MB_OK, GetText(), GetUiText("nextaction_accessdenied"));
        Log("NextAction::btn_nextaction_gotoaddress_Click - no read access on address", 4);
        return;
    }
    // The user may stay on the record the main window shows: the window stays open.
    if (!services_.SetAddressId(addressId) || !services_.SetPersonId(0))
        return;
    services_.SetOwner(owner.userId, owner.groupId);
    if (hooks_.selectPage)
        hooks_.selectPage(kAddressPage);
    EndDialog(0);
}

void NextAction::ToggleShowAllLock()
{
    if (!CheckPriviledges(6, false))
        return;
    const std::string question = GetUiText("nextaction_showforall") + "\r\n\n" +
                                 GetUiText(showAllReleased_ ? "nextaction_showforall_yes" : "nextaction_showforall_no");
    const int answer = HMessageBox::Ask(this, MB_ICONQUESTION | MB_YESNOCANCEL, GetText(), question);
    const win::RegistryKey key(services_.GetRegistryRoot(), services_.GetSettingsKey());
    if (!services_.IsRegistryWritable() || key.create() != win::RegStatus::Ok) {
        Log("NextAction::btn_nextaction_lock_Click - creating registry folder failed", 1);
        HMessageBox::Error(this, GetText(), GetUiText("nextaction_failopenregistry"));
        return;
    }
    if (answer == IDYES || answer == IDNO) {
        if (key.setText("NextActionShowAllEnabled", answer == IDYES ? "1" : "0") != win::RegStatus::Ok) {
            Log("NextAction::btn_nextaction_lock_Click - writing value NextActionShowAllEnabled failed", 1);
            HMessageBox::Error(this, GetText(), GetUiText("nextaction_failwriteregistry"));
        } else {
            Log(answer == IDYES ? "NextAction::btn_nextaction_lock_Click - ShowAll fuer alle Benutzer freigegeben"
                                : "NextAction::btn_nextaction_lock_Click - ShowAll fuer normale Benutzer gesperrt",
                4);
        }
    }
    const auto stored = key.text("NextActionShowAllEnabled");
    showAllReleased_ = stored && std::atoi(stored->c_str()) != 0;
}

bool NextAction::Button_Click(WObject* source, WEventData*)
{
    if (source == btn_nextaction_cancel)
        Close();  // as the close box: an edit that cannot be stored is asked about first
    else if (source == btn_nextaction_new)
        NewAnonymousAction();
    else if (source == btn_nextaction_delete)
        DeleteSelected();
    else if (source == btn_nextaction_deletecompleted)
        DeleteCompleted();
    else if (source == btn_nextaction_gotoaddress)
        GoToAddress();
    else if (source == btn_nextaction_lock)
        ToggleShowAllLock();
    else if (source == btn_nextaction_done)
        CompleteSelected();
    else if (source == btn_nextaction_date)
        ShowDatePicker();
    else if (source == btn_nextaction_print)
        PrintMenu_Click(source, nullptr);
    return false;
}

bool NextAction::grid_nextaction_DoubleClick(WObject* source, WEventData*)
{
    if (source == tb_nextaction_dateaction)
        ShowDatePicker();
    else
        GoToAddress();
    return false;
}

bool NextAction::Control_KeyDown(WObject* source, WEventData* data)
{
    auto* key = dynamic_cast<WKeyEventData*>(data);
    if (!key || key->key != kDeleteKey)
        return false;
    if (source == tb_nextaction_dateaction) {
        // The emptied date is saved when the box loses the focus.
        tb_nextaction_dateaction->SetText("");
        return true;
    }
    DeleteSelected();
    return true;
}

bool NextAction::GridMenu_Click(WObject* source, WEventData*)
{
    auto* item = dynamic_cast<WMenuItem*>(source);
    const int id = item ? item->GetId() : 0;
    if (id == 10000)
        PostponeSelected(followup::Postpone::Day);
    else if (id == 10001)
        PostponeSelected(followup::Postpone::Week);
    else if (id == 10002)
        PostponeSelected(followup::Postpone::Month);
    else if (id == 10004 && hooks_.chooseColumns) {
        hooks_.chooseColumns(GetUiText("nextaction_sql") + followup::kNoRows, "NextActionGrid", language_);
        UpdateGrid();
        Reload();
    }
    return false;
}

bool NextAction::DateMenu_Click(WObject*, WEventData*)
{
    ShowDatePicker();
    return false;
}

bool NextAction::PrintMenu_Click(WObject* source, WEventData*)
{
    if (!hooks_.printList) {
        Log("NextAction::btn_nextaction_print_Click - printing the follow-up list is not available in this program", 2);
        return false;
    }
    // The button, its menu and their keys all come here: the print reads the actions as stored,
    // so a text kept for the action shown is asked about first, before the progress window
    // opens, as before any other way out of the action. Staying prints nothing.
    if (!MayLeaveAction())
        return false;
    // The button and item 10000 print alphabetically, item 10001 by date.
    auto* item = dynamic_cast<WMenuItem*>(source);
    const bool byDate = item && item->GetId() == 10001;
    hooks_.printList(GetFilter() + (byDate ? " ORDER BY nextactions.dateaction, Firma COLLATE LOCALE "
                                           : " ORDER BY Firma COLLATE LOCALE, nextactions.dateaction "),
                     ActionId != 0);
    return false;
}
