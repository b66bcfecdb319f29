// The user administration form: layout, texts, the loading of the selected user and the
// add, change, delete and group commands over appadmin::UserAdministration.
#include "app/admin/kontakt_user_form.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"

#include <algorithm>
#include <optional>

namespace {

// Shows the users in a list, loads the selected one into the name, password, rights and group
// controls, and passes the commands of the buttons to appadmin::UserAdministration. The base class
// makes the controls on the Create event; after that KontaktUser sets texts and handlers and fills
// the list. reloadList reads the users again and loads the row at position_, while refillGroups
// renews just the two group lists. The handlers share position_, selectedUserId_ and unsaved_,
// which loadSelectedUser sets, and loading_, which keeps its own writes to the controls from
// counting as edits.
constexpr const char* kCaptionTag = "user_caption";

}  // namespace

// Stores only the form description and the Create handler. The control members are filled by
// CreateChildren, so no constructor may use them.
__KontaktUser_Base::__KontaktUser_Base()
{
    SetName("KontaktUser");
    WFormResource resource;
    resource.caption = "User administration";
    resource.dialogRect = {0, 0, 340, 262};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__KontaktUser_Base::CreateChildren);
}

// The check boxes of a frame stand 52 units apart, at 124, 176, 228 and 280. The group and all
// frames have no create box, so 228 stays empty there and delete keeps its column. Apart from the
// two arrow buttons the controls get their texts later, in KontaktUser_Create.
bool __KontaktUser_Base::CreateChildren(WObject*, WEventData*)
{
    const unsigned box = WStyle::Border;
    const unsigned list = WStyle::Border | WStyle::VScroll;
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_user_seluser), .id = 101, .rect = {7, 7, 100, 8}},
        {.slot = W_MEMBER(lb_username), .id = 102, .rect = {7, 18, 100, 150}, .style = list | WStyle::Sorted},
        {.slot = W_MEMBER(btn_user_add), .id = 103, .rect = {7, 174, 48, 14}, .style = WStyle::Disabled},
        {.slot = W_MEMBER(btn_user_modify), .id = 104, .rect = {59, 174, 48, 14}, .style = WStyle::Disabled},
        {.slot = W_MEMBER(btn_user_delete), .id = 105, .rect = {7, 192, 48, 14}},
        {.slot = W_MEMBER(btn_user_groups), .id = 106, .rect = {59, 192, 48, 14}},
        // Escape and the close box close as the button does: with the question about unsaved changes.
        {.slot = W_MEMBER(btn_user_close), .id = 107, .rect = {7, 240, 100, 14}, .style = WStyle::CancelButton},
        {.slot = W_MEMBER(lbl_user_username), .id = 108, .rect = {118, 9, 80, 8}},
        {.slot = W_MEMBER(tb_user_username), .id = 109, .rect = {200, 7, 132, 12}, .style = box, .textLimit = 64},
        {.slot = W_MEMBER(lbl_user_password), .id = 110, .rect = {118, 25, 80, 8}},
        {.slot = W_MEMBER(tb_user_password), .id = 111, .rect = {200, 23, 132, 12}, .style = box | WStyle::Password},
        {.slot = W_MEMBER(lbl_user_password_confirm), .id = 112, .rect = {118, 41, 80, 8}},
        {.slot = W_MEMBER(tb_user_password_confirm), .id = 113, .rect = {200, 39, 132, 12},
         .style = box | WStyle::Password},
        // The three rights frames lie one below the other, each as wide as the column, so that
        // their titles show whole; the check boxes of one right stand in one column.
        {.slot = W_MEMBER(gb_user_rightsown), .id = 114, .rect = {118, 56, 214, 24}},
        {.slot = W_MEMBER(cb_user_rightsownread), .id = 115, .rect = {124, 67, 50, 10}},
        {.slot = W_MEMBER(cb_user_rightsownedit), .id = 116, .rect = {176, 67, 50, 10}},
        {.slot = W_MEMBER(cb_user_rightsowncreate), .id = 117, .rect = {228, 67, 50, 10}},
        {.slot = W_MEMBER(cb_user_rightsowndelete), .id = 118, .rect = {280, 67, 50, 10}},
        {.slot = W_MEMBER(gb_user_rightsgroup), .id = 119, .rect = {118, 82, 214, 24}},
        {.slot = W_MEMBER(cb_user_rightsgroupread), .id = 120, .rect = {124, 93, 50, 10}},
        {.slot = W_MEMBER(cb_user_rightsgroupedit), .id = 121, .rect = {176, 93, 50, 10}},
        {.slot = W_MEMBER(cb_user_rightsgroupdelete), .id = 122, .rect = {280, 93, 50, 10}},
        {.slot = W_MEMBER(gb_user_rightsall), .id = 123, .rect = {118, 108, 214, 24}},
        {.slot = W_MEMBER(cb_user_rightsallread), .id = 124, .rect = {124, 119, 50, 10}},
        {.slot = W_MEMBER(cb_user_rightsalledit), .id = 125, .rect = {176, 119, 50, 10}},
        {.slot = W_MEMBER(cb_user_rightsalldelete), .id = 126, .rect = {280, 119, 50, 10}},
        {.slot = W_MEMBER(lbl_user_group_avail), .id = 127, .rect = {118, 136, 90, 8}},
        {.slot = W_MEMBER(lb_user_groups_avail), .id = 128, .rect = {118, 147, 90, 107}, .style = list},
        {.slot = W_MEMBER(lbl_user_group_member), .id = 129, .rect = {242, 136, 90, 8}},
        {.slot = W_MEMBER(lb_user_group_member), .id = 130, .rect = {242, 147, 90, 107}, .style = list},
        {.slot = W_MEMBER(btn_user_addgroup), .id = 131, .rect = {212, 180, 26, 14}, .text = ">>>"},
        {.slot = W_MEMBER(btn_user_remgroup), .id = 132, .rect = {212, 200, 26, 14}, .text = "<<<"},
    });
    return false;
}

