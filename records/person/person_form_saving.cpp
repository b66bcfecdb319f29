// Immediate saving of the person page's fields: the registry of editable controls, and the save
// of a text box when it loses the focus, of a combo box when an entry is picked and of a check
// box at every click, after the rights test. An edit is written for the person and address the
// page showed when it was typed, judged against the value stored for that person and on that
// address's owner, even when the record cursor moved before the edit is saved; a refused change
// shows the stored value again.
#include "records/person/person_form.h"

#include "base/rights/user_rights.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wevent.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "records/address/core/address_name.h"
#include "records/address/core/birthday_day_store.h"
#include "records/address/core/birthday_recalc.h"
#include "records/address/core/field_save.h"
#include "records/person/core/person_statements.h"

namespace {

// Text and combo edits run through the shared edits_ object, whose focus handlers update a record
// for each control; check boxes have a table of their own. A text box's save comes back from
// edits_ through the callback set in MakeEdits, while a combo box or check box is saved straight
// from its event handler. The save paths test the right to edit first, then that there is a
// person, then write, and then refresh the page. RegisterFieldControls has to run before the
// events arrive, because the handlers find a control's record by the control that raised the
// event.
constexpr int kLevelError = 1;
constexpr int kLevelTrace = 4;

}  // namespace

// The callbacks capture this, so the returned object must not outlive the form. The person id is
// asked for at each call rather than copied once, which lets edits_ follow the record cursor.
PersonForm::Edits PersonForm::MakeEdits()
{
    return Edits(
        services_, [this] { return std::int64_t{services_.GetPersonId()}; },
        [](const WTextBox& box) { return box.GetText(); }, [this](TextBoxRecord& slot) { SaveTextBox(slot); },
        [](const TextBoxRecord& slot) { return KeptColumn{"person", slot.recordId, slot.column}; });
}

// Moves a control's column name from its binding texts into the table the handlers search. A null
// control is skipped, so a page without it still works. A control without a column is registered
// all the same and only logged; kind serves the log text alone.
template <class Table, class Control>
void PersonForm::RegisterControl(Table& table, Control* control, const char* kind)
{
    if (!control)
        return;
    // Copied before the binding texts are cleared on the next line; in the other order the column
    // name would be lost.
    const std::string column = control->GetBindingTexts().column;
    control->ClearBindingTexts();
    if (!table.Add(control, column))
        WriteLog(std::string("PersonForm::") + kind + "Create - to many " + kind + " controls in page", kLevelError);
    else if (column.empty())
        WriteLog(std::string("PersonForm::") + kind + "Create - no dbfield supplied", kLevelError);
}

void PersonForm::RegisterFieldControls()
{
    RegisterControl(checkboxes, ch_person_birthdate_remind, "CheckBox");
    if (ch_person_birthdate_remind)
        ch_person_birthdate_remind->AddEventHandler(WEvent::Click, this, &PersonForm::CheckBoxClick);
    for (WComboBox* combo : {cb_person_freeselection1, cb_person_func, cb_person_rang, cb_person_salutation,
                             cb_person_title}) {
        RegisterControl(edits_.Combos(), combo, "ComboBox");
        if (!combo)
            continue;
        combo->AddEventHandler(WEvent::GotFocus, this, &PersonForm::ComboBoxGotFocus);
        combo->AddEventHandler(WEvent::SelectionChanged, this, &PersonForm::ComboBoxSelect);
    }
    // The cast gives the list one element type, since the birthday box is of a class derived from
    // WTextBox.
    for (WTextBox* box : {tb_person_addressline2, static_cast<WTextBox*>(tb_person_birthdate), tb_person_email,
                          tb_person_fax, tb_person_firstname, tb_person_freefield1, tb_person_info, tb_person_mobile,
                          tb_person_phone1, tb_person_phone2, tb_person_saluttext, tb_person_surname}) {
        RegisterControl(edits_.Texts(), box, "TextBox");
        if (!box)
            continue;
        box->AddEventHandler(WEvent::GotFocus, this, &PersonForm::TextBoxGotFocus);
        box->AddEventHandler(WEvent::LostFocus, this, &PersonForm::TextBoxLostFocus);
    }
}

// SaveText and SaveBirthdate use the result to decide whether the typed text is kept in the
// record's unsaved member for another try.
bool PersonForm::WriteStatements(const std::vector<std::string>& statements)
{
    // One edit is one unit: the write path logs a failure (and the main window tells of a
    // change that could not be stored, once), and the refresh that follows shows what was stored.
    return services_.WriteEdit(statements);
}

void PersonForm::SavePendingEdit()
{
    edits_.SavePending();
}

