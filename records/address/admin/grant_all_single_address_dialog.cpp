// The choice between the current address and all found addresses: layout, the information
// text with the current address's name, and the end values.
#include "records/address/admin/grant_all_single_address_dialog.h"

#include "base/core/contact_services.h"
#include "base/ui/ui_text.h"
#include "platform/data/wquery.h"
#include "platform/forms/wlayout.h"
#include "platform/win/format_message.h"
#include "records/address/admin/grant_queries.h"

#include <string>

// Asks in a modal dialog whether a grant covers one address or all found ones, and returns the
// answer as the dialog's end value. The base constructor registers CreateChildren, which fills the
// control pointers; the derived Create handler then sets the texts, looks up the current address's
// name and connects the buttons. ResultCount has to be set before Create, because the information
// text is built just once, while the dialog is being created.
__GrantAllSingleAdressDialog_Base::__GrantAllSingleAdressDialog_Base()
{
    SetName("GrantAllSingleAdressDialog");
    WFormResource resource;
    resource.caption = "Grant addresses";
    resource.dialogRect = {0, 0, 368, 102};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__GrantAllSingleAdressDialog_Base::CreateChildren);
}

bool __GrantAllSingleAdressDialog_Base::CreateChildren(WObject*, WEventData*)
{
    // rb_selected starts out checked, so pressing OK at once means the current address unless the
    // Create handler moves the mark.
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_info), .id = 101, .rect = {10, 5, 350, 25}, .style = WStyle::MultiLineCaption},
        {.slot = W_MEMBER(rb_selected), .id = 102, .rect = {40, 40, 300, 10}, .style = WStyle::Checked},
        {.slot = W_MEMBER(rb_all), .id = 103, .rect = {40, 55, 300, 10}},
        {.slot = W_MEMBER(btn_ok), .id = 104, .rect = {75, 80, 50, 14}, .style = WStyle::DefaultButton},
        {.slot = W_MEMBER(btn_cancel), .id = 105, .rect = {255, 80, 50, 14}},
    });
    return false;
}

GrantAllSingleAdressDialog::GrantAllSingleAdressDialog(ContactServices& services)
    : services_(services)
{
    // This handler must run after CreateChildren, since it uses control pointers that are null
    // until then.
    InsertEventHandler(WEvent::Create, 1, this, &GrantAllSingleAdressDialog::GrantAllSingleAdressDialog_Create);
    AddEventHandler(WEvent::Destroy, this, &GrantAllSingleAdressDialog::GrantAllSingleAdressDialog_Destroy);
}

bool GrantAllSingleAdressDialog::SetResultCount(std::int32_t count)
{
    ResultCount = count;
    return true;
}

int GrantAllSingleAdressDialog::Create(WForm* owner)
{
    return WDialog::Create(owner);
}

bool GrantAllSingleAdressDialog::GrantAllSingleAdressDialog_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    SetText(GetUiText("grantall_caption"));

    std::string name;
    const int addressId = services_.GetAddressId();
    // Without a current address or a transaction there is nothing to name, so the else branch
    // leaves "all" as the one choice. When the query yields no row, both choices stay and the name
    // is empty.
    if (addressId != 0 && services_.GetTransaction()) {
        WQuery query(services_.GetTransaction());
        query.SetName("GrantAllSingleAdressDialog::query_address");
        query.SetSQL(addressadmin::kGrantAddressQuery);
        query.SetParameter(1, WDataValue(static_cast<std::int64_t>(addressId)));
        if (query.Open() && query.MoveFirst())
            name = addressadmin::GrantAddressName(query.GetString(1), query.GetString(2), query.GetString(3));
        query.Close();
    } else {
        rb_selected->SetChecked(false);
        rb_all->SetChecked(true);
        rb_selected->Disable();
    }
    // The count is the first insert and the name the second; the UI text has to use them in that
    // order.
    lbl_info->SetText(win::formatMessage(GetUiText("grantall_info"), {ResultCount, name}));
    rb_all->SetText(GetUiText("grantall_all"));
    rb_selected->SetText(GetUiText("grantall_selected"));
    btn_ok->SetText(GetUiText("grantall_ok"));
    btn_cancel->SetText(GetUiText("grantall_cancel"));
    btn_ok->AddEventHandler(WEvent::Click, this, &GrantAllSingleAdressDialog::btn_ok_Click);
    btn_cancel->AddEventHandler(WEvent::Click, this, &GrantAllSingleAdressDialog::btn_cancel_Click);
    return false;
}

bool GrantAllSingleAdressDialog::GrantAllSingleAdressDialog_Destroy(WObject*, WEventData*)
{
    // Pairs with RegisterPopup in the Create handler.
    services_.UnregisterPopup(this);
    return false;
}

bool GrantAllSingleAdressDialog::btn_ok_Click(WObject*, WEventData*)
{
    // Reading rb_all alone is enough: with it unchecked, the result is kGrantCurrentAddress.
    EndDialog(rb_all->GetChecked() ? addressadmin::kGrantAllFound : addressadmin::kGrantCurrentAddress);
    return false;
}

bool GrantAllSingleAdressDialog::btn_cancel_Click(WObject*, WEventData*)
{
    EndDialog(addressadmin::kGrantCancelled);
    return false;
}
