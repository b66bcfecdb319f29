// The country-code editor window: layout, selection by the country id each line keeps, button
// states, the three commands and the default-country check box.
#include "records/person/lists/address_country_code.h"

#include "base/core/contact_services.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "records/person/lists/list_dialog_support.h"

using listscore::Outcome;

// Runs the dialog in which countries are added, changed and deleted and one of them is made the
// default. The base class lays out the controls, and the derived class fills and wires them when
// the window is created. The handlers pass the box texts to editor_, show its outcome and read the
// list again, so the window follows the database instead of patching its own lines. lbset_index,
// lbset_id and lbset_default hold the selected line, its country id and the stored default;
// lb_lbset_Change brings boxes and buttons in line with them.
__AddressCountryCode_Base::__AddressCountryCode_Base()
{
    SetName("AddressCountryCode");
    WFormResource resource;
    resource.caption = "AddressCountryCode";
    resource.dialogRect = {0, 0, 250, 190};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__AddressCountryCode_Base::CreateChildren);
}

bool __AddressCountryCode_Base::CreateChildren(WObject*, WEventData*)
{
    // Each slot names the member pointer that receives the created control, so the lb_, tb_ and
    // btn_ members are null until this handler has run.
    CreateControls(this, {
        {.slot = W_MEMBER(lb_lbset), .id = 101, .rect = {7, 80, 170, 103},
         .style = WStyle::Border | WStyle::VScroll | WStyle::SingleSelection, .font = "8.Courier New"},
        {.slot = W_MEMBER(lbl_lbset_country_code), .id = 102, .rect = {7, 38, 40, 9}},
        {.slot = W_MEMBER(tb_lbset_country_code), .id = 103, .rect = {7, 48, 40, 13}, .style = WStyle::Border},
        {.slot = W_MEMBER(lbl_lbset_country_name), .id = 104, .rect = {51, 38, 126, 9}},
        {.slot = W_MEMBER(tb_lbset_country_name), .id = 105, .rect = {51, 48, 126, 13}, .style = WStyle::Border},
        {.slot = W_MEMBER(btn_lbset_add), .id = 106, .rect = {184, 48, 59, 14}},
        {.slot = W_MEMBER(btn_lbset_modify), .id = 108, .rect = {184, 66, 59, 14}},
        {.slot = W_MEMBER(btn_lbset_delete), .id = 109, .rect = {184, 84, 59, 14}},
        {.slot = W_MEMBER(btn_lbset_close), .id = 110, .rect = {184, 169, 59, 14}},
        {.slot = W_MEMBER(lbl_lbset_intention), .id = 111, .rect = {7, 5, 236, 28},
         .style = WStyle::Border | WStyle::ReadOnly | WStyle::MultiLine | WStyle::NoTabStop},
        {.slot = W_MEMBER(ch_lbset_ccode_default), .id = 112, .rect = {7, 65, 170, 10}},
    });
    return false;
}

AddressCountryCode::AddressCountryCode(ContactServices& services) : services_(services), editor_(services)
{
    // Position 1 puts this handler behind CreateChildren, which the base constructor added first.
    // It uses the controls at once and would meet null pointers if it ran earlier.
    InsertEventHandler(WEvent::Create, 1, this, &AddressCountryCode::AddressCountryCode_Create);
    AddEventHandler(WEvent::Close, this, &AddressCountryCode::AddressCountryCode_Close);
    AddEventHandler(WEvent::Destroy, this, &AddressCountryCode::AddressCountryCode_Destroy);
}

int AddressCountryCode::Create(WForm* owner)
{
    return WDialog::Create(owner);
}

