// The event map of the address page's generated layer: which event of which control runs which
// operation of the page. The field-saving handlers are not part of it; the page's creation
// hook attaches them.
#include "records/address/address_form.h"

#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "records/address/address_page_fields.h"

// Attaches or detaches the page's event handlers as one set. Called with true, it adds each
// handler and keeps the object together with the token it got back; called with false, it uses
// those pairs to take the handlers off again. Attaching does not look for pairs already in the
// list, so calls with true and false should alternate, and the stored objects must still exist
// when the handlers are detached.
void __AddressForm_Base::RegisterEvents(bool on)
{
    if (!on) {
        for (const auto& [object, token] : eventTokens_)
            object->RemoveEventHandler(token);
        // With the list empty, a repeated call with false does nothing.
        eventTokens_.clear();
        return;
    }
    using Handler = bool (__AddressForm_Base::*)(WObject*, WEventData*);
    // A null control is passed over, so a page that lacks some controls still gets the handlers of
    // the others.
    auto add = [this](WObject* object, int event, Handler handler) {
        if (object)
            eventTokens_.emplace_back(object, object->AddEventHandler(event, this, handler));
    };
    using B = __AddressForm_Base;
    add(this, WEvent::User, &B::AddressForm_User);
    add(ch_address_private, WEvent::Click, &B::ch_address_Click);
    add(tb_address_ZIP, WEvent::TextChanged, &B::tb_address_ZIP_TextChanged);
    add(tb_address_email, WEvent::DoubleClick, &B::btn_address_email_Click);
    add(tb_address_www, WEvent::DoubleClick, &B::btn_address_www_Click);
    add(ch_address_headquarter, WEvent::Click, &B::SetHeadquarter);
    add(cb_address_headquarter, WEvent::ListFilled, &B::cb_address_headquarter_ListFilled);
    add(btn_address_setowner, WEvent::Click, &B::TakeOwnership);
    add(btn_CatchReturn, WEvent::Click, &B::btn_CatchReturn_Click);
    // One handler serves all four buttons; its WObject argument tells it which one was clicked.
    for (WControl* move : std::initializer_list<WControl*>{btn_address_movefirst, btn_address_movelast,
                                                           btn_address_moveprevious, btn_address_movenext})
        add(move, WEvent::Click, &B::btn_address_move_Click);
    add(btn_address_email, WEvent::Click, &B::btn_address_email_Click);
    add(btn_address_www, WEvent::Click, &B::btn_address_www_Click);
    add(btn_address_new, WEvent::Click, &B::NewAddress);
    add(btn_address_delete, WEvent::Click, &B::btn_address_delete_Click);
    add(btn_address_print, WEvent::Click, &B::PrintItem_Click);
    add(btn_address_nextaction, WEvent::Click, &B::btn_address_nextaction_Click);
    add(btn_address_newnextaction, WEvent::Click, &B::btn_address_newnextaction_Click);
    add(btn_address_clipboard, WEvent::Click, &B::CopyClipboard);
    add(btn_address_morefields, WEvent::Click, &B::btn_address_morefields_Click);
    add(btn_address_ccard_check, WEvent::Click, &B::btn_address_ccard_check_Click);
    for (WControl* dial : std::initializer_list<WControl*>{btn_address_phone1, btn_address_phone2,
                                                           btn_address_mobile})
        add(dial, WEvent::Click, &B::btn_address_phone_Click);
    add(btn_address_printform, WEvent::Click, &B::btn_address_rozavez_Click);
    // The field number of each entry is not needed here: Field_ContextMenu works it out from the
    // name of its source when the menu opens, because the panel shown by then also goes into the
    // lookup.
    for (const auto& [name, field] : addresspage::ContextMenuFields())
        add(FindControl(name), WEvent::ContextMenu, &B::Field_ContextMenu);
}
