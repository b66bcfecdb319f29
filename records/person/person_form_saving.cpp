// Immediate saving of the person page's fields: the registry of editable controls, and the save
// of a text box when it loses the focus, of a combo box when an entry is picked and of a check
// box at every click, after the rights test. An edit is written for the person and address that
// were shown when the control got the focus and judged on that address's owner, even when the
// record cursor moved before the edit is saved; a refused change shows the stored value again.
#include "records/person/person_form.h"

#include "base/rights/user_rights.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "records/address/core/address_name.h"
#include "records/address/core/birthday_day_store.h"
#include "records/address/core/birthday_recalc.h"
#include "records/address/core/field_save.h"
#include "records/person/core/person_statements.h"

#include <utility>

namespace {

constexpr int kLevelError = 1;
constexpr int kLevelTrace = 4;

template <class Record, std::size_t N>
Record* findSlot(std::array<Record, N>& records, WObject* control)
{
    for (Record& slot : records)
        if (slot.control && slot.control == control)
            return &slot;
    return nullptr;
}

}  // namespace

template <class Record, class Control>
void PersonForm::RegisterControl(std::array<Record, kSlots>& table, Control* control, const char* kind)
{
    if (!control)
        return;
    for (Record& slot : table) {
        if (slot.control)
            continue;
        slot.control = control;
        slot.column = control->GetBindingTexts().column;
        control->ClearBindingTexts();
        if (slot.column.empty())
            WriteLog(std::string("PersonForm::") + kind + "Create - no dbfield supplied", kLevelError);
        return;
    }
    WriteLog(std::string("PersonForm::") + kind + "Create - to many " + kind + " controls in page", kLevelError);
}

void PersonForm::RegisterFieldControls()
{
    RegisterControl(checkboxes, ch_person_birthdate_remind, "CheckBox");
    if (ch_person_birthdate_remind)
        ch_person_birthdate_remind->AddEventHandler(WEvent::Click, this, &PersonForm::CheckBoxClick);
    for (WComboBox* combo : {cb_person_freeselection1, cb_person_func, cb_person_rang, cb_person_salutation,
                             cb_person_title}) {
        RegisterControl(comboboxes, combo, "ComboBox");
        if (!combo)
            continue;
        combo->AddEventHandler(WEvent::GotFocus, this, &PersonForm::ComboBoxGotFocus);
        combo->AddEventHandler(WEvent::SelectionChanged, this, &PersonForm::ComboBoxSelect);
    }
    for (WTextBox* box : {tb_person_addressline2, static_cast<WTextBox*>(tb_person_birthdate), tb_person_email,
                          tb_person_fax, tb_person_firstname, tb_person_freefield1, tb_person_info, tb_person_mobile,
                          tb_person_phone1, tb_person_phone2, tb_person_saluttext, tb_person_surname}) {
        RegisterControl(textboxes, box, "TextBox");
        if (!box)
            continue;
        box->AddEventHandler(WEvent::GotFocus, this, &PersonForm::TextBoxGotFocus);
        box->AddEventHandler(WEvent::LostFocus, this, &PersonForm::TextBoxLostFocus);
    }
}

PersonForm::TextBoxRecord* PersonForm::FindTextBox(WObject* control) { return findSlot(textboxes, control); }
PersonForm::ComboBoxRecord* PersonForm::FindComboBox(WObject* control) { return findSlot(comboboxes, control); }
PersonForm::CheckBoxRecord* PersonForm::FindCheckBox(WObject* control) { return findSlot(checkboxes, control); }

bool PersonForm::WriteStatements(const std::vector<std::string>& statements)
{
    // One edit is one unit: the write path logs a failure (and the main window tells of a
    // change that could not be stored, once), and the refresh that follows shows what was stored.
    return services_.WriteEdit(statements);
}

void PersonForm::SavePendingEdit()
{
    WTextBox* box = focus_textbox;
    if (savingEdit_)
        return;  // the refresh after a save: nothing else is retried meanwhile
    leavingPerson_ = true;
    // The box with the focus, and every box that keeps a text whose save could not be stored,
    // while its address is still the current one (it was tried before the record changed).
    const int addressId = services_.GetAddressId();
    for (TextBoxRecord& slot : textboxes)
        if (slot.control && (slot.control == box || (slot.unsaved && slot.addressId == addressId)))
            SaveTextBox(slot);
    leavingPerson_ = false;
    focus_textbox = box;  // it still has the focus
}

std::vector<KeptEdit> PersonForm::KeptEdits() const
{
    const int addressId = services_.GetAddressId();
    return KeptEditsOf(
        textboxes, [addressId](const TextBoxRecord& slot) { return slot.addressId == addressId; },
        [](const TextBoxRecord& slot) { return slot.personId; });
}

void PersonForm::DiscardKeptEdits()
{
    if (DropKeptEdits(textboxes))
        Refresh();
}