KontaktUser::KontaktUser(ContactServices& services) : services_(services)
{
    // The base constructor has already registered CreateChildren. This handler has to run after
    // it, because it uses the controls made there.
    InsertEventHandler(WEvent::Create, 1, this, &KontaktUser::KontaktUser_Create);
    AddEventHandler(WEvent::Destroy, this, &KontaktUser::KontaktUser_Destroy);
}

// The result of WDialog::Create is dropped and the caller gets 0 in every case, the same value the
// close button hands to EndDialog.
int KontaktUser::Create(WForm* owner)
{
    WDialog::Create(owner);
    return 0;
}

// The one place that ties a box to a right: loadSelectedUser and typedInput go by position, so
// index 4 is group read and index 9 is all delete. The list has ten boxes. A larger
// kUserRightCount would still compile and leave null pointers at the end, which the loops over the
// boxes would dereference, so a new right needs its box here.
std::array<WCheckBox*, appadmin::kUserRightCount> KontaktUser::rightBoxes() const
{
    // In the order of appadmin::UserRight.
    return {cb_user_rightsownread,   cb_user_rightsownedit,    cb_user_rightsowncreate, cb_user_rightsowndelete,
            cb_user_rightsgroupread, cb_user_rightsgroupedit,  cb_user_rightsgroupdelete,
            cb_user_rightsallread,   cb_user_rightsalledit,    cb_user_rightsalldelete};
}

