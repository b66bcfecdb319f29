// The choice of the new owner: layout, the user list with the chosen user's groups, and the
// grant command that runs both grant dialogs.
#include "records/address/admin/grant_address_dialog.h"

#include "base/core/contact_services.h"
#include "base/ui/ui_text.h"
#include "platform/data/wquery.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "records/address/admin/grant_all_single_address_dialog.h"
#include "records/address/admin/grant_queries.h"

// Asks for the new owner of an address and hands the choice to a grant operation supplied by the
// caller. RunGrantAddress first settles the scope, all found addresses or the current one, then
// runs GrantAddressDialog and calls the operation only after OK. Inside the dialog, the Create
// handler fills the user list, and each selection stores UserId and UserName, loads that user's
// groups and enables OK. The caller reads those two members after the dialog has closed, so they
// count only when the end value is 1.
__GrantAddressDialog_Base::__GrantAddressDialog_Base()
{
    SetName("GrantAddressDialog");
    WFormResource resource;
    resource.caption = "Grant address";
    resource.dialogRect = {0, 0, 294, 203};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__GrantAddressDialog_Base::CreateChildren);
}

bool __GrantAddressDialog_Base::CreateChildren(WObject*, WEventData*)
{
    const unsigned list = WStyle::Border | WStyle::VScroll;
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_info), .id = 101, .rect = {10, 5, 275, 35}, .style = WStyle::MultiLineCaption},
        {.slot = W_MEMBER(lbl_users), .id = 102, .rect = {10, 45, 100, 8}},
        {.slot = W_MEMBER(lb_users), .id = 103, .rect = {10, 55, 100, 139}, .style = list},
        {.slot = W_MEMBER(lbl_user), .id = 104, .rect = {130, 58, 80, 8}},
        {.slot = W_MEMBER(tb_user), .id = 105, .rect = {215, 55, 70, 14},
         .style = WStyle::Border | WStyle::ReadOnly | WStyle::Disabled},
        {.slot = W_MEMBER(lbl_groups), .id = 106, .rect = {130, 75, 155, 20}, .style = WStyle::MultiLineCaption},
        {.slot = W_MEMBER(lb_groups), .id = 107, .rect = {131, 100, 154, 66}, .style = list | WStyle::Disabled},
        // Enter in the list confirms the user chosen there.
        {.slot = W_MEMBER(btn_ok), .id = 108, .rect = {130, 180, 50, 14},
         .style = WStyle::Disabled | WStyle::DefaultButton},
        {.slot = W_MEMBER(btn_cancel), .id = 109, .rect = {235, 180, 50, 14}},
    });
    return false;
}

GrantAddressDialog::GrantAddressDialog(ContactServices& services) : services_(services)
{
    // Has to run after CreateChildren, because it writes to the controls created there.
    InsertEventHandler(WEvent::Create, 1, this, &GrantAddressDialog::GrantAddressDialog_Create);
    AddEventHandler(WEvent::Destroy, this, &GrantAddressDialog::GrantAddressDialog_Destroy);
}

int GrantAddressDialog::Create(WForm* owner)
{
    return WDialog::Create(owner);
}

bool GrantAddressDialog::GrantAddressDialog_Create(WObject*, WEventData*)
{
    // Paired with UnregisterPopup in the Destroy handler; the services would otherwise keep a
    // pointer to a dialog that is gone.
    services_.RegisterPopup(this);
    SetText(GetUiText("grantaddr_caption"));
    btn_cancel->SetText(GetUiText("grantaddr_cancel"));
    btn_ok->SetText(GetUiText("grantaddr_ok"));
    lbl_groups->SetText(GetUiText("grantaddr_groups"));
    lbl_info->SetText(GetUiText("grantaddr_info"));
    lbl_user->SetText(GetUiText("grantaddr_user"));
    lbl_users->SetText(GetUiText("grantaddr_users"));
    lb_users->AddEventHandler(WEvent::SelectionChanged, this, &GrantAddressDialog::lb_users_SelectionChanged);
    btn_ok->AddEventHandler(WEvent::Click, this, &GrantAddressDialog::btn_ok_Click);
    btn_cancel->AddEventHandler(WEvent::Click, this, &GrantAddressDialog::btn_cancel_Click);

    const int version = services_.GetDatabaseVersion();
    // The statement depends on the database version, so it is built once here and reused for each
    // selected user. It must be ready before the first call of lb_users_SelectionChanged below.
    groupsStatement_ = addressadmin::GroupsOfUserStatement(addressadmin::kGrantGroupsQuery, version);
    if (version >= addressadmin::kPrimaryGroupOrderVersion)
        services_.WriteDebugLog("GrantAddressDialog::GrantAddressDialog_Create >= 4, ORDER by primgroup enabled", 4);

    // A query that cannot be opened leaves the list empty; only Cancel leaves the dialog then.
    if (services_.GetTransaction()) {
        // Column 2 is the name shown, column 1 the id kept as item data, which the selection
        // handler reads back as UserId.
        WQuery users(services_.GetTransaction());
        users.SetName("GrantAddressDialog::query_users");
        if (users.Open(addressadmin::kGrantUsersQuery))
            for (bool on = users.MoveFirst(); on; on = users.MoveNext())
                lb_users->AddItem(users.GetString(2), users.GetLong(1));
    }
    // A UserName set before Create preselects that user; a name that is not in the list leaves the
    // selection as it is.
    if (!UserName.empty()) {
        const int entry = lb_users->FindText(UserName);
        if (entry >= 0)
            lb_users->SetSelected(entry);
    }
    // Called directly so that a preselected user gets groups, name and an enabled OK button
    // without a click. With nothing selected it returns at once and OK stays disabled.
    lb_users_SelectionChanged(lb_users, nullptr);
    return false;
}

