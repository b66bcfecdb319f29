// Immediate saving of the address page's fields: the registry of editable controls, the page's
// rights test, and the save of a text box when it loses the focus, of a combo box when an entry
// is picked and of a check box at every click. The statements come from addresscore; a refused
// change always shows the stored value again.
#include "records/address/address_form.h"

#include "base/core/contact_services.h"
#include "base/rights/user_rights.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wevent.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "records/address/core/address_name.h"
#include "records/address/core/card_validity.h"
#include "records/address/core/field_bindings.h"
#include "records/address/core/field_save.h"
#include "records/address/core/soft_line_breaks.h"

namespace {

// WriteLog gets one of these three: level 1 for a control that is in no list or could not be
// registered, 3 for a refused right, 4 for a granted right and for the trace of each handler.
constexpr int kLevelError = 1;
constexpr int kLevelImportant = 3;
constexpr int kLevelTrace = 4;

// The binding the layout gave the control, cleared there.
addresscore::FieldBinding takeBinding(WControl* control)
{
    // The binding is built before the clearing because texts may refer to the control's own data.
    // A second call for the same control would start from cleared texts, so each control is
    // registered once.
    const WBindingTexts& texts = control->GetBindingTexts();
    const addresscore::FieldBinding binding = addresscore::BindingFromTexts(texts.personMark, texts.column);
    control->ClearBindingTexts();
    return binding;
}

}  // namespace

// Walks the field table and looks up each control by name. A control that is absent or of another
// class than its table kind fails the dynamic_cast and is passed over without a log entry. Each
// one is registered before its handlers are attached, as the handlers look up their record by the
// control.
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
    // These boxes need no column, hence the false, and get no focus handlers here, so leaving one
    // of them does not start a save. A null pointer is skipped.
    for (WTextBox* shown : {tb_address_owner, tb_address_created, tb_address_changed})
        if (shown)
            TextBoxCreate(shown, false);
}

// Supplies what the edit bookkeeping needs from the form: the current address id, how a box is
// read, how a text is saved, and which table, row and column an edit belongs to. The callbacks
// capture this, so the returned object must not be used after the form is gone.
AddressForm::Edits AddressForm::MakeEdits()
{
    // A saved text never keeps the places where the box wrapped its lines.
    return Edits(
        services_, [this] { return std::int64_t{services_.GetAddressId()}; },
        [](const WTextBox& box) { return addresscore::RemoveSoftLineBreaks(box.GetText()); },
        [this](TextBoxRecord& slot) { SaveText(slot); },
        [this](const TextBoxRecord& slot) {
            // A column of the default person is the person page's column of that person.
            if (!slot.person)
                return KeptColumn{"address", slot.addressId, slot.column};
            // Without an address the key is 0 and no default person is looked up.
            return KeptColumn{"person", slot.addressId != 0 ? GetDefaultPersonId(slot.addressId) : 0, slot.column};
        });
}

// Shared by the three Create methods. It takes the binding off the control and enters control,
// column and person mark in the table. Problems are only logged: the result is false in every
// case, so a caller cannot tell success from it.
template <class Table, class Control>
bool AddressForm::RegisterControl(Table& table, Control* control, bool columnRequired, const char* kind)
{
    const addresscore::FieldBinding binding = takeBinding(control);
    // The missing column is reported only when the table took the control, and the control then
    // stays registered with its empty column.
    if (!table.Add(control, binding.column, binding.person))
        WriteLog(std::string("AddressForm::") + kind + "Create - to many " + kind + " controls in page", kLevelError);
    else if (columnRequired && binding.column.empty())
        WriteLog(std::string("AddressForm::") + kind + "Create - no dbfield supplied", kLevelError);
    return false;
}

bool AddressForm::TextBoxCreate(WTextBox* control, bool columnRequired)
{
    return RegisterControl(edits_.Texts(), control, columnRequired, "TextBox");
}

bool AddressForm::ComboBoxCreate(WComboBox* control)
{
    return RegisterControl(edits_.Combos(), control, true, "ComboBox");
}

