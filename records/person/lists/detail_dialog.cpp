// The lookup-list editor window: layout, button states, selection, and the Add, Modify and
// Delete commands, which hand their checks and writes to the list's logic.
#include "records/person/lists/detail_dialog.h"

#include "base/core/contact_services.h"
#include "base/rights/user_rights.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "records/person/lists/list_dialog_support.h"


using listscore::ListKind;
using listscore::Outcome;

namespace {

// The layout is worked out before editor_ exists, so the kind comes from the key alone. A key that
// names no known list gives the plain layout.
ListKind kindOfKey(const std::string& key)
{
    const listscore::KnownList* list = listscore::FindKnownList(key);
    return list ? list->kind : ListKind::Plain;
}

}  // namespace

// Only prepares the form; the controls come later, when the Create event runs CreateChildren. The
// class name is a temporary caption that DetailDialog1_Create replaces with the list's own text.
__DetailDialog1_Base::__DetailDialog1_Base(const char* className, std::string key) : lbset_key(std::move(key))
{
    SetName(className);
    WFormResource resource;
    resource.caption = className;
    // Titles have a label above the name and the letter title below it.
    resource.dialogRect = {0, 0, 250, kindOfKey(lbset_key) == ListKind::Title ? 208 : 172};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__DetailDialog1_Base::CreateChildren);
}

// Builds the controls for the kind of list. The number box exists for branches alone, and the copy
// button, the letter title box and their labels for titles alone, so the other methods test these
// pointers before using them.
bool __DetailDialog1_Base::CreateChildren(WObject*, WEventData*)
{
    const ListKind kind = kindOfKey(lbset_key);
    const int top = kind == ListKind::Title ? 48 : 38;
    // Titles push the list down by 36 units, and their dialog is 36 units higher, so the list
    // keeps its height: 172 - 56 - 7 and 208 - 92 - 7 both give 109.
    const int listTop = kind == ListKind::Title ? 92 : 56;
    const int bottom = GetFormResource().dialogRect.height;
    const int nameLeft = kind == ListKind::Branch ? 43 : 7;
    // The row of boxes ends at 177, level with the list. A branch name starts at 43 and is 134
    // wide, behind a number box that ends at 39. A title name is 155 wide and ends at 162, which
    // leaves room for the copy button from 165 to 177.
    const int nameWidth = 170 - (nameLeft - 7) - (kind == ListKind::Title ? 15 : 0);
    std::vector<WControlEntry> table = {
        {.slot = W_MEMBER(tb_lbset), .id = 101, .rect = {nameLeft, top, nameWidth, 13}, .style = WStyle::Border},
        {.slot = W_MEMBER(lb_lbset), .id = 102, .rect = {7, listTop, 170, bottom - listTop - 7},
         .style = WStyle::Border | WStyle::VScroll | WStyle::SingleSelection},
        {.slot = W_MEMBER(btn_lbset_add), .id = 103, .rect = {184, top, 59, 14}},
        {.slot = W_MEMBER(btn_lbset_modify), .id = 104, .rect = {184, top + 18, 59, 14}},
        {.slot = W_MEMBER(btn_lbset_delete), .id = 105, .rect = {184, top + 36, 59, 14}, .style = WStyle::Disabled},
        {.slot = W_MEMBER(btn_lbset_close), .id = 107, .rect = {184, bottom - 21, 59, 14}},
        {.slot = W_MEMBER(lbl_lbset_intention), .id = 108, .rect = {7, 5, 236, 28},
         .style = WStyle::Border | WStyle::ReadOnly | WStyle::MultiLine | WStyle::NoTabStop},
    };
    // The number box and the copy button can share the id 109, since a list has one kind and never
    // gets both.
    if (kind == ListKind::Branch)
        table.push_back({.slot = W_MEMBER(tb_lbset_no), .id = 109, .rect = {7, top, 32, 13}, .style = WStyle::Border});
    if (kind == ListKind::Title) {
        table.push_back({.slot = W_MEMBER(btn_lbset_copy), .id = 109, .rect = {165, top, 12, 13}});
        table.push_back({.slot = W_MEMBER(lbl_lbset_salutaddress), .id = 110, .rect = {7, top - 10, 170, 9}});
        table.push_back({.slot = W_MEMBER(tb_lbset_salutletter), .id = 111, .rect = {7, top + 26, 170, 13},
                         .style = WStyle::Border, .textLimit = 32});
        table.push_back({.slot = W_MEMBER(lbl_lbset_salutletter), .id = 112, .rect = {7, top + 16, 170, 9}});
    }
    CreateControls(this, table);
    return false;
}

