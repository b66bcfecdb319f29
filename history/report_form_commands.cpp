// The history page's commands: new and deleted entries, a new follow-up from an entry, the print
// button, the popup menus of the grid and the type list, and the pictures of the buttons.
#include "history/report_form.h"

#include "base/core/contact_services.h"
#include "base/rights/user_rights.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "history/core/report_statements.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "search/grid_sorting.h"
#include "search/search_columns.h"

#include <tuple>

namespace {

constexpr int kLevelError = 1;
constexpr int kLevelWarning = 2;
constexpr int kLevelImportant = 3;
constexpr int kLevelTrace = 4;

}  // namespace

void ReportForm::LogNotAvailable(const char* function, const std::string& what)
{
    WriteLog(std::string(function) + " - " + what + " is not available in this program", kLevelWarning);
}

std::optional<ReportForm::NewEntry> ReportForm::PrepareEntry()
{
    if (!CheckPriviledges(apprights::RIGHT_EDIT, true))
        return std::nullopt;
    // The new entry is shown in place of the entry shown: a text kept for that one is asked
    // about first, and staying makes no entry.
    if (!edits_.Leave())
        return std::nullopt;
    if (services_.GetAddressId() == 0) {
        HMessageBox::Ask(this, 0, GetUiText("report_caption"), GetUiText("report_noaddress"));
        return std::nullopt;
    }
    const std::int64_t reportId = services_.GetNextId("report", "reportid");
    if (reportId == 0) {
        if (const std::string why = NoNewIdText(services_); !why.empty())
            HMessageBox::Message(this, GetUiText("report_caption"), why);
        return std::nullopt;
    }
    const int addressId = services_.GetAddressId();
    if (addressId == 0) {
        HMessageBox::Message(this, GetUiText("report_caption"), GetUiText("report_noaddress"));
        return std::nullopt;
    }
    std::int64_t personId = services_.GetPersonId();
    if (personId == 0) {
        WriteLog("ReportForm::btn_new_Click - no person selected, fetching defaultperson from DB", kLevelTrace);
        query_report_defaultperson.SetParameter(1, WDataValue(static_cast<std::int64_t>(addressId)));
        if (query_report_defaultperson.Open() && query_report_defaultperson.MoveFirst())
            personId = query_report_defaultperson.GetLong(1);
        query_report_defaultperson.Close();
    }
    if (personId == 0) {
        WriteLog("ReportForm::btn_report_new_Click - could not fetch defaultperson from DB", kLevelWarning);
        HMessageBox::Message(this, GetUiText("report_caption"), GetUiText("report_noperson"));
        return std::nullopt;
    }
    return NewEntry{reportId, historycore::InsertEntry(reportId, addressId, services_.GetUserId(), personId)};
}

void ReportForm::ShowNewEntry(std::int64_t reportId)
{
    currentReportId_ = reportId;
    Reload();
    if (cb_report_type)
        cb_report_type->SetFocus();
}

std::int64_t ReportForm::CreateEntry()
{
    const std::optional<NewEntry> entry = PrepareEntry();
    if (!entry || !services_.UpdateDB(entry->insert))
        return 0;
    ShowNewEntry(entry->reportId);
    return entry->reportId;
}

bool ReportForm::btn_report_new_Click(WObject*, WEventData*)
{
    CreateEntry();
    return false;
}

bool ReportForm::btn_report_delete_Click(WObject*, WEventData*)
{
    if (!CheckPriviledges(apprights::RIGHT_DELETE, true))
        return false;
    if (currentReportId_ == 0) {
        PostMessageBox("report_caption", "report_noreport", 0);
        return false;
    }
    if (HMessageBox::Ask(this, MB_ICONQUESTION | MB_YESNO, GetUiText("report_caption"),
                         GetUiText("report_delete_confirm")) != IDYES) {
        WriteLog("ReportForm::btn_report_delete_Click - delete aborted by user", kLevelImportant);
        return false;
    }
    WriteLog(win::formatMessage("ReportForm::btn_report_delete_Click - deleting person %1!d!", {currentReportId_}),
             kLevelImportant);
    // A text kept for the entry is written no more once the entry is gone.
    if (services_.UpdateDB(historycore::DeleteEntry(currentReportId_)))
        services_.DropTextsOfDeletedRecords();
    Reload();
    if (grid_report)
        grid_report->SetFocus();
    return false;
}

