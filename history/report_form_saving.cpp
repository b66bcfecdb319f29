// Immediate saving of the history page's fields: the table of editable controls, the save of a
// text box when it loses the focus and of a list when another item is picked, each into the
// entry that was current when the field got the focus, and the date-and-time pick of an entry.
#include "history/report_form.h"

#include "base/rights/user_rights.h"
#include "base/ui/ui_text.h"
#include "history/core/report_statements.h"
#include "history/pickers/core/picker_rules.h"
#include "history/pickers/date_time_picker_dialog.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/date_display.h"
#include "records/address/core/address_name.h"
#include "records/address/core/field_save.h"

#include <utility>

namespace {

constexpr int kLevelError = 1;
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

// Takes the column name the layout gave the control and clears it there.
template <class Record>
bool takeColumn(Record& record, WControl* control)
{
    record.control = static_cast<decltype(record.control)>(control);
    record.column = control->GetBindingTexts().column;
    control->ClearBindingTexts();
    return !record.column.empty();
}

}  // namespace

bool ReportForm::TextBoxCreate(WTextBox* control)
{
    TextBoxRecord* slot = firstFree(textBoxes_);
    if (!slot) {
        WriteLog("ReportForm::TextBoxCreate - to many TextBox controls in page", kLevelError);
        return false;
    }
    if (!takeColumn(*slot, control))
        WriteLog("ReportForm::TextBoxCreate - no dbfield supplied", kLevelError);
    return false;
}

bool ReportForm::ComboBoxCreate(WComboBox* control)
{
    ComboBoxRecord* slot = firstFree(comboBoxes_);
    if (!slot) {
        WriteLog("ReportForm::ComboBoxCreate - to many ComboBox controls in page", kLevelError);
        return false;
    }
    if (!takeColumn(*slot, control))
        WriteLog("ReportForm::ComboBoxCreate - no dbfield supplied", kLevelError);
    return false;
}

ReportForm::TextBoxRecord* ReportForm::FindTextBox(WObject* control) { return findSlot(textBoxes_, control); }
ReportForm::ComboBoxRecord* ReportForm::FindComboBox(WObject* control) { return findSlot(comboBoxes_, control); }

void ReportForm::ArmFieldControls()
{
    const RecordOwner owner = services_.GetOwner();
    for (TextBoxRecord& slot : textBoxes_) {
        if (!slot.control)
            continue;
        const bool keep = slot.unsaved && slot.reportIdAtFocus == currentReportId_ && currentReportId_ != 0;
        slot.oldValue = slot.control->GetText();
        if (keep)
            slot.control->SetText(*slot.unsaved);  // still to be saved: the stored value is the base
        else
            slot.unsaved.reset();
        slot.reportIdAtFocus = currentReportId_;
        slot.addressIdAtFocus = services_.GetAddressId();
        slot.ownerAtFocus = owner;
    }
    for (ComboBoxRecord& slot : comboBoxes_) {
        if (!slot.control)
            continue;
        const int selected = slot.control->GetSelected();
        slot.oldValue = selected >= 0 ? slot.control->GetItemData(selected) : 0;
        slot.reportIdAtFocus = currentReportId_;
        slot.ownerAtFocus = owner;
    }
}

void ReportForm::SavePendingEdit()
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

std::vector<KeptEdit> ReportForm::KeptEdits() const
{
    const int addressId = services_.GetAddressId();
    return KeptEditsOf(
        textBoxes_, [addressId](const TextBoxRecord& slot) { return slot.addressIdAtFocus == addressId; },
        [](const TextBoxRecord& slot) { return slot.reportIdAtFocus; });
}

void ReportForm::DiscardKeptEdits()
{
    if (DropKeptEdits(textBoxes_))
        Refresh();
}

bool ReportForm::MayEdit(int addressId, RecordOwner owner)
{
    const bool elsewhere = addressId != 0 && (savingPending_ || addressId != services_.GetAddressId());
    if (CheckPriviledges(apprights::RIGHT_EDIT, owner, !elsewhere))
        return true;
    if (elsewhere)
        PostMessageText("report_caption",
                        addresscore::RefusedEditText(GetUiText("address_accessdenied_other"),
                                                     services_.GetTransaction(), addressId),
                        0);
    return false;
}

