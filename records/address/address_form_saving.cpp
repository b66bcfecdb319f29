// Immediate saving of the address page's fields: the registry of editable controls, the page's
// rights test, and the save of a text box when it loses the focus, of a combo box when an entry
// is picked and of a check box at every click. The statements come from addresscore; a refused
// change always shows the stored value again.
#include "records/address/address_form.h"

#include "base/core/contact_services.h"
#include "base/rights/user_rights.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "records/address/core/address_name.h"
#include "records/address/core/field_bindings.h"
#include "records/address/core/field_save.h"
#include "records/address/core/soft_line_breaks.h"

#include <utility>

namespace {

constexpr int kLevelError = 1;
constexpr int kLevelImportant = 3;
constexpr int kLevelTrace = 4;

template <class Record, std::size_t N>
Record* firstFree(std::array<Record, N>& records)
{
    for (Record& slot : records)
        if (!slot.control)
            return &slot;
    return nullptr;
}

template <class Record, std::size_t N>
Record* findSlot(std::array<Record, N>& records, WObject* control)
{
    for (Record& slot : records)
        if (slot.control && slot.control == control)
            return &slot;
    return nullptr;
}

// Copies the layout's binding texts into the record and clears them on the control.
template <class Record>
void takeBinding(Record& record, WControl* control)
{
    const WBindingTexts& texts = control->GetBindingTexts();
    const addresscore::FieldBinding binding = addresscore::BindingFromTexts(texts.personMark, texts.column);
    record.column = binding.column;
    record.person = binding.person;
    control->ClearBindingTexts();
}

}  // namespace

void AddressForm::RegisterFieldControls()
{
    for (const addresscore::AddressPageField& field : addresscore::AddressPageFields()) {
        WControl* control = FindControl(field.control);
        switch (field.kind) {
        case addresscore::ControlKind::TextBox:
            if (auto* box = dynamic_cast<WTextBox*>(control)) {
                TextBoxCreate(box, true);
                box->AddEventHandler(WEvent::GotFocus, this, &AddressForm::TextBoxGotFocus);
                box->AddEventHandler(WEvent::LostFocus, this, &AddressForm::TextBoxLostFocus);
            }
            break;
        case addresscore::ControlKind::ComboBox:
            if (auto* combo = dynamic_cast<WComboBox*>(control)) {
                ComboBoxCreate(combo);
                combo->AddEventHandler(WEvent::GotFocus, this, &AddressForm::ComboBoxGotFocus);
                combo->AddEventHandler(WEvent::SelectionChanged, this, &AddressForm::ComboBoxSelect);
            }
            break;
        case addresscore::ControlKind::CheckBox:
            if (auto* box = dynamic_cast<WCheckBox*>(control)) {
                CheckBoxCreate(box);
                // The private box's owner test runs first and may end the chain.
                if (box == ch_address_private)
                    box->InsertEventHandler(WEvent::Click, 1, this, &AddressForm::CheckBoxClick);
                else
                    box->AddEventHandler(WEvent::Click, this, &AddressForm::CheckBoxClick);
            }
            break;
        }
    }
    for (WTextBox* shown : {tb_address_owner, tb_address_created, tb_address_changed})
        if (shown)
            TextBoxCreate(shown, false);
}

bool AddressForm::TextBoxCreate(WTextBox* control, bool columnRequired)
{
    TextBoxRecord* slot = firstFree(textBoxes_);
    if (!slot) {
        WriteLog("AddressForm::TextBoxCreate - to many TextBox controls in page", kLevelError);
        return false;
    }
    slot->control = control;
    takeBinding(*slot, control);
    if (columnRequired && slot->column.empty())
        WriteLog("AddressForm::TextBoxCreate - no dbfield supplied", kLevelError);
    return false;
}