std::vector<KeptEdit> PersonForm::KeptEdits() const
{
    return edits_.Kept();
}

bool PersonForm::FocusKeptText()
{
    return edits_.FocusKeptBox();
}

void PersonForm::DiscardKeptEdits()
{
    if (edits_.Discard())
        Refresh();
}

// Takes the owner as a parameter so that an edit is judged on the address it was typed for, which
// need not be the one now shown. edits_ makes the decision and calls back for the rights test or,
// with the id of the other address, for the message.
bool PersonForm::MayEdit(int addressId, RecordOwner owner)
{
    return edits_.MayEdit(
        addressId, owner,
        [this](RecordOwner on, bool showMessage) { return CheckPriviledges(apprights::RIGHT_EDIT, on, showMessage); },
        [this](int elsewhere) {
            PostMessageText("person_caption", addresscore::RefusedEditText(GetUiText("address_accessdenied_other"),
                                                                           services_.GetTransaction(), elsewhere));
        });
}

void PersonForm::ArmFieldControls()
{
    edits_.Arm();
}

// Works from what the title, salutation, surname and salutation text controls show, not from
// stored values, so callers must first make sure the edited person is the one on the page. It puts
// the new text in its box at once and returns the statement, which the caller writes together with
// the edit that caused it. Nothing is returned when a control is missing or the text need not
// change.
std::optional<std::string> PersonForm::SalutationAfter(bool fromSurname, int personId)
{
    if (!cb_person_title || !cb_person_salutation || !tb_person_surname || !tb_person_saluttext)
        return std::nullopt;
    const int titleIndex = cb_person_title->GetSelected();
    // With no entry selected the index is negative and title id 0 is passed on; an index of 2
    // whose item data is 5 gives 5.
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
    if (!edits_.TextGotFocus(source))
        WriteLog("PersonForm::TextBoxGotFocus - TextBox is not in list of TextBoxes", kLevelError);
    return false;
}

bool PersonForm::TextBoxLostFocus(WObject* source, WEventData* data)
{
    edits_.TextLostFocus(source, ByUser(data));
    return false;
}

// The birthday goes its own way because its text must be a valid date and a successful save also
// updates the stored birthday day.
void PersonForm::SaveTextBox(TextBoxRecord& slot)
{
    if (slot.control == tb_person_birthdate)
        SaveBirthdate(slot);
    else
        SaveText(slot);
}

// Each way out settles record->unsaved: an unchanged or refused edit clears it, and so does a
// successful write, while a failed write sets it to the typed text. The two refusals also put the
// stored value back in the box.
void PersonForm::SaveText(TextBoxRecord& slot)
{
    TextBoxRecord* record = &slot;
    WTextBox* box = record->control;
    WriteLog("PersonForm::TextBoxLostFocus, control: " + record->column, kLevelTrace);
    // Tested before the rights, so leaving a box without a change brings up no refusal message.
    const std::optional<std::string> value = addresscore::ChangedTextValue(record->storedValue, box->GetText());
    if (!value) {
        record->unsaved.reset();
        return;
    }
    if (!MayEdit(record->addressId, record->owner)) {
        record->unsaved.reset();
        box->SetText(record->storedValue);
        return;
    }
    if (record->recordId == 0) {
        PostNoPerson();
        record->unsaved.reset();
        box->SetText(record->storedValue);
        return;
    }
    std::optional<std::string> salutation;
    // The salutation follows a new surname only while the box still shows that person.
    if (box == tb_person_surname && record->recordId == services_.GetPersonId())
        salutation = SalutationAfter(true, record->recordId);
    // Kept apart from the value that is written: after a failure the record holds the box's own
    // text, not the form prepared for the database.
    const std::string typed = box->GetText();
    // A change that could not be stored stays in the box, to be saved again.
    if (WriteStatements(personcore::PersonTextStatements(record->column, *value, record->recordId, record->addressId,
                                                         salutation)))
        record->unsaved.reset();
    else
        record->unsaved = typed;
    Refresh();
}

bool PersonForm::ComboBoxGotFocus(WObject* source, WEventData*)
{
    if (!edits_.ComboGotFocus(source))
        WriteLog("PersonForm::ComboBoxGotFocus - ComboBox is not in list of ComboBoxes", kLevelError);
    return false;
}