bool KontaktUser::KontaktUser_Create(WObject*, WEventData*)
{
    // Paired with UnregisterPopup in the Destroy handler.
    services_.RegisterPopup(this);
    SetText(GetUiText(kCaptionTag));
    // A tag may occur more than once: the read, edit and delete texts each serve three boxes,
    // which the title of their frame tells apart.
    const std::pair<WWindow*, const char*> texts[] = {
        {lbl_user_seluser, "user_seluser"},
        {btn_user_add, "user_add"},
        {btn_user_modify, "user_modify"},
        {btn_user_delete, "user_delete"},
        {btn_user_groups, "user_groups"},
        {btn_user_close, "user_close"},
        {lbl_user_username, "user_username"},
        {lbl_user_password, "user_password"},
        {lbl_user_password_confirm, "user_password_confirm"},
        {gb_user_rightsown, "user_rightsown"},
        {cb_user_rightsownread, "user_rightsread"},
        {cb_user_rightsownedit, "user_rightsedit"},
        {cb_user_rightsowncreate, "user_rightscreate"},
        {cb_user_rightsowndelete, "user_rightsdelete"},
        {gb_user_rightsgroup, "user_rightsgroup"},
        {cb_user_rightsgroupread, "user_rightsread"},
        {cb_user_rightsgroupedit, "user_rightsedit"},
        {cb_user_rightsgroupdelete, "user_rightsdelete"},
        {gb_user_rightsall, "user_rightsall"},
        {cb_user_rightsallread, "user_rightsread"},
        {cb_user_rightsalledit, "user_rightsedit"},
        {cb_user_rightsalldelete, "user_rightsdelete"},
        {lbl_user_group_avail, "user_group_avail"},
        {lbl_user_group_member, "user_group_member"},
    };
    for (const auto& [window, tag] : texts)
        window->SetText(GetUiText(tag));
    btn_user_groups->SetToolTip(GetUiText("user_groups_tip"));
    btn_user_addgroup->SetToolTip(GetUiText("user_addgroup_tip"));
    btn_user_remgroup->SetToolTip(GetUiText("user_remgroup_tip"));

    lb_username->AddEventHandler(WEvent::SelectionChanged, this, &KontaktUser::lb_username_SelectionChanged);
    btn_user_add->AddEventHandler(WEvent::Click, this, &KontaktUser::btn_user_add_Click);
    btn_user_modify->AddEventHandler(WEvent::Click, this, &KontaktUser::btn_user_modify_Click);
    btn_user_delete->AddEventHandler(WEvent::Click, this, &KontaktUser::btn_user_delete_Click);
    btn_user_groups->AddEventHandler(WEvent::Click, this, &KontaktUser::btn_user_groups_Click);
    btn_user_close->AddEventHandler(WEvent::Click, this, &KontaktUser::btn_user_close_Click);
    btn_user_addgroup->AddEventHandler(WEvent::Click, this, &KontaktUser::btn_user_addgroup_Click);
    btn_user_remgroup->AddEventHandler(WEvent::Click, this, &KontaktUser::btn_user_remgroup_Click);
    // A double click can share the handler of the button, because that handler reads the selection
    // of the list and ignores its event arguments.
    lb_user_groups_avail->AddEventHandler(WEvent::DoubleClick, this, &KontaktUser::btn_user_addgroup_Click);
    lb_user_group_member->AddEventHandler(WEvent::DoubleClick, this, &KontaktUser::btn_user_remgroup_Click);
    tb_user_username->AddEventHandler(WEvent::TextChanged, this, &KontaktUser::nameChanged);
    tb_user_password->AddEventHandler(WEvent::TextChanged, this, &KontaktUser::rightsOrPasswordChanged);
    tb_user_password_confirm->AddEventHandler(WEvent::TextChanged, this, &KontaktUser::rightsOrPasswordChanged);
    for (WCheckBox* right : rightBoxes())
        right->AddEventHandler(WEvent::Click, this, &KontaktUser::rightsOrPasswordChanged);

    // Only logs. The version takes effect in refillGroups, which passes it to MemberGroups.
    if (services_.GetDatabaseVersion() >= 4)
        services_.WriteDebugLog("KontaktUser::KontaktUser_Create DBVersion >= 4, ORDER by primgroup enabled", 4);
    // Row 0 is the first choice; the handlers above are in place before this first load, so
    // loading_ has to shield it.
    position_ = 0;
    reloadList();
    return false;
}

bool KontaktUser::KontaktUser_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