bool AddressForm::ComboBoxCreate(WComboBox* control)
{
    ComboBoxRecord* slot = firstFree(comboBoxes_);
    if (!slot) {
        WriteLog("AddressForm::ComboBoxCreate - to many ComboBox controls in page", kLevelError);
        return false;
    }
    slot->control = control;
    takeBinding(*slot, control);
    if (slot->column.empty())
        WriteLog("AddressForm::ComboBoxCreate - no dbfield supplied", kLevelError);
    return false;
}

bool AddressForm::CheckBoxCreate(WCheckBox* control)
{
    CheckBoxRecord* slot = firstFree(checkBoxes_);
    if (!slot) {
        WriteLog("AddressForm::CheckBoxCreate - to many CheckBox controls in page", kLevelError);
        return false;
    }
    slot->control = control;
    takeBinding(*slot, control);
    if (slot->column.empty())
        WriteLog("AddressForm::CheckBoxCreate - no dbfield supplied", kLevelError);
    return false;
}

AddressForm::TextBoxRecord* AddressForm::FindTextBox(WObject* control) { return findSlot(textBoxes_, control); }
AddressForm::ComboBoxRecord* AddressForm::FindComboBox(WObject* control) { return findSlot(comboBoxes_, control); }
AddressForm::CheckBoxRecord* AddressForm::FindCheckBox(WObject* control) { return findSlot(checkBoxes_, control); }

bool AddressForm::CheckPriviledges(int operation, RecordOwner owner, bool showMessage)
{
    if (services_.CheckUserRightOn(operation, owner)) {
        WriteLog(win::formatMessage("AddressForm::CheckPriviledges - access granted for operation = %1!d!",
                                    {operation}),
                 kLevelTrace);
        return true;
    }
    WriteLog(win::formatMessage("AddressForm::CheckPriviledges - access denied for operation = %1!d!", {operation}),
             kLevelImportant);
    if (showMessage)
        PostMessageBox("address_caption", "address_accessdenied", MB_ICONSTOP);
    return false;
}

bool AddressForm::ResolveTarget(bool person, int addressId, std::int64_t& personId)
{
    personId = 0;
    if (addressId != 0 && person)
        personId = GetDefaultPersonId(addressId);
    if (addressId == 0 || (person && personId == 0)) {
        PostNoAddress();
        return false;
    }
    return true;
}

bool AddressForm::WriteStatements(const std::vector<std::string>& statements)
{
    // One edit is one unit: the write path logs a failure (and the main window tells of a
    // change that could not be stored, once), and the refresh that follows shows what was
    // stored.
    return services_.WriteEdit(statements);
}

std::optional<std::string> AddressForm::SalutationAfter(int cause, std::int64_t personId)
{
    if (!cb_address_title || !cb_address_salutation || !tb_address_surname || !tb_address_saluttext)
        return std::nullopt;
    const int titleIndex = cb_address_title->GetSelected();
    const auto titleId = static_cast<std::uint32_t>(titleIndex >= 0 ? cb_address_title->GetItemData(titleIndex) : 0);
    const std::optional<addresscore::SalutationChange> change = addresscore::RecomputeSalutation(
        services_.GetTransaction(), titleId, cb_address_salutation->GetText(),
        tb_address_surname->GetText(), tb_address_saluttext->GetText(),
        static_cast<addresscore::SalutationCause>(cause), personId);
    if (!change)
        return std::nullopt;
    tb_address_saluttext->SetText(change->text);
    return change->statement;
}

void AddressForm::ArmFieldControls()
{
    const int addressId = services_.GetAddressId();
    const RecordOwner owner = services_.GetOwner();
    for (TextBoxRecord& slot : textBoxes_) {
        if (!slot.control)
            continue;
        slot.oldValue = addresscore::RemoveSoftLineBreaks(slot.control->GetText());
        if (slot.unsaved && slot.addressIdAtFocus == addressId) {
            slot.control->SetText(*slot.unsaved);  // still to be saved: the stored value is the base
            continue;
        }
        slot.unsaved.reset();
        slot.addressIdAtFocus = addressId;
        slot.ownerAtFocus = owner;
    }
    for (ComboBoxRecord& slot : comboBoxes_) {
        if (!slot.control)
            continue;
        const int selected = slot.control->GetSelected();
        slot.oldValue = selected >= 0 ? slot.control->GetItemData(selected) : 0;
        slot.addressIdAtFocus = addressId;
        slot.ownerAtFocus = owner;
    }
}