bool PersonForm::MayEdit(int addressId, RecordOwner owner)
{
    const bool elsewhere = addressId != 0 && (leavingPerson_ || addressId != services_.GetAddressId());
    if (CheckPriviledges(apprights::RIGHT_EDIT, owner, !elsewhere))
        return true;
    if (elsewhere)
        PostMessageText("person_caption", addresscore::RefusedEditText(GetUiText("address_accessdenied_other"),
                                                                       services_.GetTransaction(), addressId));
    return false;
}

void PersonForm::ArmFieldControls()
{
    const int addressId = services_.GetAddressId();
    const RecordOwner owner = services_.GetOwner();
    const auto arm = [&](auto& slot, auto value) {
        slot.oldValue = value;
        slot.personId = current_person_id;
        slot.addressId = addressId;
        slot.owner = owner;
    };
    for (TextBoxRecord& slot : textboxes) {
        if (!slot.control)
            continue;
        const bool keep = slot.unsaved && slot.personId == current_person_id && slot.personId != 0;
        arm(slot, slot.control->GetText());
        if (keep)
            slot.control->SetText(*slot.unsaved);  // still to be saved: the stored value is the base
        else
            slot.unsaved.reset();
    }
    for (ComboBoxRecord& slot : comboboxes)
        if (slot.control) {
            const int selected = slot.control->GetSelected();
            arm(slot, selected >= 0 ? slot.control->GetItemData(selected) : std::int64_t{0});
        }
}

std::optional<std::string> PersonForm::SalutationAfter(bool fromSurname, int personId)
{
    if (!cb_person_title || !cb_person_salutation || !tb_person_surname || !tb_person_saluttext)
        return std::nullopt;
    const int titleIndex = cb_person_title->GetSelected();
    const auto titleId = static_cast<std::uint32_t>(titleIndex >= 0 ? cb_person_title->GetItemData(titleIndex) : 0);
    const auto cause = fromSurname ? addresscore::SalutationCause::Surname
                                   : addresscore::SalutationCause::TitleOrSalutation;
    std::optional<addresscore::SalutationChange> change = addresscore::RecomputeSalutation(
        services_.GetTransaction(), titleId, cb_person_salutation->GetText(), tb_person_surname->GetText(),
        tb_person_saluttext->GetText(), cause, personId);
    if (!change)
        return std::nullopt;
    tb_person_saluttext->SetText(change->text);
    return change->statement;
}

bool PersonForm::TextBoxGotFocus(WObject* source, WEventData*)
{
    focus_textbox = dynamic_cast<WTextBox*>(source);
    TextBoxRecord* record = FindTextBox(source);
    if (!record) {
        WriteLog("PersonForm::TextBoxGotFocus - TextBox is not in list of TextBoxes", kLevelError);
        return false;
    }
    if (record->unsaved && record->personId == current_person_id)
        return false;  // its base stays the stored value, so leaving the box saves the text again
    record->unsaved.reset();
    record->oldValue = record->control->GetText();
    record->personId = current_person_id;
    record->addressId = services_.GetAddressId();
    record->owner = services_.GetOwner();
    return false;
}

bool PersonForm::TextBoxLostFocus(WObject* source, WEventData*)
{
    if (!focus_textbox)
        return false;
    focus_textbox = nullptr;
    if (TextBoxRecord* record = FindTextBox(source))
        SaveTextBox(*record);
    return false;
}

void PersonForm::SaveTextBox(TextBoxRecord& slot)
{
    const bool wasSaving = std::exchange(savingEdit_, true);
    if (slot.control == tb_person_birthdate)
        SaveBirthdate(slot);
    else
        SaveText(slot);
    savingEdit_ = wasSaving;
}

void PersonForm::SaveText(TextBoxRecord& slot)
{
    TextBoxRecord* record = &slot;
    WTextBox* box = record->control;
    WriteLog("PersonForm::TextBoxLostFocus, control: " + record->column, kLevelTrace);
    const std::optional<std::string> value = addresscore::ChangedTextValue(record->oldValue, box->GetText());
    if (!value) {
        record->unsaved.reset();
        return;
    }
    if (!MayEdit(record->addressId, record->owner)) {
        record->unsaved.reset();
        box->SetText(record->oldValue);
        return;
    }
    if (record->personId == 0) {
        PostNoPerson();
        record->unsaved.reset();
        box->SetText(record->oldValue);
        return;
    }
    std::optional<std::string> salutation;
    // The salutation follows a new surname only while the box still shows that person.
    if (box == tb_person_surname && record->personId == current_person_id)
        salutation = SalutationAfter(true, record->personId);
    const std::string typed = box->GetText();
    // A change that could not be stored stays in the box, to be saved again.
    if (WriteStatements(personcore::PersonTextStatements(record->column, *value, record->personId, record->addressId,
                                                         salutation)))
        record->unsaved.reset();
    else
        record->unsaved = typed;
    Refresh();
}