// Built anew for each command, so the user id and default group are those at the time of the
// click. The callbacks hold a reference to the services, not to the form. The transaction is
// dereferenced without a test: RunKontaktUser opens the form only when there is one.
appadmin::UserAdministration KontaktUser::administration() const
{
    ContactServices& services = services_;
    appadmin::UserAdminServices admin;
    admin.updateDB = [&services](const std::string& statement) { return services.UpdateDB(statement); };
    admin.updateDBBatch = [&services](const std::vector<std::string>& statements) {
        return services.UpdateDBBatch(statements);
    };
    admin.nextId = [&services](const std::string& table, const std::string& column) {
        return services.GetNextId(table, column);
    };
    admin.loggedInUserId = services.GetUserId();
    admin.loggedInDefaultGroupId = services.GetDefaultGroupId();
    admin.log = [&services](std::string_view text, int level) { services.WriteDebugLog(text, level); };
    return appadmin::UserAdministration(*services.GetTransaction(), std::move(admin));
}

// Takes the texts as typed, neither trimmed nor compared; judging them is left to AddUser and
// ChangeUser, whose outcome the callers show. With only the first two boxes checked, rights[0] and
// rights[1] are true.
appadmin::UserInput KontaktUser::typedInput() const
{
    appadmin::UserInput input;
    input.name = tb_user_username->GetText();
    input.password = tb_user_password->GetText();
    input.confirmation = tb_user_password_confirm->GetText();
    const auto boxes = rightBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        input.rights[i] = boxes[i]->GetChecked();
    return input;
}

// Id 0 means that no user is loaded and gives null. The pointer leads into users_ and is valid
// only until reloadList clears that vector.
const appadmin::UserRecord* KontaktUser::selectedUser() const
{
    for (const appadmin::UserRecord& user : users_)
        if (user.userId == selectedUserId_ && selectedUserId_ != 0)
            return &user;
    return nullptr;
}

void KontaktUser::message(const std::string& textTag)
{
    HMessageBox::Message(this, GetUiText(kCaptionTag), GetUiText(textTag));
}

int KontaktUser::ask(const std::string& text)
{
    return HMessageBox::Ask(this, MB_YESNO, GetUiText(kCaptionTag), text);
}

// Reads the users again and loads one of them, which overwrites whatever is typed in the controls.
// Callers that want another row set position_ first.
void KontaktUser::reloadList()
{
    users_.clear();
    if (services_.GetTransaction())
        users_ = appadmin::LoadUsers(*services_.GetTransaction());
    lb_username->Clear();
    for (const appadmin::UserRecord& user : users_)
        lb_username->AddItem(user.userName, user.userId);
    // Keeps the row within the new list: position_ 4 becomes 3 when the last of five users is
    // gone. An empty list gives max(0, -1) = 0, and the next line then selects -1, no row.
    position_ = std::clamp(position_, 0, std::max(0, lb_username->GetCount() - 1));
    lb_username->SetSelected(lb_username->GetCount() > 0 ? position_ : -1);
    // Done here as well, because loadSelectedUser returns before its own Disable calls when the
    // list is empty.
    btn_user_modify->Disable();
    btn_user_add->Disable();
    loadSelectedUser();
}

// False means that no row is selected or its name is not in users_; the controls then keep their
// contents.
bool KontaktUser::loadSelectedUser()
{
    const int selected = lb_username->GetSelected();
    if (selected < 0)
        return false;
    // Remembered so that lb_username_SelectionChanged can go back to this row and reloadList can
    // select it again.
    position_ = selected;
    editedName_ = lb_username->GetItemText(selected);
    // The list is created with WStyle::Sorted, so a row number need not be the index in users_.
    // The record is looked up by its name instead, which relies on names being distinct.
    const auto user = std::find_if(users_.begin(), users_.end(),
                                   [this](const appadmin::UserRecord& u) { return u.userName == editedName_; });
    if (user == users_.end())
        return false;

    // Setting the texts can raise TextChanged. While this flag is set, the change handlers return
    // at once, so a freshly loaded user does not count as edited.
    loading_ = true;
    tb_user_username->SetText(user->userName);
    selectedUserId_ = user->userId;
    // Both password boxes start empty, so nothing typed for the previous user is carried over to
    // this one.
    tb_user_password->SetText("");
    tb_user_password_confirm->SetText("");
    const auto boxes = rightBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->SetChecked(user->rights[i]);
    loading_ = false;

    // Needs the selectedUserId_ set above; called earlier it would show the groups of the previous
    // user.
    refillGroups();
    btn_user_modify->Disable();
    btn_user_add->Disable();
    btn_user_delete->Enable(selectedUserId_ != appadmin::kAdministratorUserId);
    // From here on the controls count as unedited, and another row or the close button brings no
    // question.
    unsaved_ = false;
    return true;
}

