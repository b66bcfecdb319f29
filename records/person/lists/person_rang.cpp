// The rank-list editor window: layout, button states, selection and the three commands.
#include "records/person/lists/person_rang.h"

#include "base/core/contact_services.h"
#include "base/rights/user_rights.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "records/person/lists/core/known_lists.h"
#include "records/person/lists/list_dialog_support.h"

using listscore::Outcome;

// Builds the rank dialog and connects its boxes, list and buttons to the RankListEditor, which
// reads and writes the ranks. Typing enables Add and Modify; selecting a line copies the rank into
// the boxes and disables both again. After a write was tried the list is read again, and lbset_id
// carries the selected rank across that reload, since line positions shift when values change.
__PersonRang_Base::__PersonRang_Base()
{
    SetName("PersonRang");
    WFormResource resource;
    resource.caption = "PersonRang";
    resource.dialogRect = {0, 0, 250, 180};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__PersonRang_Base::CreateChildren);
}

bool __PersonRang_Base::CreateChildren(WObject*, WEventData*)
{
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_lbset_intention), .id = 101, .rect = {7, 5, 236, 28},
         .style = WStyle::Border | WStyle::ReadOnly | WStyle::MultiLine | WStyle::NoTabStop},
        {.slot = W_MEMBER(tb_lbset), .id = 102, .rect = {7, 48, 35, 13}, .style = WStyle::Border},
        {.slot = W_MEMBER(tb_lbset_description), .id = 103, .rect = {46, 48, 131, 13}, .style = WStyle::Border},
        {.slot = W_MEMBER(lb_lbset), .id = 104, .rect = {7, 66, 170, 107},
         .style = WStyle::Border | WStyle::VScroll | WStyle::SingleSelection, .font = "8.Courier New"},
        {.slot = W_MEMBER(lbl_lbset_description), .id = 105, .rect = {7, 38, 170, 9}},
        {.slot = W_MEMBER(btn_lbset_add), .id = 106, .rect = {184, 48, 59, 14}},
        {.slot = W_MEMBER(btn_lbset_modify), .id = 108, .rect = {184, 66, 59, 14}},
        {.slot = W_MEMBER(btn_lbset_delete), .id = 109, .rect = {184, 84, 59, 14}},
        {.slot = W_MEMBER(btn_Close), .id = 110, .rect = {184, 159, 59, 14}},
    });
    return false;
}

PersonRang::PersonRang(ContactServices& services) : services_(services), editor_(services)
{
    // Position 1 places this handler behind CreateChildren, which the base constructor registered.
    // PersonRang_Create uses the control pointers, and they are null until the children exist.
    InsertEventHandler(WEvent::Create, 1, this, &PersonRang::PersonRang_Create);
    AddEventHandler(WEvent::Destroy, this, &PersonRang::PersonRang_Destroy);
}

int PersonRang::Create(WForm* owner)
{
    return WDialog::Create(owner);
}

bool PersonRang::PersonRang_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    // Read once per opening; the button states follow this copy for as long as the dialog is up.
    administrator_ = services_.CheckUserRight(apprights::RIGHT_ADMIN);
    lbl_lbset_intention->SetText(GetUiText("lbset_rang_intention"));
    lbl_lbset_description->SetText(GetUiText("lbset_rang_description"));
    btn_lbset_add->SetText(GetUiText("lbset_add"));
    btn_lbset_modify->SetText(GetUiText("lbset_modify"));
    btn_lbset_delete->SetText(GetUiText("lbset_delete"));
    btn_Close->SetText(GetUiText("lbset_close"));
    SetText(GetUiText("lbset_rang_caption"));

    tb_lbset->AddEventHandler(WEvent::TextChanged, this, &PersonRang::tb_lbset_Change);
    tb_lbset_description->AddEventHandler(WEvent::TextChanged, this, &PersonRang::tb_lbset_Change);
    lb_lbset->AddEventHandler(WEvent::SelectionChanged, this, &PersonRang::lb_lbset_Change);
    btn_lbset_add->AddEventHandler(WEvent::Click, this, &PersonRang::btn_lbset_add_Click);
    btn_lbset_modify->AddEventHandler(WEvent::Click, this, &PersonRang::btn_lbset_modify_Click);
    btn_lbset_delete->AddEventHandler(WEvent::Click, this, &PersonRang::btn_lbset_delete_Click);
    btn_Close->AddEventHandler(WEvent::Click, this, &PersonRang::btn_Close_Click);

    // Must come before the Enable calls below, because it ends with Add and Modify disabled and
    // would undo them.
    RefreshList();
    // Right after opening the administrator has every command at hand.
    btn_lbset_add->Enable(administrator_);
    btn_lbset_modify->Enable(administrator_);
    btn_lbset_delete->Enable(administrator_);
    return false;
}