bool PersonForm::ComboBoxSelect(WObject* source, WEventData*)
{
    ComboBoxRecord* record = edits_.Combos().Find(source);
    if (!record) {
        WriteLog("PersonForm::ComboBoxSelect - control is not in list of controls", kLevelError);
        return false;
    }
    if (bInRefresh)
        return false;  // the page shows a stored value, nobody picked it
    WComboBox* combo = record->control;
    const int selected = combo->GetSelected();
    // Item data is read only for a real selection; a negative index passes 0 instead of asking the
    // combo box for an entry it does not have.
    const addresscore::ComboValue value =
        addresscore::ComboSelection(selected, selected >= 0 ? combo->GetItemData(selected) : 0);
    WriteLog("PersonForm::ComboBoxSelect - control: " + record->column, kLevelTrace);
    // Picking the stored entry again writes nothing: with a storedKey of 5, an entry whose id is 5
    // ends here, before the rights test.
    if (value.id == record->storedKey)
        return false;
    if (!CheckPriviledges(apprights::RIGHT_EDIT, record->owner, true)) {
        Refresh();  // the screen never shows an unsaved value as if it were stored
        return false;
    }
    if (record->recordId == 0) {
        PostNoPerson();
        Refresh();
        return false;
    }
    std::optional<std::string> salutation;
    // Only these two combo boxes affect the salutation text, and SalutationAfter reads the page,
    // so the record's person must still be the one shown.
    if ((combo == cb_person_title || combo == cb_person_salutation) && record->recordId == services_.GetPersonId())
        salutation = SalutationAfter(false, record->recordId);
    WriteStatements(addresscore::ValueFieldStatements({record->column, true}, value.sql,
                                                      {record->addressId, record->recordId}, salutation));
    record->storedKey = value.id;
    Refresh();
    return false;
}

// Unlike a text or combo box, a check box has no stored value to compare with and no person of its
// own in the record: owner, address and person are those current at the click. The record supplies
// just the column and the control. When the click is refused, the Refresh brings the stored state
// back.
bool PersonForm::CheckBoxClick(WObject* source, WEventData*)
{
    CheckBoxRecord* record = checkboxes.Find(source);
    if (!record) {
        WriteLog("PersonForm::CheckBoxClick - control is not in list of controls", kLevelError);
        return false;
    }
    const std::string value = addresscore::CheckBoxValue(record->control->GetChecked());
    if (!CheckPriviledges(apprights::RIGHT_EDIT, services_.GetOwner(), true)) {
        Refresh();
        return false;
    }
    const int personId = services_.GetPersonId();
    if (personId == 0) {
        PostNoPerson();
        Refresh();
        return false;
    }
    WriteStatements(addresscore::ValueFieldStatements({record->column, true}, value,
                                                      {services_.GetAddressId(), personId}));
    Refresh();
    return false;
}

// The text is judged once at the start, but an invalid date is reported only after the rights and
// person tests, so someone who may not edit gets the refusal and not a remark on the date format.
void PersonForm::SaveBirthdate(TextBoxRecord& slot)
{
    TextBoxRecord* record = &slot;
    const personcore::BirthdateDecision decision =
        personcore::DecideBirthdate(record->storedValue, tb_person_birthdate->GetText());
    // Clears the mark of an earlier refused date before this text is dealt with, so a corrected or
    // restored date does not keep it.
    record->invalid.reset();
    if (decision.edit == personcore::BirthdateEdit::Unchanged) {
        record->unsaved.reset();
        return;
    }
    if (!MayEdit(record->addressId, record->owner)) {
        record->unsaved.reset();
        tb_person_birthdate->SetText(record->storedValue);
        return;
    }
    if (record->recordId == 0) {
        PostNoPerson();
        record->unsaved.reset();
        tb_person_birthdate->SetText(record->storedValue);
        return;
    }
    // Returns without a write or a Refresh; edits_ gets the record and the message to show.
    if (decision.edit == personcore::BirthdateEdit::Invalid) {
        edits_.Refuse(*record,
                      [this] { ShowBox(this, MB_OK, "person_caption", GetUiText("person_birthdate_dateformat")); });
        return;
    }
    const std::string typed = tb_person_birthdate->GetText();
    if (!WriteStatements(personcore::BirthdateStatements(decision.date, record->recordId, record->addressId))) {
        record->unsaved = typed;  // to be saved again, as any text box's edit
        Refresh();
        return;
    }
    record->unsaved.reset();
    // The birthday list and the reminder see the new birthday at once.
    WTransaction* connection = services_.GetTransaction();
    // Runs only once the birthday itself is stored. A missing connection or a failure here is just
    // logged, and the new birthday remains.
    if (!connection || !addresscore::StoreBirthdayDay(*connection, record->recordId, addresscore::ProgramLocalNow()))
        WriteLog("PersonForm::BirthdateLostFocus - the birthday day was not written", kLevelError);
    Refresh();
}