// Both lists are emptied first, so without a transaction they stay empty. The group id goes along
// as item data, which the join and leave handlers read back. These call this method and not
// reloadList, so that a name or rights typed but not yet saved survive a change of groups.
void KontaktUser::refillGroups()
{
    lb_user_groups_avail->Clear();
    lb_user_group_member->Clear();
    if (!services_.GetTransaction())
        return;
    WTransaction& transaction = *services_.GetTransaction();
    for (const appadmin::GroupEntry& group : appadmin::AvailableGroups(transaction, selectedUserId_))
        lb_user_groups_avail->AddItem(group.groupName, group.groupId);
    for (const appadmin::GroupEntry& group :
         appadmin::MemberGroups(transaction, selectedUserId_, services_.GetDatabaseVersion()))
        lb_user_group_member->AddItem(group.groupName, group.groupId);
}

bool KontaktUser::lb_username_SelectionChanged(WObject*, WEventData*)
{
    // The list already shows the new row when the event arrives. With position_ 2 and a click on
    // row 5, any answer but Yes selects row 2 again and keeps the typed input; Yes loads row 5 and
    // drops it.
    if (unsaved_ && ask(GetUiText("user_unsaved_select")) != IDYES) {
        lb_username->SetSelected(position_);
        return false;
    }
    loadSelectedUser();
    return false;
}

// A new name can mean a new user or a renamed one, so both buttons are enabled.
bool KontaktUser::nameChanged(WObject*, WEventData*)
{
    if (loading_)
        return false;
    btn_user_add->Enable();
    btn_user_modify->Enable();
    unsaved_ = true;
    return false;
}

// Enables only the change button: as long as the name is untouched, adding would meet the name
// that is already there.
bool KontaktUser::rightsOrPasswordChanged(WObject*, WEventData*)
{
    if (loading_)
        return false;
    btn_user_modify->Enable();
    unsaved_ = true;
    return false;
}

bool KontaktUser::btn_user_add_Click(WObject*, WEventData*)
{
    using appadmin::UserOutcome;
    // The new user gets the rights the boxes show; the reload after the add shows what was stored.
    const appadmin::UserInput input = typedInput();
    std::int32_t newUserId = 0;
    // Created before the command, so that a refusal told while it runs is noticed and not followed
    // by a second box.
    const JournalRefusalWatch watch(services_);
    const UserOutcome outcome = administration().AddUser(input, &newUserId);
    switch (outcome) {
    case UserOutcome::Done: {
        // Read before the reload, which overwrites the text box. The ends are trimmed for the
        // search in the list, so " sales " is looked up as "sales".
        const std::string name = appadmin::TrimEnds(tb_user_username->GetText());
        unsaved_ = false;
        reloadList();
        // The row of the new name is known only once the sorted list is filled. If the first
        // reload stood at row 1 and the name is found at row 4, position_ becomes 4 and the second
        // reload loads the new user.
        const int entry = lb_username->FindText(name);
        if (entry >= 0) {
            position_ = entry;
            reloadList();
        }
        return false;
    }
    case UserOutcome::NameExists:
        // Yes changes the user selected in the list with the typed input, just as the change
        // button does.
        if (ask(GetUiText(appadmin::UserOutcomeText(outcome))) == IDYES)
            modifyUser();
        return false;
    case UserOutcome::NoId:
    case UserOutcome::HashFailed:
    case UserOutcome::WriteFailed:
        // A refusal of the journal (of the user or of its id) has told the user why already.
        if (!watch.Told())
            HMessageBox::Ask(this, MB_OK, GetUiText(kCaptionTag), GetUiText(appadmin::UserOutcomeText(outcome)));
        return false;
    // Input, buttons and unsaved_ stay as they are, so the user can correct the entry and try
    // again.
    default:
        message(appadmin::UserOutcomeText(outcome));
        return false;
    }
}

