// Immediate saving of the history page's fields: the table of editable controls, the save of a
// text box when it loses the focus and of a list when another item is picked, each into the
// entry the page showed when it was typed and judged against the value stored for that entry,
// and the date-and-time pick of an entry.
#include "history/report_form.h"

#include "base/rights/user_rights.h"
#include "base/ui/ui_text.h"
#include "history/core/report_statements.h"
#include "history/pickers/core/picker_rules.h"
#include "history/pickers/date_time_picker_dialog.h"
#include "platform/forms/wevent.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/date_display.h"
#include "records/address/core/address_name.h"
#include "records/address/core/field_save.h"

namespace {

constexpr int kLevelError = 1;
constexpr int kLevelTrace = 4;

// The column name the layout gave the control, cleared there.
std::string takeColumn(WControl* control)
{
    std::string column = control->GetBindingTexts().column;
    control->ClearBindingTexts();
    return column;
}

}  // namespace

ReportForm::Edits ReportForm::MakeEdits()
{
    return Edits(
        services_, [this] { return currentReportId_; }, [](const WTextBox& box) { return box.GetText(); },
        [this](TextBoxRecord& slot) { SaveText(slot); },
        [](const TextBoxRecord& slot) { return KeptColumn{"report", slot.recordId, slot.column}; });
}

bool ReportForm::TextBoxCreate(WTextBox* control)
{
    const std::string column = takeColumn(control);
    if (!edits_.Texts().Add(control, column))
        WriteLog("ReportForm::TextBoxCreate - to many TextBox controls in page", kLevelError);
    else if (column.empty())
        WriteLog("ReportForm::TextBoxCreate - no dbfield supplied", kLevelError);
    return false;
}

bool ReportForm::ComboBoxCreate(WComboBox* control)
{
    const std::string column = takeColumn(control);
    if (!edits_.Combos().Add(control, column))
        WriteLog("ReportForm::ComboBoxCreate - to many ComboBox controls in page", kLevelError);
    else if (column.empty())
        WriteLog("ReportForm::ComboBoxCreate - no dbfield supplied", kLevelError);
    return false;
}

void ReportForm::ArmFieldControls()
{
    edits_.Arm();
}

void ReportForm::SavePendingEdit()
{
    edits_.SavePending();
}

std::vector<KeptEdit> ReportForm::KeptEdits() const
{
    return edits_.Kept();
}

void ReportForm::DiscardKeptEdits()
{
    if (edits_.Discard())
        Refresh();
}

bool ReportForm::MayEdit(int addressId, RecordOwner owner)
{
    return edits_.MayEdit(
        addressId, owner,
        [this](RecordOwner on, bool showMessage) { return CheckPriviledges(apprights::RIGHT_EDIT, on, showMessage); },
        [this](int elsewhere) {
            PostMessageText("report_caption",
                            addresscore::RefusedEditText(GetUiText("address_accessdenied_other"),
                                                         services_.GetTransaction(), elsewhere),
                            0);
        });
}

bool ReportForm::TextBoxGotFocus(WObject* source, WEventData*)
{
    if (!edits_.TextGotFocus(source))
        WriteLog("ReportForm::TextBoxGotFocus - TextBox is not in list of TextBoxes", kLevelError);
    return false;
}

bool ReportForm::TextBoxLostFocus(WObject* source, WEventData* data)
{
    edits_.TextLostFocus(source, ByUser(data));
    return false;
}

void ReportForm::SaveText(TextBoxRecord& record)
{
    WTextBox* box = record.control;
    WriteLog("ReportForm::TextBoxLostFocus, control: " + record.column, kLevelTrace);
    const std::optional<std::string> value = addresscore::ChangedTextValue(record.storedValue, box->GetText());
    if (!value) {
        record.unsaved.reset();
        return;
    }
    if (!MayEdit(record.addressId, record.owner)) {
        record.unsaved.reset();
        box->SetText(record.storedValue);
        return;
    }
    if (record.recordId == 0) {
        PostMessageBox("report_caption", "report_noreport", 0);
        record.unsaved.reset();
        box->SetText(record.storedValue);
        return;
    }
    const std::optional<std::string> statement =
        historycore::TextUpdate(record.column, *value, services_.GetUserId(), record.recordId);
    // A change that could not be stored stays in the box, to be saved again.
    if (statement && !services_.UpdateDB(*statement)) {
        record.unsaved = box->GetText();  // nothing was stored: the entry shown stays as it is
        return;
    }
    record.unsaved.reset();
    // What was written is the value stored until the entry is shown anew.
    if (statement)
        record.storedValue = *value;
    PostReload();
}

bool ReportForm::ComboBoxGotFocus(WObject* source, WEventData*)
{
    if (!edits_.ComboGotFocus(source))
        WriteLog("ReportForm::ComboBoxGotFocus - ComboBox is not in list of ComboBoxes", kLevelError);
    return false;
}

bool ReportForm::ComboBoxSelect(WObject* source, WEventData*)
{
    auto* combo = dynamic_cast<WComboBox*>(source);
    if (!combo || combo->GetSelected() < 0)
        return false;
    const std::int64_t key = combo->GetItemData(combo->GetSelected());
    ComboBoxRecord* record = edits_.Combos().Find(source);
    if (!record) {
        WriteLog("ReportForm::ComboBoxSelect - control is not in list of controls", kLevelError);
        return false;
    }
    WriteLog("ReportForm::ComboBoxSelect - control: " + record->column, kLevelTrace);
    if (key == record->storedKey || !CheckPriviledges(apprights::RIGHT_EDIT, record->owner, true))
        return false;
    if (record->recordId == 0) {
        PostMessageBox("report_caption", "report_noreport", 0);
        return false;
    }
    if (const std::optional<std::string> statement =
            historycore::KeyUpdate(record->column, key, services_.GetUserId(), record->recordId))
        services_.UpdateDB(*statement);
    record->storedKey = key;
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