void AddressForm::SavePendingEdit()
{
    WTextBox* box = pendingTextBox_;
    if (savingEdit_)
        return;  // the refresh after a save: nothing else is retried meanwhile
    savingPending_ = true;
    // The box with the focus, and every box that keeps a text whose save could not be stored,
    // while its address is still the current one (it was tried before the record changed).
    const int addressId = services_.GetAddressId();
    for (TextBoxRecord& slot : textBoxes_)
        if (slot.control && (slot.control == box || (slot.unsaved && slot.addressIdAtFocus == addressId)))
            SaveTextBox(slot);
    savingPending_ = false;
    pendingTextBox_ = box;  // it still has the focus
}

std::vector<KeptEdit> AddressForm::KeptEdits() const
{
    const int addressId = services_.GetAddressId();
    return KeptEditsOf(
        textBoxes_, [addressId](const TextBoxRecord& slot) { return slot.addressIdAtFocus == addressId; },
        [](const TextBoxRecord& slot) { return slot.addressIdAtFocus; });
}

void AddressForm::DiscardKeptEdits()
{
    if (DropKeptEdits(textBoxes_))
        Refresh();
}

bool AddressForm::MayEdit(int addressId, RecordOwner owner)
{
    const bool elsewhere = addressId != 0 && (savingPending_ || addressId != services_.GetAddressId());
    if (CheckPriviledges(apprights::RIGHT_EDIT, owner, !elsewhere))
        return true;
    if (elsewhere)
        PostMessageText("address_caption",
                        addresscore::RefusedEditText(GetUiText("address_accessdenied_other"),
                                                     services_.GetTransaction(), addressId),
                        MB_ICONSTOP);
    return false;
}

bool AddressForm::TextBoxGotFocus(WObject* source, WEventData*)
{
    TextBoxRecord* record = FindTextBox(source);
    if (!record) {
        WriteLog("AddressForm::TextBoxGotFocus - TextBox is not in list of TextBoxes", kLevelError);
        return false;
    }
    pendingTextBox_ = record->control;
    if (record->unsaved && record->addressIdAtFocus == services_.GetAddressId()) {
        WriteLog("AddressForm::TextBoxGotFocus, control: " + record->column + " (unsaved text)", kLevelTrace);
        return false;  // its base stays the stored value, so leaving the box saves the text again
    }
    record->unsaved.reset();
    record->oldValue = addresscore::RemoveSoftLineBreaks(record->control->GetText());
    record->addressIdAtFocus = services_.GetAddressId();
    record->ownerAtFocus = services_.GetOwner();
    WriteLog("AddressForm::TextBoxGotFocus, control: " + record->column, kLevelTrace);
    return false;
}

bool AddressForm::TextBoxLostFocus(WObject* source, WEventData*)
{
    TextBoxRecord* record = FindTextBox(source);
    if (!record)
        return false;
    if (pendingTextBox_ == record->control)
        pendingTextBox_ = nullptr;
    SaveTextBox(*record);
    return false;
}

void AddressForm::SaveTextBox(TextBoxRecord& slot)
{
    const bool wasSaving = std::exchange(savingEdit_, true);
    SaveText(&slot);
    savingEdit_ = wasSaving;
}