bool KontaktUser::btn_user_modify_Click(WObject*, WEventData*)
{
    modifyUser();
    return false;
}

void KontaktUser::modifyUser()
{
    using appadmin::UserOutcome;
    // Points into users_, so it must not be used after one of the reloads below. Without a loaded
    // user the command ends silently.
    const appadmin::UserRecord* user = selectedUser();
    if (!user)
        return;
    bool changedOwn = false;
    const JournalRefusalWatch watch(services_);
    const UserOutcome outcome = administration().ChangeUser(*user, typedInput(), &changedOwn);
    switch (outcome) {
    case UserOutcome::Done:
        unsaved_ = false;
        reloadList();
        // Told after the reload, so the box opens over the list as it is now stored.
        if (changedOwn)
            message("user_modifyown");
        return;
    case UserOutcome::WriteFailed:
        // The list shows what is stored; the failure is told once.
        unsaved_ = false;
        reloadList();
        if (!watch.Told())
            HMessageBox::Ask(this, MB_OK, GetUiText(kCaptionTag), GetUiText(appadmin::UserOutcomeText(outcome)));
        return;
    // Nothing is reloaded, so the typed input stays and still counts as unsaved. Both buttons are
    // off until the next edit: a new name enables both, a right or password only the change
    // button.
    case UserOutcome::NameOfOtherUser:
        message(appadmin::UserOutcomeText(outcome));
        btn_user_modify->Disable();
        btn_user_add->Disable();
        return;
    // The add button keeps its state, since the typed name can still be used for a new user.
    case UserOutcome::RenameAdministrator:
        message(appadmin::UserOutcomeText(outcome));
        btn_user_modify->Disable();
        return;
    default:
        message(appadmin::UserOutcomeText(outcome));
        return;
    }
}

bool KontaktUser::btn_user_delete_Click(WObject*, WEventData*)
{
    using appadmin::UserOutcome;
    // Id 0 means that no user is loaded. The administrator is tested here too, although loading
    // him already disables the button.
    if (selectedUserId_ == 0 || selectedUserId_ == appadmin::kAdministratorUserId)
        return false;
    // His records would be handed to himself and vanish with him.
    if (selectedUserId_ == services_.GetUserId()) {
        message(appadmin::UserOutcomeText(UserOutcome::OwnAccount));
        return false;
    }
    if (ask(GetUiText("user_confirmdelete")) != IDYES)
        return false;
    appadmin::UserAdministration admin = administration();
    // Counted before the deletion, because the numbers serve twice: in the question and in the
    // text of a refusal. The question comes if either is above zero: 0 reports and 12 addresses
    // ask, 0 and 0 do not.
    const auto [reports, addresses] = admin.CountOwnedRecords(selectedUserId_);
    if ((reports > 0 || addresses > 0)
        && ask(win::formatMessage(GetUiText("user_confirmowner"), {reports, addresses})) != IDYES)
        return false;
    const JournalRefusalWatch watch(services_);
    UserOutcome outcome = UserOutcome::DeleteFailed;
    // Lives outside the block because the cause is fetched while the hold exists, but shown only
    // after the hold has ended.
    std::optional<JournalRefusalCause> refused;
    {
        // A refusal of the journal is told in the deletion's own box, with what it would have
        // handed over.
        JournalRefusalHold held(services_, runkind::kUserDeletion);
        outcome = admin.DeleteUser(selectedUserId_);
        if (held.Refused())
            refused = services_.TakeJournalRefusalCause();
    }
    if (refused) {
        reloadList();
        HMessageBox::Error(this, GetUiText(kCaptionTag),
                           appadmin::UserDeletionRefusalText(refused->directory, refused->error,
                                                             refused->databaseReason, reports, addresses, GetUiText));
        return false;
    }
    switch (outcome) {
    case UserOutcome::Done:
        // position_ is unchanged, so after the deletion of row 2 the user from row 3 moves up and
        // is loaded. If the last row was deleted, reloadList falls back to the new last one.
        reloadList();
        return false;
    case UserOutcome::DeleteFailed:
        // The list is read again: it shows that nothing changed. A refusal of the journal has
        // told the user why already.
        reloadList();
        if (!watch.Told())
            HMessageBox::Ask(this, MB_OK, GetUiText(kCaptionTag), GetUiText(appadmin::UserOutcomeText(outcome)));
        return false;
    default:
        // The text is a C string; an empty one marks an outcome that is passed over without a box.
        if (*appadmin::UserOutcomeText(outcome))
            message(appadmin::UserOutcomeText(outcome));
        return false;
    }
}