bool AddressCountryCode::AddressCountryCode_Create(WObject*, WEventData*)
{
    // Paired with UnregisterPopup in the Destroy handler.
    services_.RegisterPopup(this);
    // Must be read before RefreshList, whose selection handler compares it with the selected id to
    // set the check box.
    lbset_default = editor_.DefaultCountry();
    lbl_lbset_intention->SetText(GetUiText("lbset_countrycode_intention"));
    lbl_lbset_country_code->SetText(GetUiText("lbset_countrycode_code"));
    lbl_lbset_country_name->SetText(GetUiText("lbset_countrycode_name"));
    ch_lbset_ccode_default->SetText(GetUiText("lbset_countrycode_default"));
    btn_lbset_add->SetText(GetUiText("lbset_add"));
    btn_lbset_close->SetText(GetUiText("lbset_close"));
    btn_lbset_delete->SetText(GetUiText("lbset_delete"));
    btn_lbset_modify->SetText(GetUiText("lbset_modify"));
    SetText(GetUiText("lbset_countrycode_caption"));

    lb_lbset->AddEventHandler(WEvent::SelectionChanged, this, &AddressCountryCode::lb_lbset_Change);
    tb_lbset_country_code->AddEventHandler(WEvent::TextChanged, this, &AddressCountryCode::tb_lbset_Change);
    tb_lbset_country_name->AddEventHandler(WEvent::TextChanged, this, &AddressCountryCode::tb_lbset_Change);
    btn_lbset_add->AddEventHandler(WEvent::Click, this, &AddressCountryCode::btn_lbset_add_Click);
    btn_lbset_modify->AddEventHandler(WEvent::Click, this, &AddressCountryCode::btn_lbset_modify_Click);
    btn_lbset_delete->AddEventHandler(WEvent::Click, this, &AddressCountryCode::btn_lbset_delete_Click);
    ch_lbset_ccode_default->AddEventHandler(WEvent::Click, this, &AddressCountryCode::ch_lbset_ccode_default_Click);
    btn_lbset_close->AddEventHandler(WEvent::Click, this, &AddressCountryCode::btn_lbset_close_Click);

    // Selects the first line at the start. With the initial -1, RefreshList would fall back to the
    // last line.
    lbset_index = 0;
    RefreshList();
    return false;
}

bool AddressCountryCode::AddressCountryCode_Close(WObject*, WEventData*)
{
    // Looks for a stale default here too, so the check does not depend on the Close button being
    // used.
    CheckDefaultCountryCode();
    return false;
}

bool AddressCountryCode::AddressCountryCode_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

// Add and Modify are switched together: on once a box text is edited, off after a line is loaded.
// Delete is not included, as it depends on the selection alone.
void AddressCountryCode::enableEditing(bool on)
{
    btn_lbset_add->Enable(on);
    btn_lbset_modify->Enable(on);
}

bool AddressCountryCode::tb_lbset_Change(WObject*, WEventData*)
{
    enableEditing(true);
    return false;
}

void AddressCountryCode::RefreshList()
{
    // Buttons go off before the list is emptied; lb_lbset_Change switches Delete on again if a
    // country ends up selected.
    enableEditing(false);
    btn_lbset_delete->Disable();
    lb_lbset->Clear();
    editor_.Reload();
    // The id travels as item data, so a line can be traced to its country without relying on its
    // position or text.
    for (const listscore::CountryEntry& country : editor_.Entries())
        lb_lbset->AddItem(listscore::CountryLine(country.code, country.country), country.id);
    const int count = lb_lbset->GetCount();
    // The selection is kept by line number. If the last of five lines (index 4) was deleted, four
    // remain, index 4 is out of range and the new last line, 3, is taken.
    if (count > 0)
        lb_lbset->SetSelected(lbset_index >= 0 && lbset_index < count ? lbset_index : count - 1);
    // Called directly so that boxes and buttons are also brought up to date when the list is empty
    // and no line can be selected.
    lb_lbset_Change(lb_lbset, nullptr);
}

bool AddressCountryCode::lb_lbset_Change(WObject*, WEventData*)
{
    // A negative index means no selection; the id then becomes 0, which the other handlers treat
    // as no country.
    lbset_index = lb_lbset->GetSelected();
    lbset_id = lbset_index >= 0 ? lb_lbset->GetItemData(lbset_index) : 0;
    // The line keeps the country's id; a country the table no longer holds clears the boxes,
    // so no later Modify writes another country's values.
    const listscore::CountryEntry* country = editor_.Find(lbset_id);
    if (!country)
        lbset_id = 0;
    tb_lbset_country_code->SetText(country ? country->code : std::string());
    tb_lbset_country_name->SetText(country ? country->country : std::string());
    // Has to follow the two SetText calls: tb_lbset_Change answers a text change by switching the
    // buttons on, and a freshly loaded line is not an edit.
    enableEditing(false);
    btn_lbset_delete->Enable(lbset_id != 0);
    // Ids are compared as decimal text, the form DefaultCountry returns. An empty default
    // therefore matches no line.
    ch_lbset_ccode_default->SetChecked(lbset_id != 0 && lbset_default == std::to_string(lbset_id));
    return false;
}