bool GrantAddressDialog::GrantAddressDialog_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

bool GrantAddressDialog::lb_users_SelectionChanged(WObject*, WEventData*)
{
    const int entry = lb_users->GetSelected();
    if (entry < 0)
        return false;
    UserId = static_cast<std::int32_t>(lb_users->GetItemData(entry));
    // Emptied before the query, so that a failed or empty result does not leave the previous
    // user's groups beside the new name.
    lb_groups->Clear();
    if (services_.GetTransaction()) {
        WQuery groups(services_.GetTransaction());
        groups.SetName("GrantAddressDialog::query_groups");
        groups.SetSQL(groupsStatement_);
        groups.SetParameter(1, WDataValue(static_cast<std::int64_t>(UserId)));
        if (groups.Open())
            for (bool on = groups.MoveFirst(); on; on = groups.MoveNext())
                lb_groups->AddItem(groups.GetString(2), groups.GetLong(1));
    }
    // Taken from the list entry together with UserId, so that id and name passed to the grant
    // operation belong to the same user.
    UserName = lb_users->GetItemText(entry);
    tb_user->SetText(UserName);
    btn_ok->Enable();
    return false;
}

bool GrantAddressDialog::btn_ok_Click(WObject*, WEventData*)
{
    // Id 0 stands for no user chosen; the dialog then stays open.
    if (UserId != 0)
        EndDialog(1);
    return false;
}

bool GrantAddressDialog::btn_cancel_Click(WObject*, WEventData*)
{
    EndDialog(0);
    return false;
}

GrantOutcome RunGrantAddress(WForm* owner, ContactServices& services, bool offerAllFound, std::int32_t resultCount,
                             const GrantOperation& grant)
{
    // Checked before any dialog opens, so the user is not asked for choices that nothing could
    // carry out.
    if (!grant)
        return GrantOutcome::Failed;
    // Stays false when the scope is not offered, so the command then applies to the current
    // address alone.
    bool allFound = false;
    if (offerAllFound) {
        GrantAllSingleAdressDialog scope(services);
        scope.SetResultCount(resultCount);
        const int choice = scope.Create(owner);
        // Tests for the two valid answers instead of for cancel, so that any other end value stops
        // the command as well.
        if (choice != addressadmin::kGrantAllFound && choice != addressadmin::kGrantCurrentAddress)
            return GrantOutcome::ScopeCancelled;
        allFound = choice == addressadmin::kGrantAllFound;
    }
    // Address 0 means every found address to the grant operation; without a current address
    // there is nothing single to grant.
    const std::int32_t addressId = allFound ? 0 : services.GetAddressId();
    // This check keeps the two meanings of 0 apart: a missing current address would otherwise
    // reach the grant operation as 0 and grant every found address.
    if (!allFound && addressId == 0)
        return GrantOutcome::NoAddress;
    GrantAddressDialog owners(services);
    // The end value is needed besides UserId, because selecting a user already sets UserId and
    // Cancel does not clear it.
    if (owners.Create(owner) != 1 || owners.UserId == 0)
        return GrantOutcome::OwnerCancelled;
    // A false result from the operation is reported as Failed, the same outcome as an empty
    // operation.
    return grant(addressId, owners.UserId, owners.UserName) ? GrantOutcome::Granted : GrantOutcome::Failed;
}
