// The field-caption rename dialog.
#include "tools/settings/rename_db_field.h"

#include "base/core/contact_services.h"
#include "base/rights/user_rights.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wevent.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"

#include <string>

// Lets an administrator give database fields new captions and writes them to an INI file. On
// creation the dialog loads the existing renames into a FieldRenames object, which then holds the
// working state; the field list and the rename list are views refilled from it after each change.
// Both lists carry group indexes of that object, which is how a selected row leads back to its
// field. Nothing reaches the file until OK, or Yes to the question that Cancel asks after changes.
__RenameDbField_Base::__RenameDbField_Base()
{
    SetName("RenameDbField");
    WFormResource resource;
    resource.caption = "Rename fields";
    resource.dialogRect = {0, 0, 380, 190};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__RenameDbField_Base::CreateChildren);
}

bool __RenameDbField_Base::CreateChildren(WObject*, WEventData*)
{
    // The combo box's height of 120 covers its open list, as in a Windows dialog template, so its
    // rectangle overlaps the rename list below. That list has a fixed-width font because ListLine
    // pads the captions with blanks to form columns.
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_rename_qorfields), .id = 101, .rect = {7, 7, 150, 8}},
        {.slot = W_MEMBER(cb_rename_qorfields), .id = 102, .rect = {7, 18, 150, 120}},
        {.slot = W_MEMBER(lbl_rename_newname), .id = 103, .rect = {223, 7, 150, 8}},
        {.slot = W_MEMBER(lbl_rename_renameto), .id = 104, .rect = {160, 20, 60, 8}, .style = WStyle::AlignRight},
        {.slot = W_MEMBER(tb_rename_newname), .id = 105, .rect = {223, 18, 150, 12}, .style = WStyle::Border,
         .textLimit = static_cast<int>(toolsettings::kNewNameLimit)},
        {.slot = W_MEMBER(btn_rename_rename), .id = 106, .rect = {223, 35, 73, 15}},
        {.slot = W_MEMBER(btn_rename_remove), .id = 107, .rect = {300, 35, 73, 15}},
        {.slot = W_MEMBER(lb_rename_renames), .id = 108, .rect = {7, 56, 366, 104}, .style = WStyle::Border,
         .font = "8.Courier New"},
        {.slot = W_MEMBER(btn_rename_ok), .id = 109, .rect = {223, 167, 73, 15}},
        {.slot = W_MEMBER(btn_rename_cancel), .id = 110, .rect = {300, 167, 73, 15}, .style = WStyle::CancelButton},
    });
    return false;
}

RenameDbField::RenameDbField(ContactServices& services) : services_(services)
{
    // The create handler must run after CreateChildren, since it works on the controls made there.
    // The base constructor has registered that one first.
    InsertEventHandler(WEvent::Create, 1, this, &RenameDbField::RenameDbField_Create);
    AddEventHandler(WEvent::Destroy, this, &RenameDbField::RenameDbField_Destroy);
}

int RenameDbField::Create(WForm* parent)
{
    return WDialog::Create(parent);
}

void RenameDbField::message(const std::string& text)
{
    HMessageBox::Message(this, GetText(), text);
}