bool KontaktUser::btn_user_groups_Click(WObject*, WEventData*)
{
    // The command may be empty, as RunKontaktUser takes whatever its caller hands over. It returns
    // nothing, so the list is read again whether or not groups were changed.
    if (EditGroupsCommand)
        EditGroupsCommand(this);
    reloadList();
    return false;
}

// With no row selected the group stays empty and JoinGroup is called all the same, so it decides
// the outcome and with it the text shown. The id comes from the item data, since the row number
// says nothing about the group.
bool KontaktUser::btn_user_addgroup_Click(WObject*, WEventData*)
{
    const int entry = lb_user_groups_avail->GetSelected();
    std::optional<std::int32_t> group;
    if (entry >= 0)
        group = static_cast<std::int32_t>(lb_user_groups_avail->GetItemData(entry));
    const appadmin::UserOutcome outcome = administration().JoinGroup(selectedUserId_, group);
    if (outcome == appadmin::UserOutcome::Done)
        refillGroups();
    else if (*appadmin::UserOutcomeText(outcome))
        message(appadmin::UserOutcomeText(outcome));
    return false;
}

// The counterpart for the member list: it takes the group from lb_user_group_member and leaves it
// to LeaveGroup whether the user may go. Only Done refills the lists; after another outcome they
// still show the stored state.
bool KontaktUser::btn_user_remgroup_Click(WObject*, WEventData*)
{
    const int entry = lb_user_group_member->GetSelected();
    std::optional<std::int32_t> group;
    if (entry >= 0)
        group = static_cast<std::int32_t>(lb_user_group_member->GetItemData(entry));
    const appadmin::UserOutcome outcome = administration().LeaveGroup(selectedUserId_, group);
    if (outcome == appadmin::UserOutcome::Done)
        refillGroups();
    else if (*appadmin::UserOutcomeText(outcome))
        message(appadmin::UserOutcomeText(outcome));
    return false;
}

bool KontaktUser::btn_user_close_Click(WObject*, WEventData*)
{
    // Any answer but Yes keeps the form open with its input. Yes closes it without saving, since
    // only the add and change commands write.
    if (unsaved_ && ask(GetUiText("user_unsaved_close")) != IDYES)
        return false;
    EndDialog(0);
    return false;
}

int RunKontaktUser(WForm* owner, ContactServices& services, std::function<void(WForm* owner)> editGroups)
{
    // Without a transaction the form does not open. The caller gets the same 0 as after a normal
    // close and cannot tell the two apart.
    if (!services.GetTransaction())
        return 0;
    KontaktUser form(services);
    // Set before Create, so the groups button finds the command as soon as the form is shown.
    form.EditGroupsCommand = std::move(editGroups);
    return form.Create(owner);
}