void AddressForm::SaveText(TextBoxRecord* record)
{
    WTextBox* box = record->control;
    // A saved text never keeps the places where the box wrapped its lines.
    const std::string textNow = addresscore::RemoveSoftLineBreaks(box->GetText());
    WriteLog("AddressForm::TextBoxLostFocus, control: " + record->column, kLevelTrace);
    const std::optional<std::string> value =
        addresscore::ChangedTextValue(record->oldValue, textNow);
    if (!value) {
        record->unsaved.reset();
        return;
    }
    std::int64_t personId = 0;
    if (!MayEdit(record->addressIdAtFocus, record->ownerAtFocus) ||
        !ResolveTarget(record->person, record->addressIdAtFocus, personId)) {
        // The stored value again, read anew.
        record->unsaved.reset();
        Refresh();
        return;
    }
    std::optional<std::string> salutation;
    if (box == tb_address_surname)
        salutation = SalutationAfter(static_cast<int>(addresscore::SalutationCause::Surname), personId);
    const bool saved = WriteStatements(addresscore::TextFieldStatements({record->column, record->person}, *value,
                                                                        {record->addressIdAtFocus, personId}, salutation));
    // A change that was not saved stays in the box, to be saved again.
    if (saved)
        record->unsaved.reset();
    else
        record->unsaved = textNow;
    Refresh();
}

bool AddressForm::ComboBoxGotFocus(WObject* source, WEventData*)
{
    ComboBoxRecord* record = FindComboBox(source);
    if (!record) {
        WriteLog("AddressForm::ComboBoxGotFocus - ComboBox is not in list of ComboBoxes", kLevelError);
        return false;
    }
    WriteLog("AddressForm::ComboBoxGotFocus - control: " + record->column, kLevelTrace);
    const int selected = record->control->GetSelected();
    record->oldValue = selected >= 0 ? record->control->GetItemData(selected) : 0;
    record->addressIdAtFocus = services_.GetAddressId();
    record->ownerAtFocus = services_.GetOwner();
    return false;
}

bool AddressForm::ComboBoxSelect(WObject* source, WEventData*)
{
    auto* combo = dynamic_cast<WComboBox*>(source);
    ComboBoxRecord* record = FindComboBox(source);
    if (!combo || !record) {
        WriteLog("AddressForm::ComboBoxSelect - control is not in list of controls", kLevelError);
        return false;
    }
    const int selected = combo->GetSelected();
    const addresscore::ComboValue value =
        addresscore::ComboSelection(selected, selected >= 0 ? combo->GetItemData(selected) : 0);
    WriteLog("AddressForm::ComboBoxSelect - control: " + record->column, kLevelTrace);
    if (value.id == record->oldValue)
        return false;
    std::int64_t personId = 0;
    if (!CheckPriviledges(apprights::RIGHT_EDIT, record->ownerAtFocus, true) ||
        !ResolveTarget(record->person, record->addressIdAtFocus, personId)) {
        // The screen never shows an unsaved value as if it were stored.
        Refresh();
        return false;
    }
    std::optional<std::string> salutation;
    if (combo == cb_address_title || combo == cb_address_salutation)
        salutation = SalutationAfter(static_cast<int>(addresscore::SalutationCause::TitleOrSalutation), personId);
    WriteStatements(addresscore::ValueFieldStatements({record->column, record->person}, value.sql,
                                                      {record->addressIdAtFocus, personId}, salutation));
    record->oldValue = value.id;
    Refresh();
    if (combo == cb_address_LKZ)
        RequestCity();
    return false;
}

bool AddressForm::CheckBoxClick(WObject* source, WEventData*)
{
    CheckBoxRecord* record = FindCheckBox(source);
    if (!record) {
        WriteLog("AddressForm::CheckBoxClick - control is not in list of controls", kLevelError);
        return true;
    }
    const std::string value = addresscore::CheckBoxValue(record->control->GetChecked());
    const int addressId = services_.GetAddressId();
    std::int64_t personId = 0;
    if (!CheckPriviledges(apprights::RIGHT_EDIT, services_.GetOwner(), true) ||
        !ResolveTarget(record->person, addressId, personId)) {
        Refresh();  // the box shows the stored state again at once
        return true;
    }
    WriteStatements(addresscore::ValueFieldStatements({record->column, record->person}, value, {addressId, personId}));
    Refresh();
    return true;
}