bool ReportForm::TextBoxGotFocus(WObject* source, WEventData*)
{
    pendingTextBox_ = dynamic_cast<WTextBox*>(source);
    TextBoxRecord* record = FindTextBox(source);
    if (!record) {
        WriteLog("ReportForm::TextBoxGotFocus - TextBox is not in list of TextBoxes", kLevelError);
        return false;
    }
    if (record->unsaved && record->reportIdAtFocus == currentReportId_)
        return false;  // its base stays the stored value, so leaving the box saves the text again
    record->unsaved.reset();
    record->oldValue = record->control->GetText();
    record->reportIdAtFocus = currentReportId_;
    record->addressIdAtFocus = services_.GetAddressId();
    record->ownerAtFocus = services_.GetOwner();
    return false;
}

bool ReportForm::TextBoxLostFocus(WObject* source, WEventData*)
{
    if (!pendingTextBox_)
        return false;
    pendingTextBox_ = nullptr;
    if (TextBoxRecord* record = FindTextBox(source))
        SaveTextBox(*record);
    return false;
}

void ReportForm::SaveTextBox(TextBoxRecord& record)
{
    const bool wasSaving = std::exchange(savingEdit_, true);
    saveText(record, record.control);
    savingEdit_ = wasSaving;
}

void ReportForm::saveText(TextBoxRecord& record, WTextBox* box)
{
    WriteLog("ReportForm::TextBoxLostFocus, control: " + record.column, kLevelTrace);
    const std::optional<std::string> value = addresscore::ChangedTextValue(record.oldValue, box->GetText());
    if (!value) {
        record.unsaved.reset();
        return;
    }
    if (!MayEdit(record.addressIdAtFocus, record.ownerAtFocus)) {
        record.unsaved.reset();
        box->SetText(record.oldValue);
        return;
    }
    if (record.reportIdAtFocus == 0) {
        PostMessageBox("report_caption", "report_noreport", 0);
        record.unsaved.reset();
        box->SetText(record.oldValue);
        return;
    }
    const std::optional<std::string> statement =
        historycore::TextUpdate(record.column, *value, services_.GetUserId(), record.reportIdAtFocus);
    // A change that could not be stored stays in the box, to be saved again.
    if (statement && !services_.UpdateDB(*statement)) {
        record.unsaved = box->GetText();  // nothing was stored: the entry shown stays as it is
        return;
    }
    record.unsaved.reset();
    record.oldValue = box->GetText();
    PostReload();
}

bool ReportForm::ComboBoxGotFocus(WObject* source, WEventData*)
{
    ComboBoxRecord* record = FindComboBox(source);
    if (!record) {
        WriteLog("ReportForm::ComboBoxGotFocus - ComboBox is not in list of ComboBoxes", kLevelError);
        return false;
    }
    const int selected = record->control->GetSelected();
    record->oldValue = selected >= 0 ? record->control->GetItemData(selected) : 0;
    record->reportIdAtFocus = currentReportId_;
    record->ownerAtFocus = services_.GetOwner();
    return false;
}

bool ReportForm::ComboBoxSelect(WObject* source, WEventData*)
{
    auto* combo = dynamic_cast<WComboBox*>(source);
    if (!combo || combo->GetSelected() < 0)
        return false;
    const std::int64_t key = combo->GetItemData(combo->GetSelected());
    ComboBoxRecord* record = FindComboBox(source);
    if (!record) {
        WriteLog("ReportForm::ComboBoxSelect - control is not in list of controls", kLevelError);
        return false;
    }
    WriteLog("ReportForm::ComboBoxSelect - control: " + record->column, kLevelTrace);
    if (key == record->oldValue || !CheckPriviledges(apprights::RIGHT_EDIT, record->ownerAtFocus, true))
        return false;
    if (record->reportIdAtFocus == 0) {
        PostMessageBox("report_caption", "report_noreport", 0);
        return false;
    }
    if (const std::optional<std::string> statement =
            historycore::KeyUpdate(record->column, key, services_.GetUserId(), record->reportIdAtFocus))
        services_.UpdateDB(*statement);
    record->oldValue = key;
    Refresh();
    return false;
}

bool ReportForm::btn_report_created_Click(WObject*, WEventData*)
{
    if (!tb_report_created)
        return false;
    DateTimePickerDialog picker(&services_);
    picker.Value = pickers::ParseTimestampBox(query_report_display.IsOpen()
                                                  ? query_report_display.GetString("DATECREATED")
                                                  : tb_report_created->GetText());
    TextBoxGotFocus(tb_report_created, nullptr);
    if (picker.Create(this) == 1)
        tb_report_created->SetText(pickers::TimestampBoxText(picker.Value));
    TextBoxLostFocus(tb_report_created, nullptr);
    // The box shows the date as the language writes it again, whether it was saved or not.
    tb_report_created->SetText(win::displayDate(tb_report_created->GetText(), ToolkitLanguage()));
    return false;
}