bool AddressCountryCode::btn_lbset_add_Click(WObject*, WEventData*)
{
    // The new country's id is not asked for here, hence the nullptr.
    const Outcome outcome = editor_.Add(tb_lbset_country_code->GetText(), tb_lbset_country_name->GetText(),
                                        ch_lbset_ccode_default->GetChecked(), nullptr);
    listsui::ShowOutcome(this, outcome);
    // An Add may have made the new country the default or dropped it as the default: the box
    // shows the stored default from now on, not the one read before.
    lbset_default = editor_.DefaultCountry();
    // The check mark is taken down before the refresh, because RefreshList ends in
    // lb_lbset_Change, which sets the box for the selected line.
    const bool madeDefault = ch_lbset_ccode_default->GetChecked();
    if (refreshAfterWrite(outcome))
        ch_lbset_ccode_default->SetChecked(madeDefault);  // asked for again at the next try
    return false;
}

bool AddressCountryCode::btn_lbset_modify_Click(WObject*, WEventData*)
{
    // With nothing selected the click is ignored without a message; the editor would otherwise
    // report NothingSelected.
    if (lbset_id == 0)
        return false;
    const Outcome outcome = editor_.Modify(lbset_id, tb_lbset_country_code->GetText(), tb_lbset_country_name->GetText());
    listsui::ShowOutcome(this, outcome);
    refreshAfterWrite(outcome);
    return false;
}

bool AddressCountryCode::refreshAfterWrite(Outcome outcome)
{
    // The list shows what the database holds; a refused entry stays in the boxes.
    const bool kept = listsui::RefreshAfterWrite(outcome, {tb_lbset_country_code, tb_lbset_country_name},
                                                 [this] { RefreshList(); });
    // RefreshList has just switched Add and Modify off. As the refused entry is still in the
    // boxes, they come on again so it can be corrected and retried.
    if (kept)
        enableEditing(true);
    return kept;
}

bool AddressCountryCode::btn_lbset_delete_Click(WObject*, WEventData*)
{
    if (!listsui::ConfirmDelete(this))
        return false;
    // Deleting the default country leaves its id in the settings for now; CheckDefaultCountryCode
    // removes it when the dialog closes.
    if (lbset_id != 0)
        listsui::ShowOutcome(this, editor_.Delete(lbset_id));
    // The list is read again whatever the outcome, so it also catches up when the delete was
    // refused.
    RefreshList();
    return false;
}

// The handler acts on the state the box has after the click: checked makes the selected country
// the default, unchecked removes the default only if this country is the one stored.
bool AddressCountryCode::ch_lbset_ccode_default_Click(WObject*, WEventData*)
{
    if (lbset_id == 0) {
        ch_lbset_ccode_default->SetChecked(false);  // no country, no default
        return false;
    }
    if (ch_lbset_ccode_default->GetChecked())
        editor_.SetDefaultCountry(lbset_id);
    else if (std::to_string(lbset_id) == lbset_default)
        editor_.RemoveDefaultCountry();
    // Read back instead of assumed, since either write can be refused, for instance when the
    // registry is not writable.
    lbset_default = editor_.DefaultCountry();
    return false;
}

// DropStaleDefault may change the stored value, so the copy is read again afterwards.
void AddressCountryCode::CheckDefaultCountryCode()
{
    editor_.DropStaleDefault();
    lbset_default = editor_.DefaultCountry();
}

bool AddressCountryCode::btn_lbset_close_Click(WObject*, WEventData*)
{
    // The check runs before EndDialog, so DefaultCopy is up to date when the modal call returns.
    CheckDefaultCountryCode();
    EndDialog(0);
    return false;
}