bool PersonForm::ComboBoxGotFocus(WObject* source, WEventData*)
{
    ComboBoxRecord* record = FindComboBox(source);
    if (!record) {
        WriteLog("PersonForm::ComboBoxGotFocus - ComboBox is not in list of ComboBoxes", kLevelError);
        return false;
    }
    const int selected = record->control->GetSelected();
    record->oldValue = selected >= 0 ? record->control->GetItemData(selected) : 0;
    record->personId = current_person_id;
    record->addressId = services_.GetAddressId();
    record->owner = services_.GetOwner();
    return false;
}

bool PersonForm::ComboBoxSelect(WObject* source, WEventData*)
{
    ComboBoxRecord* record = FindComboBox(source);
    if (!record) {
        WriteLog("PersonForm::ComboBoxSelect - control is not in list of controls", kLevelError);
        return false;
    }
    if (bInRefresh)
        return false;  // the page shows a stored value, nobody picked it
    WComboBox* combo = record->control;
    const int selected = combo->GetSelected();
    const addresscore::ComboValue value =
        addresscore::ComboSelection(selected, selected >= 0 ? combo->GetItemData(selected) : 0);
    WriteLog("PersonForm::ComboBoxSelect - control: " + record->column, kLevelTrace);
    if (value.id == record->oldValue)
        return false;
    if (!CheckPriviledges(apprights::RIGHT_EDIT, record->owner, true)) {
        Refresh();  // the screen never shows an unsaved value as if it were stored
        return false;
    }
    if (record->personId == 0) {
        PostNoPerson();
        Refresh();
        return false;
    }
    std::optional<std::string> salutation;
    if ((combo == cb_person_title || combo == cb_person_salutation) && record->personId == current_person_id)
        salutation = SalutationAfter(false, record->personId);
    WriteStatements(addresscore::ValueFieldStatements({record->column, true}, value.sql,
                                                      {record->addressId, record->personId}, salutation));
    record->oldValue = value.id;
    Refresh();
    return false;
}

bool PersonForm::CheckBoxClick(WObject* source, WEventData*)
{
    CheckBoxRecord* record = FindCheckBox(source);
    if (!record) {
        WriteLog("PersonForm::CheckBoxClick - control is not in list of controls", kLevelError);
        return false;
    }
    const std::string value = addresscore::CheckBoxValue(record->control->GetChecked());
    if (!CheckPriviledges(apprights::RIGHT_EDIT, services_.GetOwner(), true)) {
        Refresh();
        return false;
    }
    if (current_person_id == 0) {
        PostNoPerson();
        Refresh();
        return false;
    }
    WriteStatements(addresscore::ValueFieldStatements({record->column, true}, value,
                                                      {services_.GetAddressId(), current_person_id}));
    Refresh();
    return false;
}

void PersonForm::SaveBirthdate(TextBoxRecord& slot)
{
    TextBoxRecord* record = &slot;
    const personcore::BirthdateDecision decision =
        personcore::DecideBirthdate(record->oldValue, tb_person_birthdate->GetText());
    if (decision.edit == personcore::BirthdateEdit::Unchanged) {
        record->unsaved.reset();
        return;
    }
    if (!MayEdit(record->addressId, record->owner)) {
        record->unsaved.reset();
        tb_person_birthdate->SetText(record->oldValue);
        return;
    }
    if (record->personId == 0) {
        PostNoPerson();
        record->unsaved.reset();
        tb_person_birthdate->SetText(record->oldValue);
        return;
    }
    if (decision.edit == personcore::BirthdateEdit::Invalid) {
        ShowBox(this, MB_OK, "person_caption", GetUiText("person_birthdate_dateformat"));
        // Nothing was written, so the box shows the stored birthdate again: the screen never
        // shows a date that is not stored. Unless another person is about to be shown, the box
        // keeps the focus for a new try.
        tb_person_birthdate->SetText(record->oldValue);
        record->unsaved.reset();
        if (!leavingPerson_)
            tb_person_birthdate->SetFocus();
        return;
    }
    const std::string typed = tb_person_birthdate->GetText();
    if (!WriteStatements(personcore::BirthdateStatements(decision.date, record->personId, record->addressId))) {
        record->unsaved = typed;  // to be saved again, as any text box's edit
        Refresh();
        return;
    }
    record->unsaved.reset();
    // The birthday list and the reminder see the new birthday at once.
    WTransaction* connection = services_.GetTransaction();
    if (!connection || !addresscore::StoreBirthdayDay(*connection, record->personId, addresscore::ProgramLocalNow()))
        WriteLog("PersonForm::BirthdateLostFocus - the birthday day was not written", kLevelError);
    Refresh();
}