// The Create handler is put in at position 1 because it must run after CreateChildren, which the
// base constructor registered: it uses the controls made there. The services are held by reference
// and must outlive the window.
DetailDialog1::DetailDialog1(ContactServices& services, std::string key, const char* className)
    : __DetailDialog1_Base(className, std::move(key)), services_(services)
{
    InsertEventHandler(WEvent::Create, 1, this, &DetailDialog1::DetailDialog1_Create);
    AddEventHandler(WEvent::Destroy, this, &DetailDialog1::DetailDialog1_Destroy);
}

int DetailDialog1::Create(WForm* owner)
{
    return WDialog::Create(owner);
}

bool DetailDialog1::DetailDialog1_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    // The editor is made here, after the constructor, so nothing that runs before this point may
    // use editor_.
    editor_.emplace(services_, lbset_key);
    // Asked once when the window opens, and used for the button states. The editor tests the right
    // again at each write, so a button left enabled does not allow a change.
    administrator_ = services_.CheckUserRight(apprights::RIGHT_ADMIN);
    lbl_lbset_intention->SetText(editor_->Text("_intention"));
    btn_lbset_add->SetText(GetUiText("lbset_add"));
    btn_lbset_close->SetText(GetUiText("lbset_close"));
    btn_lbset_delete->SetText(GetUiText("lbset_delete"));
    btn_lbset_modify->SetText(GetUiText("lbset_modify"));
    SetText(editor_->Text("_caption"));

    tb_lbset->AddEventHandler(WEvent::TextChanged, this, &DetailDialog1::tb_lbset_Change);
    lb_lbset->AddEventHandler(WEvent::SelectionChanged, this, &DetailDialog1::lb_lbset_Change);
    btn_lbset_add->AddEventHandler(WEvent::Click, this, &DetailDialog1::btn_lbset_add_Click);
    btn_lbset_modify->AddEventHandler(WEvent::Click, this, &DetailDialog1::btn_lbset_modify_Click);
    btn_lbset_delete->AddEventHandler(WEvent::Click, this, &DetailDialog1::btn_lbset_delete_Click);
    btn_lbset_close->AddEventHandler(WEvent::Click, this, &DetailDialog1::btn_lbset_close_Click);
    if (tb_lbset_no)
        tb_lbset_no->AddEventHandler(WEvent::TextChanged, this, &DetailDialog1::tb_lbset_Change);
    if (tb_lbset_salutletter)
        tb_lbset_salutletter->AddEventHandler(WEvent::TextChanged, this, &DetailDialog1::tb_lbset_Change);
    // The copy button is created together with the two labels, so its presence is enough to know
    // that they exist.
    if (btn_lbset_copy) {
        btn_lbset_copy->AddEventHandler(WEvent::Click, this, &DetailDialog1::btn_lbset_copy_Click);
        btn_lbset_copy->SetMissingPicture(WStandardPicture::ArrowDown);
        lbl_lbset_salutaddress->SetText(editor_->Text("_address"));
        lbl_lbset_salutletter->SetText(editor_->Text("_letter"));
    }

    enableEditing(false);
    lbset_index = 0;
    lbset_id = 0;
    btn_lbset_delete->Enable(administrator_);
    RefreshList();
    return false;
}

bool DetailDialog1::DetailDialog1_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

// Add and Modify go on and off together, and stay off without the administrator right whatever the
// caller asks for. Delete follows the selection and is set elsewhere.
void DetailDialog1::enableEditing(bool on)
{
    btn_lbset_add->Enable(on && administrator_);
    btn_lbset_modify->Enable(on && administrator_);
}

bool DetailDialog1::tb_lbset_Change(WObject*, WEventData*)
{
    enableEditing(true);
    return false;
}

// Reads the list again and tries to select the entry whose id is in lbset_id, so a caller sets
// that id first to have a written entry selected.
void DetailDialog1::RefreshList()
{
    enableEditing(false);
    lb_lbset->Clear();
    editor_->Reload();
    // The items are added in the order of Entries(), so a position in the list box can be handed
    // to the editor as its index. Sorting or filtering the box would make Modify and Delete hit
    // the wrong entry.
    for (const listscore::ListEntry& entry : editor_->Entries())
        lb_lbset->AddItem(entry.text, entry.id);
    const int index = listscore::IndexAfterRefresh(editor_->Entries(), lbset_id);
    if (index >= 0) {
        lb_lbset->SetSelected(index);
        // Called directly to fill the boxes from the selected entry; the handler ignores its
        // parameters, so the null event data does no harm.
        lb_lbset_Change(lb_lbset, nullptr);
        btn_lbset_delete->Enable(administrator_);
    } else {
        // With nothing to select, Modify stays off, but text still standing in the name box can be
        // added as a new entry.
        btn_lbset_add->Enable(administrator_ && !tb_lbset->GetText().empty());
        btn_lbset_delete->Disable();
    }
}