bool RenameDbField::RenameDbField_Create(WObject*, WEventData*)
{
    // Paired with UnregisterPopup in the destroy handler, so that the services do not keep a
    // dialog that is gone.
    services_.RegisterPopup(this);
    SetText(GetUiText("rename_caption"));
    lbl_rename_qorfields->SetText(GetUiText("rename_qorfields"));
    cb_rename_qorfields->SetToolTip(GetUiText("rename_qorfields_tip"));
    lbl_rename_newname->SetText(GetUiText("rename_newname"));
    lbl_rename_renameto->SetText(GetUiText("rename_renameto"));
    tb_rename_newname->SetToolTip(GetUiText("rename_newname_tip"));
    btn_rename_rename->SetText(GetUiText("rename_rename"));
    btn_rename_remove->SetText(GetUiText("rename_remove"));
    btn_rename_ok->SetText(GetUiText("rename_ok"));
    btn_rename_cancel->SetText(GetUiText("rename_cancel"));
    cb_rename_qorfields->AddEventHandler(WEvent::SelectionChanged, this, &RenameDbField::cb_rename_qorfields_Select);
    btn_rename_rename->AddEventHandler(WEvent::Click, this, &RenameDbField::btn_rename_rename_Click);
    btn_rename_remove->AddEventHandler(WEvent::Click, this, &RenameDbField::btn_rename_remove_Click);
    btn_rename_ok->AddEventHandler(WEvent::Click, this, &RenameDbField::btn_rename_ok_Click);
    btn_rename_cancel->AddEventHandler(WEvent::Click, this, &RenameDbField::btn_rename_cancel_Click);

    // Made here and not in the constructor because the caller sets LanguageId only after
    // construction. Until this line has run renames_ is null, so Renames() must not be called
    // before the dialog is created.
    renames_ = std::make_unique<toolsettings::FieldRenames>(
        LanguageId, [this](std::string_view text, int level) { services_.WriteDebugLog(text, level); });
    lb_rename_renames->Clear();
    // Each row carries its group index, or -1 when the rename read from the file belongs to no
    // group of the current table. Such a row can be seen but not removed, and it is gone after the
    // next RebuildRenameList, which lists groups only.
    for (const auto& rename : renames_->LoadFromFile(FilePath))
        lb_rename_renames->AddItem(
            toolsettings::FieldRenames::ListLine(rename.caption, GetUiText("rename_renamedto"), rename.newName),
            rename.group ? static_cast<std::int64_t>(*rename.group) : -1);
    InitializeRURFields();
    changed_ = false;

    // The dialog stays open for reading: the three buttons that change or save are disabled, while
    // Cancel still works. As changed_ then stays false, Cancel closes without a question.
    if (!services_.CheckUserRight(apprights::RIGHT_ADMIN)) {
        message(GetUiText("rename_needadmin"));
        btn_rename_rename->Disable();
        btn_rename_remove->Disable();
        btn_rename_ok->Disable();
    }

    // A field that already has a new name is selected in the rename list, ready to be removed. A
    // field without one is picked in the field list instead. An unknown number selects nothing.
    if (const auto group = renames_->FindFieldNumber(FieldNumber)) {
        if (!renames_->NewName(*group).empty()) {
            for (int line = 0; line < lb_rename_renames->GetCount(); ++line)
                if (lb_rename_renames->GetItemData(line) == static_cast<std::int64_t>(*group))
                    lb_rename_renames->SetSelected(line);
        } else {
            // The group index can serve as the list position because InitializeRURFields adds the
            // groups in order. Picking the entry also runs cb_rename_qorfields_Select, which
            // copies the old caption into the text box.
            cb_rename_qorfields->PickEntry(static_cast<int>(*group));
        }
    }
    return false;
}

bool RenameDbField::RenameDbField_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

// Refills the field list; the field chosen before stays chosen.
void RenameDbField::InitializeRURFields()
{
    // Must be read before Clear, which drops the selection. The position stays valid because the
    // groups are added again in the same order; -1 for no selection is passed back as it is.
    const int selected = cb_rename_qorfields->GetSelected();
    cb_rename_qorfields->Clear();
    for (std::size_t g = 0; g < renames_->Groups().size(); ++g)
        cb_rename_qorfields->AddItem(renames_->Groups()[g].caption, std::to_string(g));
    cb_rename_qorfields->SetSelected(selected);
}

// Shows the renames as they stand in memory, saved or not. The row data is the group index that
// btn_rename_remove_Click needs.
void RenameDbField::RebuildRenameList()
{
    lb_rename_renames->Clear();
    for (const std::size_t g : renames_->RenamedGroups())
        lb_rename_renames->AddItem(toolsettings::FieldRenames::ListLine(renames_->Groups()[g].caption,
                                                                        GetUiText("rename_renamedto"),
                                                                        renames_->NewName(g)),
                                   static_cast<std::int64_t>(g));
}

bool RenameDbField::cb_rename_qorfields_Select(WObject*, WEventData* data)
{
    const int selected = cb_rename_qorfields->GetSelected();
    if (selected < 0) {
        services_.WriteDebugLog("RenameDbField::cb_rename_qorfields_Select - FieldData missing", 1);
        return false;
    }
    // The old caption is offered as the starting text, so a small correction needs no retyping.
    tb_rename_newname->SetText(cb_rename_qorfields->GetItemText(selected));
    // A field reached by keys or the wheel on the closed list is a step of the user's search
    // ("Fi" finds "Firmengröße"): the focus stays for the next letter. A pick from the open list,
    // or the field the dialog was opened for, moves on to the new caption.
    if (ByKey(data))
        return false;
    tb_rename_newname->SetFocus();
    // The old caption stands selected, so that what the user types replaces it.
    tb_rename_newname->SelectAll();
    return false;
}