bool PersonRang::PersonRang_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

// Delete is left out, as it acts on the selected line and not on the boxes; lb_lbset_Change
// enables it.
void PersonRang::enableEditing(bool on)
{
    btn_lbset_add->Enable(on && administrator_);
    btn_lbset_modify->Enable(on && administrator_);
}

bool PersonRang::tb_lbset_Change(WObject*, WEventData*)
{
    enableEditing(true);
    return false;
}

void PersonRang::RefreshList()
{
    // Done first so that the early return below, with no line to select, also leaves Add and
    // Modify off until something is typed.
    enableEditing(false);
    lb_lbset->Clear();
    editor_.Reload();
    // Lines are added in the order of Entries(), so a list position is also an index into the
    // entries. lb_lbset_Change, Modify and Delete rely on this.
    for (const listscore::RankEntry& rank : editor_.Entries())
        lb_lbset->AddItem(listscore::RankLine(rank), rank.id);
    const int index = editor_.IndexAfterRefresh(lbset_id);
    if (index < 0)
        return;
    lb_lbset->SetSelected(index);
    // Called directly so that boxes, buttons and lbset_id follow the selection whether or not
    // SetSelected raises the event.
    lb_lbset_Change(lb_lbset, nullptr);
}

bool PersonRang::lb_lbset_Change(WObject*, WEventData*)
{
    lbset_index = lb_lbset->GetSelected();
    // With no line selected, or a position beyond the entries, the boxes and lbset_id keep what
    // they had.
    if (lbset_index < 0 || lbset_index >= static_cast<int>(editor_.Entries().size()))
        return false;
    const listscore::RankEntry& rank = editor_.Entries()[lbset_index];
    tb_lbset->SetText(std::to_string(rank.value));
    tb_lbset_description->SetText(rank.text);
    // Comes after both SetText calls, since a TextChanged they raise would enable Add and Modify
    // although the boxes equal the stored rank.
    enableEditing(false);
    btn_lbset_delete->Enable(administrator_);
    lbset_id = rank.id;
    return false;
}

bool PersonRang::btn_lbset_add_Click(WObject*, WEventData*)
{
    std::int64_t id = 0;
    const Outcome outcome = editor_.Add(tb_lbset->GetText(), tb_lbset_description->GetText(), &id);
    // Text that reads as 0, such as "none", is replaced by "0" to show the number it was taken
    // for. The editor has already received the text as typed.
    if (listscore::ReadNumber(tb_lbset->GetText()) == 0)
        tb_lbset->SetText("0");
    listsui::ShowOutcome(this, outcome);
    // The new id has to be in place before the reload, which looks for the line to select by it.
    // After a refused Add the former id stays.
    if (outcome == Outcome::Written)
        lbset_id = id;
    refreshAfterWrite(outcome);
    return false;
}

bool PersonRang::btn_lbset_modify_Click(WObject*, WEventData*)
{
    const Outcome outcome = editor_.Modify(lb_lbset->GetSelected(), tb_lbset->GetText(), tb_lbset_description->GetText());
    // Ends without message or reload, so the list and the selected rank stay as they are.
    if (outcome == Outcome::NoValue) {
        tb_lbset->SetText("0");
        return false;
    }
    listsui::ShowOutcome(this, outcome);
    refreshAfterWrite(outcome);
    return false;
}

// RefreshList leaves Add and Modify disabled; when the refused entry was put back into the boxes,
// they are enabled again for another try.
void PersonRang::refreshAfterWrite(Outcome outcome)
{
    // The list shows what the database holds; a refused entry stays in the boxes.
    if (listsui::RefreshAfterWrite(outcome, {tb_lbset, tb_lbset_description}, [this] { RefreshList(); }))
        enableEditing(true);
}

bool PersonRang::btn_lbset_delete_Click(WObject*, WEventData*)
{
    if (!listsui::ConfirmDelete(this))
        return false;
    const int index = lb_lbset->GetSelected();
    if (index < 0)
        return false;
    listsui::ShowOutcome(this, editor_.Delete(index));
    // After a deletion lbset_id still names the removed rank here. IndexAfterRefresh decides which
    // line follows, and lb_lbset_Change then stores the id of that line.
    RefreshList();
    return false;
}

bool PersonRang::btn_Close_Click(WObject*, WEventData*)
{
    EndDialog(0);
    return false;
}