bool DetailDialog1::lb_lbset_Change(WObject*, WEventData*)
{
    lbset_index = lb_lbset->GetSelected();
    const bool selected = lbset_index >= 0;
    lbset_id = selected ? lb_lbset->GetItemData(lbset_index) : 0;
    tb_lbset->SetText(selected ? lb_lbset->GetItemText(lbset_index) : std::string());
    // The id of a branch is its number, so it can be shown as it is; without a selection the box
    // shows 0.
    if (tb_lbset_no)
        tb_lbset_no->SetText(std::to_string(lbset_id));
    if (tb_lbset_salutletter)
        tb_lbset_salutletter->SetText(editor_->LetterTitle(lbset_id));
    // Must come after the boxes are filled, since a change event from filling them would turn Add
    // and Modify on although the user has typed nothing.
    enableEditing(false);
    btn_lbset_delete->Enable(administrator_);
    return false;
}

// Hands over the texts as typed; trimming and limiting the numbers are left to the editor. Fields
// without a box for this kind of list stay empty.
listscore::EntryInput DetailDialog1::input() const
{
    listscore::EntryInput in{tb_lbset->GetText(), {}, {}};
    if (tb_lbset_no)
        in.number = tb_lbset_no->GetText();
    if (tb_lbset_salutletter)
        in.letterTitle = tb_lbset_salutletter->GetText();
    return in;
}

// Shared end of Add and Modify. The id counts only after a successful write, so a refusal keeps
// the former selection. When RefreshAfterWrite returns true, the buttons go on again, because
// RefreshList turns them off and the entry left in the boxes could not be tried again.
void DetailDialog1::afterWrite(Outcome outcome, std::int64_t id)
{
    // The boxes show the numbers as they are written (or were refused).
    if (editor_->Kind() == ListKind::Size)
        tb_lbset->SetText(listscore::SizeText(tb_lbset->GetText()));
    // A typed 12000 turns into 9999 before the message appears, so the user sees the number the
    // message is about.
    if (tb_lbset_no)
        tb_lbset_no->SetText(std::to_string(listscore::BranchNumber(tb_lbset_no->GetText())));
    listsui::ShowOutcome(this, outcome);
    if (outcome == Outcome::Written)
        lbset_id = id;
    // The list shows what the database holds; a refused entry stays in the boxes.
    if (listsui::RefreshAfterWrite(outcome, {tb_lbset, tb_lbset_no, tb_lbset_salutletter}, [this] { RefreshList(); }))
        enableEditing(true);
}

bool DetailDialog1::btn_lbset_add_Click(WObject*, WEventData*)
{
    std::int64_t id = 0;
    const Outcome outcome = editor_->Add(input(), &id);
    afterWrite(outcome, id);
    return false;
}

// The id handed back can differ from the selected one: a branch moved from 5 to 8 returns 8, and
// the refreshed list then selects it under its new number. Without a selection the editor answers
// NothingSelected.
bool DetailDialog1::btn_lbset_modify_Click(WObject*, WEventData*)
{
    std::int64_t id = 0;
    const Outcome outcome = editor_->Modify(lb_lbset->GetSelected(), input(), &id);
    afterWrite(outcome, id);
    return false;
}

bool DetailDialog1::btn_lbset_delete_Click(WObject*, WEventData*)
{
    const int index = lb_lbset->GetSelected();
    // Asked before the confirmation, so that nobody is made to confirm a deletion that would be
    // refused anyway, such as that of the administrators' group.
    if (std::optional<Outcome> refusal = editor_->DeleteRefusal(index)) {
        listsui::ShowOutcome(this, *refusal);
        return false;
    }
    if (!listsui::ConfirmDelete(this))
        return false;
    const Outcome outcome = editor_->Delete(index);
    listsui::ShowOutcome(this, outcome);
    // Runs after a failed deletion too, so the list shows what the database holds in either case.
    RefreshList();
    return false;
}

bool DetailDialog1::btn_lbset_close_Click(WObject*, WEventData*)
{
    EndDialog(0);
    return false;
}

// Replaces whatever the letter title box held with the name. Nothing reaches the database until
// Add or Modify is pressed.
bool DetailDialog1::btn_lbset_copy_Click(WObject*, WEventData*)
{
    if (tb_lbset_salutletter)
        tb_lbset_salutletter->SetText(tb_lbset->GetText());
    return false;
}