// Check boxes go into checkBoxes_ and not into edits_, because a click is saved at once and there
// is no text to keep. CheckBoxClick searches the same table.
bool AddressForm::CheckBoxCreate(WCheckBox* control)
{
    return RegisterControl(checkBoxes_, control, true, "CheckBox");
}

// Asks the services for the right and logs either answer. The message box appears only on a
// refusal, and only if showMessage is set, so a caller can also test a right silently.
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
    // A new address is no change of one: the box says which of the two was refused.
    if (showMessage)
        PostMessageBox("address_caption", operation == apprights::RIGHT_CREATE ? "address_createdenied"
                                                                               : "address_accessdenied",
                       MB_ICONSTOP);
    return false;
}

// Finds the row an edit goes to. For an address column personId stays 0 and a nonzero address id
// is enough: address 12 without the person mark gives true and 0. A person column also needs a
// default person. If either is lacking, the user is told through PostNoAddress and nothing may be
// written.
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

// Works out the salutation text that follows from the title, salutation and surname now on the
// page. A new text is put in its box at once, and its statement is returned so that the caller can
// store it together with the edit that caused it. The result is empty when one of the four
// controls is missing or nothing changes.
std::optional<std::string> AddressForm::SalutationAfter(int cause, std::int64_t personId)
{
    if (!cb_address_title || !cb_address_salutation || !tb_address_surname || !tb_address_saluttext)
        return std::nullopt;
    const int titleIndex = cb_address_title->GetSelected();
    // With nothing selected the index is negative; the title id is then 0 and GetItemData is not
    // asked.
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
    edits_.Arm();
}

void AddressForm::SavePendingEdit()
{
    edits_.SavePending();
}

std::vector<KeptEdit> AddressForm::KeptEdits() const
{
    return edits_.Kept();
}

bool AddressForm::FocusKeptText()
{
    return edits_.FocusKeptBox();
}

void AddressForm::DiscardKeptEdits()
{
    // The page is loaded again only when Discard answers true.
    if (edits_.Discard())
        Refresh();
}

// Passes the decision to edits_ with two callbacks: the rights test, fixed here to RIGHT_EDIT, and
// the message for a refusal that concerns another address, whose id arrives as elsewhere.
bool AddressForm::MayEdit(int addressId, RecordOwner owner)
{
    return edits_.MayEdit(
        addressId, owner,
        [this](RecordOwner on, bool showMessage) { return CheckPriviledges(apprights::RIGHT_EDIT, on, showMessage); },
        [this](int elsewhere) {
            PostMessageText("address_caption",
                            addresscore::RefusedEditText(GetUiText("address_accessdenied_other"),
                                                         services_.GetTransaction(), elsewhere),
                            MB_ICONSTOP);
        });
}

bool AddressForm::TextBoxGotFocus(WObject* source, WEventData*)
{
    if (const TextBoxRecord* record = edits_.TextGotFocus(source))
        WriteLog("AddressForm::TextBoxGotFocus, control: " + record->column, kLevelTrace);
    else
        WriteLog("AddressForm::TextBoxGotFocus - TextBox is not in list of TextBoxes", kLevelError);
    return false;
}

bool AddressForm::TextBoxLostFocus(WObject* source, WEventData* data)
{
    // The save comes back through the callback set in MakeEdits, which calls SaveText.
    edits_.TextLostFocus(source, ByUser(data));
    return false;
}

