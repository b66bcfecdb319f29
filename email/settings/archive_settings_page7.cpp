// The sender page: the list of accepted sender addresses and its Add, Change and Remove buttons.
#include "email/settings/archive_settings_pages.h"

#include "base/ui/ui_text.h"
#include "email/settings/core/sender_list.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"

namespace {
// Lets the user edit a list of sender addresses whose only store on this page is the list box
// itself. Each button reads the list with GetAddresses, has a function of emailsettings alter that
// copy, and writes it back with showList if the function accepted the change. Which buttons can be
// pressed depends on the list, the selected row and the typed text, so UpdateButtons follows
// whenever one of these has changed through a handler here.
constexpr int kEnterKey = 13;  // the virtual key of Enter and Return
}  // namespace

EmailArchiveSettingsPage7::EmailArchiveSettingsPage7()
{
    InsertEventHandler(WEvent::Create, 1, this, &EmailArchiveSettingsPage7::Page7_Create);
}

bool EmailArchiveSettingsPage7::Page7_Create(WObject*, WEventData*)
{
    setTexts({{lbl_explanation, "emailarchive_p7_explanation"},
              {lbl_addresses, "emailarchive_p7_addresses"},
              {btn_add, "emailarchive_p7_add"},
              {btn_change, "emailarchive_p7_change"},
              {btn_remove, "emailarchive_p7_remove"},
              {lbl_newaddress, "emailarchive_p7_newaddress"}});
    lb_addresses->SetToolTip(GetUiText("emailarchive_p7_list_hint"));
    btn_add->SetToolTip(GetUiText("emailarchive_p7_add_hint"));
    btn_change->SetToolTip(GetUiText("emailarchive_p7_change_hint"));
    btn_remove->SetToolTip(GetUiText("emailarchive_p7_remove_hint"));
    lb_addresses->AddEventHandler(WEvent::SelectionChanged, this, &EmailArchiveSettingsPage7::lb_addresses_SelChange);
    btn_add->AddEventHandler(WEvent::Click, this, &EmailArchiveSettingsPage7::btn_add_Click);
    btn_change->AddEventHandler(WEvent::Click, this, &EmailArchiveSettingsPage7::btn_change_Click);
    btn_remove->AddEventHandler(WEvent::Click, this, &EmailArchiveSettingsPage7::btn_remove_Click);
    tb_newaddress->AddEventHandler(WEvent::TextChanged, this, &EmailArchiveSettingsPage7::tb_newaddress_Change);
    tb_newaddress->AddEventHandler(WEvent::KeyDown, this, &EmailArchiveSettingsPage7::tb_newaddress_KeyDown);
    // Sets the buttons' first state, before any event has come from the list or the text box.
    UpdateButtons();
    return false;
}

// Rebuilds the whole list box. The index to select counts in the new list, and -1 selects nothing.
void EmailArchiveSettingsPage7::showList(const std::vector<std::string>& addresses, int selected)
{
    lb_addresses->Clear();
    for (const std::string& address : addresses)
        lb_addresses->AddItem(address);
    lb_addresses->SetSelected(selected);
}

// The list passes through CleanSenderList first, so GetAddresses gives back the cleaned list, not
// necessarily the one handed in. The list box must already have been created.
void EmailArchiveSettingsPage7::SetAddresses(const std::vector<std::string>& addresses)
{
    showList(emailsettings::CleanSenderList(addresses), -1);
}

// Rows are read from top to bottom, so an address has the same index in the vector as in the list
// box. ChangeSender and RemoveSender rely on this when they are given GetSelected().
std::vector<std::string> EmailArchiveSettingsPage7::GetAddresses() const
{
    std::vector<std::string> addresses;
    for (int i = 0; i < lb_addresses->GetCount(); ++i)
        addresses.push_back(lb_addresses->GetItemText(i));
    return addresses;
}

void EmailArchiveSettingsPage7::UpdateButtons()
{
    const emailsettings::SenderButtons buttons =
        emailsettings::SenderButtonStates(GetAddresses(), lb_addresses->GetSelected(), tb_newaddress->GetText());
    btn_add->Enable(buttons.add);
    btn_change->Enable(buttons.change);
    btn_remove->Enable(buttons.remove);
}

bool EmailArchiveSettingsPage7::lb_addresses_SelChange(WObject*, WEventData*)
{
    const int selected = lb_addresses->GetSelected();
    // Puts the selected address into the box for editing; with no selection the box is emptied.
    tb_newaddress->SetText(selected >= 0 ? lb_addresses->GetItemText(selected) : std::string());
    UpdateButtons();
    return false;
}

bool EmailArchiveSettingsPage7::btn_add_Click(WObject*, WEventData*)
{
    std::vector<std::string> addresses = GetAddresses();
    // When AddSender refuses the text, the list and the typed text stay as they are, so the user
    // can go on editing.
    if (!emailsettings::AddSender(addresses, tb_newaddress->GetText()))
        return false;
    // The selected index is read as an argument, before showList clears the box, so it is still
    // the old one when it is set again.
    showList(addresses, lb_addresses->GetSelected());
    tb_newaddress->SetText({});
    UpdateButtons();
    return false;
}

bool EmailArchiveSettingsPage7::btn_change_Click(WObject*, WEventData*)
{
    std::vector<std::string> addresses = GetAddresses();
    if (!emailsettings::ChangeSender(addresses, lb_addresses->GetSelected(), tb_newaddress->GetText()))
        return false;
    showList(addresses, -1);
    UpdateButtons();
    return false;
}

bool EmailArchiveSettingsPage7::btn_remove_Click(WObject*, WEventData*)
{
    std::vector<std::string> addresses = GetAddresses();
    if (!emailsettings::RemoveSender(addresses, lb_addresses->GetSelected()))
        return false;
    // The old index would now point at another row: with A, B and C and B removed, index 1 would
    // be C. Nothing is selected instead, so a second click cannot take the next address by
    // accident.
    showList(addresses, -1);
    UpdateButtons();
    return false;
}

bool EmailArchiveSettingsPage7::tb_newaddress_Change(WObject*, WEventData*)
{
    UpdateButtons();
    return false;
}

// Enter in the box adds its text while Add would take it, so a typed sender is never left behind
// by a wizard that moves on; else the key goes on to the wizard.
bool EmailArchiveSettingsPage7::tb_newaddress_KeyDown(WObject*, WEventData* data)
{
    const auto* key = static_cast<const WKeyEventData*>(data);
    if (key->key != kEnterKey || key->shift || key->control || key->alt)
        return false;
    // Asks the same function with the same three inputs as UpdateButtons, so Enter and the Add
    // button agree on which text can be added.
    if (!emailsettings::SenderButtonStates(GetAddresses(), lb_addresses->GetSelected(), tb_newaddress->GetText()).add)
        return false;
    // A key held down sends repeats. They are still taken here, but only the first press clicks
    // Add.
    if (!key->repeat)
        btn_add->Click();
    return true;
}