bool RenameDbField::btn_rename_rename_Click(WObject*, WEventData*)
{
    const int selected = cb_rename_qorfields->GetSelected();
    if (selected < 0) {
        services_.WriteDebugLog("RenameDbField::btn_rename_rename_Click - field data missing", 1);
        message(GetUiText("rename_noselect"));
        cb_rename_qorfields->SetFocus();
        return false;
    }
    const std::string name = tb_rename_newname->GetText();
    // Besides unsuitable characters, IllegalCharacter also covers a name that is already a text of
    // the field table: with the German table "Tel 1" is refused this way. A refused name stays in
    // the text box for correction.
    switch (renames_->CheckNewName(name)) {
    case toolsettings::NameCheck::Empty:
        message(GetUiText("rename_nameempty"));
        return false;
    case toolsettings::NameCheck::IllegalCharacter:
        message(GetUiText("rename_illchar"));
        return false;
    case toolsettings::NameCheck::Ok:
        break;
    }
    // The position in the field list equals the group index, so it leads to the caption under
    // which the new name is filed. The file is not touched yet.
    renames_->SetNewName(renames_->Groups()[static_cast<std::size_t>(selected)].caption, name);
    InitializeRURFields();
    RebuildRenameList();
    tb_rename_newname->SetText({});
    changed_ = true;
    return false;
}

bool RenameDbField::btn_rename_remove_Click(WObject*, WEventData*)
{
    const int selected = lb_rename_renames->GetSelected();
    // Two cases end here: no row selected, and a row whose data is -1 because its rename matches
    // no group. Only the second is logged, but the user gets the same message for both.
    if (selected < 0 || lb_rename_renames->GetItemData(selected) < 0) {
        if (selected >= 0)
            services_.WriteDebugLog("RenameDbField::btn_rename_remove_Click - field data missing", 1);
        message(GetUiText("rename_noseldelete"));
        lb_rename_renames->SetFocus();
        return false;
    }
    // The row data has to be read before RebuildRenameList clears the list.
    renames_->ClearNewName(static_cast<std::size_t>(lb_rename_renames->GetItemData(selected)));
    changed_ = true;
    InitializeRURFields();
    RebuildRenameList();
    return false;
}

bool RenameDbField::SaveRenames()
{
    // The right is asked for again at the moment of saving, independently of the buttons disabled
    // when the dialog opened.
    if (!services_.CheckUserRight(apprights::RIGHT_ADMIN)) {
        message(GetUiText("rename_needadmin"));
        return false;
    }
    const toolsettings::FieldRenames::SaveResult result = renames_->Save(FilePath);
    // A failed backup is reported but does not decide the outcome; only result.saved does. Both
    // messages can therefore appear for one save.
    if (result.backupFailed)
        message(GetUiText("rename_failbackup"));
    if (!result.saved) {
        message(win::formatMessage(GetUiText("rename_faildelete"), {FilePath}));
        return false;
    }
    return true;
}

bool RenameDbField::btn_rename_ok_Click(WObject*, WEventData*)
{
    // After a refused or failed save the dialog stays open and keeps the renames in memory.
    if (SaveRenames())
        EndDialog(1);
    return false;
}

bool RenameDbField::btn_rename_cancel_Click(WObject*, WEventData*)
{
    // changed_ is set by each accepted rename or removal and is not reset when one undoes the
    // other, so the question appears in that case too.
    if (!changed_) {
        EndDialog(0);
        return false;
    }
    switch (HMessageBox::Ask(this, MB_YESNOCANCEL | MB_ICONQUESTION, GetText(), GetUiText("rename_querysave"))) {
    case IDYES:
        // A failed save does not close the dialog, so the renames are not lost; the answer Cancel
        // likewise returns to editing.
        if (SaveRenames())
            EndDialog(1);
        break;
    case IDNO:
        EndDialog(0);
        break;
    default:
        break;
    }
    return false;
}

int RunRenameDbField(WForm* owner, ContactServices& services, int fieldNumber)
{
    RenameDbField dialog(services);
    // The program directory must end with a separator, since the folder name is appended directly.
    dialog.FilePath = services.GetProgramDirectory() + "Database/RenameFields.INI";
    dialog.LanguageId = services.GetPrimaryLanguage();
    dialog.FieldNumber = fieldNumber;
    return dialog.Create(owner);
}