// Saves one text box. The address and owner come from the record and not from the services, so the
// text goes to the address the record names. The order is: compare, test rights and target, check
// the card validity, work out the salutation, write, refresh.
void AddressForm::SaveText(TextBoxRecord& record)
{
    WTextBox* box = record.control;
    const std::string textNow = edits_.Read(record);
    WriteLog("AddressForm::TextBoxLostFocus, control: " + record.column, kLevelTrace);
    record.invalid.reset();
    // An empty result means the text does not differ from the stored value. Nothing is then
    // written or refreshed, and an earlier unsaved text is forgotten, as when the user types the
    // old value back.
    const std::optional<std::string> value = addresscore::ChangedTextValue(record.storedValue, textNow);
    if (!value) {
        record.unsaved.reset();
        return;
    }
    std::int64_t personId = 0;
    // ResolveTarget runs only once the edit is allowed, and fills personId for the statements
    // below.
    if (!MayEdit(record.addressId, record.owner) || !ResolveTarget(record.person, record.addressId, personId)) {
        // The stored value again, read anew.
        record.unsaved.reset();
        Refresh();
        return;
    }
    // The card's validity is judged only when it was changed: a stored odd value is shown as it
    // is and kept while the box is not touched.
    if (box == tb_address_ccard_valid && !addresscore::CardValidityFromPlaces(tb_address_ccard_valid->GetPlaces())) {
        // This path writes nothing and does not call Refresh, so the refused entry is not replaced
        // here by the stored one.
        edits_.Refuse(record, [this] {
            AskBox(MB_OK, "address_caption", GetUiText("address_ccard_valid_format"));
        });
        return;
    }
    std::optional<std::string> salutation;
    if (box == tb_address_surname)
        salutation = SalutationAfter(static_cast<int>(addresscore::SalutationCause::Surname), personId);
    // The salutation travels in the same list as the field, so both reach WriteEdit as one edit.
    const bool saved = WriteStatements(addresscore::TextFieldStatements({record.column, record.person}, *value,
                                                                        {record.addressId, personId}, salutation));
    // A change that was not saved stays in the box, to be saved again.
    if (saved)
        record.unsaved.reset();
    else
        record.unsaved = textNow;
    Refresh();
}

bool AddressForm::ComboBoxGotFocus(WObject* source, WEventData*)
{
    if (const ComboBoxRecord* record = edits_.ComboGotFocus(source))
        WriteLog("AddressForm::ComboBoxGotFocus - control: " + record->column, kLevelTrace);
    else
        WriteLog("AddressForm::ComboBoxGotFocus - ComboBox is not in list of ComboBoxes", kLevelError);
    return false;
}

bool AddressForm::ComboBoxSelect(WObject* source, WEventData*)
{
    auto* combo = dynamic_cast<WComboBox*>(source);
    ComboBoxRecord* record = edits_.Combos().Find(source);
    if (!combo || !record) {
        WriteLog("AddressForm::ComboBoxSelect - control is not in list of controls", kLevelError);
        return false;
    }
    const int selected = combo->GetSelected();
    // No selection is handed on as a negative index with key 0, and ComboSelection turns it into
    // the id to compare and the SQL value to store.
    const addresscore::ComboValue value =
        addresscore::ComboSelection(selected, selected >= 0 ? combo->GetItemData(selected) : 0);
    WriteLog("AddressForm::ComboBoxSelect - control: " + record->column, kLevelTrace);
    // Picking the stored entry again ends here, before any rights test, message or statement.
    if (value.id == record->storedKey)
        return false;
    std::int64_t personId = 0;
    if (!CheckPriviledges(apprights::RIGHT_EDIT, record->owner, true) ||
        !ResolveTarget(record->person, record->addressId, personId)) {
        // The screen never shows an unsaved value as if it were stored.
        Refresh();
        return false;
    }
    std::optional<std::string> salutation;
    // Only these two combo boxes feed the salutation text; for the others the optional stays empty
    // and just the field is written.
    if (combo == cb_address_title || combo == cb_address_salutation)
        salutation = SalutationAfter(static_cast<int>(addresscore::SalutationCause::TitleOrSalutation), personId);
    WriteStatements(addresscore::ValueFieldStatements({record->column, record->person}, value.sql,
                                                      {record->addressId, personId}, salutation));
    record->storedKey = value.id;
    Refresh();
    // A new choice in this box goes on to the city request, after its own value went to the write
    // path and the page was refreshed.
    if (combo == cb_address_LKZ)
        RequestCity();
    return false;
}

// Writes the new state at each click without comparing it with a stored value. Address and owner
// are those current at the click, not ones held in the record. It returns true on every path,
// unlike the focus and selection handlers here, which return false.
bool AddressForm::CheckBoxClick(WObject* source, WEventData*)
{
    CheckBoxRecord* record = checkBoxes_.Find(source);
    if (!record) {
        WriteLog("AddressForm::CheckBoxClick - control is not in list of controls", kLevelError);
        return true;
    }
    // Read before anything can call Refresh, which would put the stored state back in the box.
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