bool ReportForm::btn_report_newnextaction_Click(WObject*, WEventData*)
{
    // The click left the entry's text, whose change could not be stored: that refusal is told
    // once, and a follow-up would be refused the same way.
    if (services_.RefusalWaits())
        return false;
    const int addressId = services_.GetAddressId();
    const std::string info = tb_report_info ? tb_report_info->GetText() : std::string();
    int answer = IDNO;
    if (currentReportId_ != 0 && !info.empty())
        answer = HMessageBox::Ask(services_.GetMainWindow(), MB_YESNOCANCEL, GetUiText("contact_caption"),
                                  GetUiText("report_querynextaction"));
    if (answer == IDCANCEL)
        return false;
    std::string text = win::formatMessage(GetUiText("report_newactiontext"),
                                          {cb_report_person ? cb_report_person->GetText() : std::string()});
    if (answer == IDYES)
        text += "\r\n" + info;
    if (!hooks_.newNextAction) {
        LogNotAvailable("ReportForm::btn_report_newnextaction_Click", "the follow-up window");
        return false;
    }
    hooks_.newNextAction(addressId, text);
    return false;
}

bool ReportForm::btn_person_print_Click(WObject*, WEventData*)
{
    if (!hooks_.printEntry) {
        LogNotAvailable("ReportForm::btn_person_print_Click", "printing a history entry");
        return false;
    }
    // The print reads the entry as stored: a text the page keeps for it, also one the click's
    // leave of its box could not store, is asked about first, as the address and person pages'
    // prints do. Staying stops the print and puts the focus back into the box.
    if (!edits_.Leave())
        return false;
    hooks_.printEntry(currentReportId_);
    return false;
}

bool ReportForm::Field_ContextMenu(WObject*, WEventData*)
{
    popup_caller = QID_REPTYPE;
    const bool renameable = hooks_.isFieldRenameable && hooks_.isFieldRenameable(popup_caller);
    for (WPopupMenu* menu : {menu_GerEditList.get(), menu_EngEditList.get()})
        if (WMenuItem* item = menu ? menu->FindItem(10001) : nullptr)
            item->Enable(renameable);
    return false;
}

bool ReportForm::EngEditList_EditList_Click(WObject*, WEventData*)
{
    if (popup_caller < 1 || popup_caller > 13) {
        WriteLog(win::formatMessage("ReportForm::EngEditList_EditList_Click - illegal value for popup_caller: %1!d!",
                                    {popup_caller}),
                 kLevelError);
        return false;
    }
    if (!hooks_.editList) {
        LogNotAvailable("ReportForm::EngEditList_EditList_Click", "the list editor");
        return false;
    }
    hooks_.editList(popup_caller);
    return false;
}

bool ReportForm::RenameField_Click(WObject*, WEventData*)
{
    if (!hooks_.renameField) {
        LogNotAvailable("ReportForm::RenameField_Click", "renaming a field");
        return false;
    }
    hooks_.renameField(popup_caller);
    return false;
}

void ReportForm::RunGridChooser(bool columns)
{
    const std::string sql = BaseStatement() + " and report.addressid = 0";
    auto run = [&](GridChooser& dialog) {
        dialog.SetSQL(sql);
        dialog.SetGridName("ReportGrid");
        dialog.SetLanguage(language_);
        dialog.SetRegistryWritable(services_.IsRegistryWritable());
        dialog.Create(services_.GetMainWindow());
    };
    if (columns) {
        SearchColumns dialog(services_);
        run(dialog);
    } else {
        GridSorting dialog(services_);
        run(dialog);
    }
    UpdateGrid();
    Reload();
}

bool ReportForm::ViewReport_Columns_Click(WObject*, WEventData*)
{
    RunGridChooser(true);
    return false;
}

bool ReportForm::ViewReport_Sorting_Click(WObject*, WEventData*)
{
    RunGridChooser(false);
    return false;
}

void ReportForm::SetButtonPictures()
{
    // A picture file that is not installed leaves the button empty; a standard icon of the
    // desktop style stands in, so every button shows what it does.
    // The print button takes the theme's printer, so it never looks like the save button.
    using P = WStandardPicture;
    const std::tuple<WCommandButton*, WStandardPicture, const char*> fallbacks[] = {
        {btn_report_created, P::DetailedView, nullptr},
        {btn_report_print, P::File, "document-print"},
        {btn_report_new, P::File, nullptr},
        {btn_report_delete, P::Trash, nullptr},
        {btn_report_newnextaction, P::NewFolder, nullptr},
        {btn_report_file_attach, P::FileLink, nullptr},
        {btn_report_file_open, P::Open, nullptr},
        {btn_report_file_save, P::FloppyDrive, nullptr},
        {btn_report_file_delete, P::Discard, nullptr},
        {btn_report_file_advanced, P::ArrowDown, nullptr},
    };
    for (const auto& [button, standard, themeIcon] : fallbacks) {
        if (button)
            button->SetMissingPicture(standard, themeIcon);
    }
}
