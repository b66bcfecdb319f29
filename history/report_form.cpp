// The history page's protocol with the main window: creation, language texts and menus, the
// grid's layout, reload and refresh, the selection of an entry, the company line, the posted
// message boxes and the saving of the column widths.
#include "history/report_form.h"

#include "base/core/message_event_data.h"
#include "base/rights/user_rights.h"
#include "base/startup/startup_texts.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wbinding.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlabelfit.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtextbox.h"
#include "platform/forms/wtimer.h"
#include "platform/win/format_message.h"
#include "search/column_heading.h"

#include <utility>

namespace {

// The lower the number, the graver the message. WriteLog passes it on unchanged to the main
// window's log.
constexpr int kLevelError = 1;
constexpr int kLevelImportant = 3;
constexpr int kLevelTrace = 4;
// Names the stored layout for loading in UpdateGrid and for saving in ReportForm_Destroy; both
// must use the same name or saved widths would not be found again.
constexpr const char* kGridName = "ReportGrid";
// The leading space matters, because the clause is appended directly to the statement. Newest
// change first puts the newest entry in row 0, the row Reload selects when no entry is remembered.
constexpr const char* kDefaultOrder = " order by report.datechanged DESC";
// The dates of an entry are shown to the minute as the language writes them; a stored value that
// reads as no date is shown up to its seconds.
constexpr std::size_t kShownTimestamp = 19;
// The page's own event: reload the list after a saved text.
constexpr int kReloadEvent = 130;

}  // namespace

// Only the reference to services is kept, so the main window must outlive the page.
ReportForm::ReportForm(ContactServices& services) : services_(services), edits_(MakeEdits()) {}

// ReportForm_Destroy uses services_, a member that is gone once this destructor has finished.
// Leaving the destroy step to a base class destructor would come too late for saving the widths.
ReportForm::~ReportForm()
{
    // Destroyed here, while the page's own destroy step (which saves the widths) still runs.
    if (IsCreated())
        Destroy();
}

bool ReportForm::Create(WWindow* owner)
{
    return WModelessDialog::Create(owner);
}

void ReportForm::WriteLog(const std::string& text, int level)
{
    services_.WriteDebugLog(text, level);
}

// Prepares the controls and queries but loads no entry. That happens later, when Reload selects a
// row and grid_report_Select opens the display query.
bool ReportForm::ReportForm_Create(WObject*, WEventData*)
{
    // The hooks are optional; an unset one is skipped.
    if (hooks_.splashMessage)
        hooks_.splashMessage(startup::kSplashReportPage);
    for (WComboBox* combo : {cb_report_person, cb_report_type}) {
        if (!combo)
            continue;
        ComboBoxCreate(combo);
        combo->AddEventHandler(WEvent::GotFocus, this, &ReportForm::ComboBoxGotFocus);
        combo->AddEventHandler(WEvent::SelectionChanged, this, &ReportForm::ComboBoxSelect);
    }
    for (WTextBox* box : {tb_report_created, tb_report_changed, tb_report_filename, tb_report_info}) {
        if (!box)
            continue;
        TextBoxCreate(box);
        box->AddEventHandler(WEvent::GotFocus, this, &ReportForm::TextBoxGotFocus);
        box->AddEventHandler(WEvent::LostFocus, this, &ReportForm::TextBoxLostFocus);
    }
    // Opened once with a null address, so that timer_company_Timer needs only to set the address
    // and call Requery.
    for (WQuery* query : {&query_report_company, &query_report_mainperson}) {
        query->SetParameter(1, WDataValue());
        query->Open();
    }
    // Only bound, not opened. The first selection of an entry therefore takes the Open branch in
    // grid_report_Select, and later ones Requery.
    query_report_display.SetParameter(1, WDataValue());
    // The entry's dates are shown as the language writes them; the picker starts from, and a
    // save writes, the stored form.
    for (WTextBox* date : {tb_report_created, tb_report_changed})
        if (date)
            date->SetShowsStoredDates(true);
    SetButtonPictures();
    // Nothing is shown yet. grid_report_Select enables these controls once an entry has been read.
    EnableEntryControls(false);
    // Both language versions get the handler, since AttachLanguageMenus can switch from one to the
    // other while the page lives.
    for (WPopupMenu* menu : {menu_GerFileReport.get(), menu_EngFileReport.get()})
        if (menu)
            menu->AddEventHandler(WEvent::PopupMenuInit, this, &ReportForm::FileReport_Init);
    return false;
}

// Saves the column widths under the language now set. Without a grid, or with a grid that has no
// columns, nothing is written, so a stored layout is not replaced by an empty one.
void ReportForm::ReportForm_Destroy()
{
    if (!grid_report)
        return;
    std::vector<int> widths;
    for (int column = 0; column < grid_report->GetColumnCount(); ++column)
        widths.push_back(grid_report->GetChosenColumnWidth(column));
    if (widths.empty()) {
        WriteLog("ReportForm::ReportForm_Destroy - the grid has no columns, nothing to write to registry", kLevelTrace);
        return;
    }
    if (std::optional<search::GridLayoutSettings> settings = GridSettings())
        settings->StoreWidths(widths, "ReportForm::ReportForm_Destroy",
                              [this](const std::string& text, int level) { WriteLog(text, level); });
}

// Built anew at each call, so it follows the current language_ and registry state. Widths are kept
// per language; any language other than German (7) uses the English layout (9), so 12 would give
// 9.
std::optional<search::GridLayoutSettings> ReportForm::GridSettings()
{
    const win::RegistryKey settingsKey(services_.GetRegistryRoot(), services_.GetSettingsKey());
    return search::GridLayoutSettings(settingsKey, kGridName, language_ == 7 ? 7 : 9, services_.IsRegistryWritable());
}

// The SQL statement is kept among the texts. It must already contain a where clause, as callers
// append " and report.addressid = ...", and its first column must be the entry's id, which
// GridRowOf and grid_report_Select read with GetLong(1).
std::string ReportForm::BaseStatement() const
{
    return GetUiText("report_sql");
}

// Works in three steps: a probe finds out which columns the statement yields, the stored layout is
// matched against them, and the grid is set up with the result. The grid ends up without entries,
// so a caller that wants them must call Reload.
void ReportForm::UpdateGrid()
{
    // Address id 0 stands for no address, so the probe yields the columns without any entries.
    const std::string probe = BaseStatement() + " and report.addressid = 0";
    std::optional<std::vector<std::string>> resultColumns;
    query_report_grid.Close();
    // The probe has no parameter; the address id of the last reload must not stay bound.
    query_report_grid.ClearParameters();
    // Result columns count from 1. If the probe fails, resultColumns stays unset, which Apply can
    // tell from a result with no columns.
    if (query_report_grid.Open(probe)) {
        std::vector<std::string> names;
        for (int c = 1; c <= query_report_grid.GetColumnCount(); ++c)
            names.push_back(query_report_grid.GetColumnName(c));
        resultColumns = std::move(names);
    }
    query_report_grid.Close();

    std::optional<search::GridLayoutSettings> settings = GridSettings();
    const auto log = [this](const std::string& text, int level) { WriteLog(text, level); };
    const search::AppliedGridLayout layout = settings->Apply(probe, resultColumns, kDefaultOrder, "ReportForm", log);
    // With any other outcome the page keeps the columns it had, while the order clause below is
    // taken in every case.
    if (layout.outcome == search::AppliedGridLayout::Columns)
        gridColumns_ = layout.columns;
    // Only result-column names with ASC or DESC reach the clause; anything else is left out.
    orderByClause_ = layout.orderBy;

    // Joins the names with semicolons and none at either end: columns a, b and c give "a;b;c".
    std::string columnList;
    for (const search::GridColumn& column : gridColumns_)
        columnList += (columnList.empty() ? "" : ";") + column.name;
    if (!grid_report)
        return;
    grid_report->SetColumnList(columnList);
    // While the flag is set, grid_report_Select stops before it loads an entry, so filling the
    // grid does not count as the user's choice. The old value is put back, not false, because an
    // outer refresh may still be running.
    const bool wasInRefresh = bInRefresh;
    bInRefresh = true;
    if (query_report_grid.Open(probe + orderByClause_))
        FillReportGrid();
    else
        WriteLog("ReportForm::UpdateGrid - open query failed", kLevelError);
    // Bounded by both counts, as the grid may have fewer columns than the layout lists. Runs after
    // the column list is set, since the widths are assigned by position.
    for (std::size_t c = 0; c < gridColumns_.size() && static_cast<int>(c) < grid_report->GetColumnCount(); ++c)
        grid_report->SetColumnWidth(static_cast<int>(c), gridColumns_[c].width);
    bInRefresh = wasInRefresh;
}

// Binds the current address to the grid and person queries, refills both lists and then selects a
// row, which makes grid_report_Select load the entry. Refresh, in contrast, rereads the queries
// with the address they already have.
void ReportForm::Reload()
{
    WriteLog("ReportForm::Reload", kLevelTrace);
    int row = 0;
    if (!bInRefresh) {
        bInRefresh = true;
        const int addressId = services_.GetAddressId();
        // The entry shown before the reload, to be found again in the new result. With 0 there is
        // none and row stays 0, the top of the list.
        const std::int64_t remembered = currentReportId_;
        const std::string statement = BaseStatement() + " and report.addressid = ?" + orderByClause_;
        const bool wasOpen = query_report_grid.IsOpen();
        // The address goes in as a parameter, so the statement text stays the same for every
        // address.
        query_report_grid.SetSQL(statement);
        query_report_grid.SetParameter(1, WDataValue(static_cast<std::int64_t>(addressId)));
        if (!query_report_grid.Open())
            WriteLog(wasOpen ? "ReportForm::Reload - Resubmit query_report_grid failed"
                             : "ReportForm::Reload - Open query_report_grid failed",
                     kLevelError);
        // An open query is run again with the new address, a closed one opened. On failure the
        // person list keeps its old items.
        const bool personOpen = query_report_person.IsOpen();
        query_report_person.SetParameter(1, WDataValue(static_cast<std::int64_t>(addressId)));
        if (personOpen ? query_report_person.Requery() : query_report_person.Open())
            FillBoundLists(this, query_report_person);
        else
            WriteLog(personOpen ? "ReportForma::Reload - Resubmit query_report_person failed"
                                : "ReportForm::Reload - Open query_report_person failed",
                     kLevelError);
        // GridRowOf gives the row count when the entry is not found. Of 5 rows a missing entry
        // yields 5, which the check further down catches and turns into row 4, the last one.
        if (query_report_grid.IsOpen() && remembered != 0)
            row = GridRowOf(remembered);
        if (grid_report) {
            if (query_report_grid.IsOpen())
                FillReportGrid();
            else
                grid_report->Clear();
        }
    }
    // Cleared before a row is selected. Were it still set, grid_report_Select would stop early and
    // the boxes would keep the previous entry.
    bInRefresh = false;
    // An empty grid also comes here, as row 0 is not below a count of 0. With no row to select,
    // the handler is called directly so that it empties the boxes.
    if (!grid_report || row >= grid_report->GetRowCount()) {
        // No row to select (no entries, or the remembered entry is gone): the last row, or none.
        if (grid_report && grid_report->GetRowCount() > 0)
            grid_report->SetCurrentRow(grid_report->GetRowCount() - 1);
        else
            grid_report_Select(grid_report, nullptr);
        return;
    }
    grid_report->SetCurrentRow(row);
}

// Shared by UpdateGrid, Reload and Refresh, so that the headings are set again after every fill.
// The query must be open.
void ReportForm::FillReportGrid()
{
    FillGridFromQuery(grid_report, query_report_grid);
    ShowColumnHeadings(*grid_report);
}

// Counts from the first record and returns the zero-based row. With the ids 12, 9 and 7, looking
// for 9 gives 1; looking for 5 gives 3, the row count, which callers test for. It moves the query:
// on success the query is left on the entry found, which ShowGridRowOf relies on.
int ReportForm::GridRowOf(std::int64_t reportId)
{
    int row = 0;
    for (bool ok = query_report_grid.MoveFirst(); ok && query_report_grid.GetLong(1) != reportId;
         ok = query_report_grid.MoveNext())
        ++row;
    return row;
}

// Rereads the shown entry and the list for the same address and keeps the selection. Does nothing
// while another refresh runs, so calls made from within one do not nest.
void ReportForm::Refresh()
{
    WriteLog(win::formatMessage("ReportForm::Refresh - bInRefresh = %1!d!", {bInRefresh ? 1 : 0}), kLevelTrace);
    if (bInRefresh)
        return;
    bInRefresh = true;
    if (query_report_display.IsOpen() && query_report_display.Requery())
        ShowDisplayRow();
    if (query_report_grid.IsOpen() && query_report_grid.Requery() && grid_report) {
        // Taken before the refill, as the position to fall back on when the shown entry is no
        // longer in the list.
        const int previous = grid_report->GetCurrentRow();
        FillReportGrid();
        // The entry shown stays highlighted, wherever its change moved it in the list.
        const int shown = currentReportId_ != 0 ? GridRowOf(currentReportId_) : grid_report->GetRowCount();
        // A shown entry now in row 2 gives 2. If it is gone, the old position is used, provided
        // the shorter list still has it. The flag is still set, so this moves only the highlight
        // and loads no other entry.
        const int row = shown < grid_report->GetRowCount() ? shown : previous;
        if (row >= 0 && row < grid_report->GetRowCount())
            grid_report->SetCurrentRow(row);
    }
    bInRefresh = false;
}

// Fills the controls from the current display row, then corrects the type and the dates. The
// controls are armed last, when they hold their final content. Without a row the type is left
// alone.
void ReportForm::ShowDisplayRow()
{
    query_report_display.MoveFirst();
    ShowQueryRow(this, query_report_display);
    // A missing type reads as type 0.
    if (cb_report_type && cb_report_type->GetSelected() < 0 && query_report_display.GetRowNumber() > 0)
        cb_report_type->SelectValue("0");
    // A stored date such as 2024-03-04 09:45:00.000 is cut to its first 19 characters, 2024-03-04
    // 09:45:00.
    for (WTextBox* date : {tb_report_created, tb_report_changed})
        if (date && date->GetText().size() > kShownTimestamp)
            date->SetText(date->GetText().substr(0, kShownTimestamp));
    ArmFieldControls();
}

// These controls act on the shown entry and make sense only while there is one. The list names
// WWindow* explicitly because the controls have different types and no common one could be
// deduced.
void ReportForm::EnableEntryControls(bool on)
{
    for (WWindow* control : std::initializer_list<WWindow*>{btn_report_created, btn_report_delete, btn_report_print,
                                                            cb_report_person, cb_report_type, tb_report_info})
        if (control)
            control->Enable(on);
}

// Puts the highlight and the grid query on an entry without loading it into the boxes. An entry
// not in the list leaves the highlight where it is.
void ReportForm::ShowGridRowOf(std::int64_t reportId)
{
    if (!grid_report || !query_report_grid.IsOpen())
        return;
    const int row = GridRowOf(reportId);
    if (row < grid_report->GetRowCount() && grid_report->GetCurrentRow() != row) {
        // Makes the select handler stop early; otherwise this move would start the question about
        // unsaved text again from within itself. The previous value is restored afterwards.
        const bool wasInRefresh = std::exchange(bInRefresh, true);
        grid_report->SetCurrentRow(row);
        bInRefresh = wasInRefresh;
    }
    // Walks the query a second time so that it ends on this entry whatever the row change did to
    // it. grid_report_Select reads the chosen id from the query's position afterwards.
    GridRowOf(reportId);
}

// Runs when a row is selected, and is also called directly with no row to empty the page. Unsaved
// text is settled first, then the chosen entry becomes currentReportId_ and is read through the
// display query, or the controls are cleared if there is none.
bool ReportForm::grid_report_Select(WObject*, WEventData*)
{
    // An entry counts as chosen only if the grid has a current row and the query stands on a
    // record. It is a lambda because it is asked twice: the steps in between can move or rerun the
    // query.
    const auto onRow = [this] {
        return grid_report && grid_report->GetCurrentRow() >= 0 && query_report_grid.IsOpen() &&
               query_report_grid.GetRowNumber() > 0;
    };
    const std::int64_t chosen = onRow() ? query_report_grid.GetLong(1) : 0;
    // Choosing the shown entry again asks nothing, so a reload that keeps the entry also keeps the
    // text typed for it.
    if (!bInRefresh && currentReportId_ != 0 && chosen != currentReportId_) {
        // Another entry is about to be shown: a text typed for this one that cannot be stored is
        // asked about first. The list keeps the entry the boxes show when the user stays, and
        // shows the chosen one when the text is stored or dropped.
        if (!edits_.Leave()) {
            // The user stays: the highlight returns to the entry in the boxes, and
            // currentReportId_ has not been changed yet.
            ShowGridRowOf(currentReportId_);
            return false;
        }
        // Storing the text may have refreshed the list and moved the highlight back, so the chosen
        // entry is looked up again by its id. With 0 there is nothing to highlight.
        if (chosen != 0)
            ShowGridRowOf(chosen);
    }
    // Comes before currentReportId_ changes, so the pending text still belongs to the entry it was
    // typed for.
    SavePendingEdit();
    // Selections made by UpdateGrid, Refresh or ShowGridRowOf end here and leave the shown entry
    // alone.
    if (bInRefresh)
        return false;
    bInRefresh = true;
    currentReportId_ = onRow() ? query_report_grid.GetLong(1) : 0;
    if (currentReportId_ != 0) {
        const bool wasOpen = query_report_display.IsOpen();
        query_report_display.SetParameter(1, WDataValue(currentReportId_));
        // The flag must be cleared on this way out too; if it stayed set, later refreshes and
        // selections would be ignored.
        if (!(wasOpen ? query_report_display.Requery() : query_report_display.Open())) {
            WriteLog(wasOpen ? "ReportForm::grid_report_Select - query_report_display resubmit failed"
                             : "ReportForm::grid_report_Select - query_report_display failed to open",
                     kLevelError);
            bInRefresh = false;
            return false;
        }
        WriteLog(wasOpen ? "ReportForm::grid_report_Select - query_report_display resubmitted"
                         : "ReportForm::grid_report_Select - query_report_display opened",
                 kLevelTrace);
        ShowDisplayRow();
        bInRefresh = false;
        EnableEntryControls(true);
        return false;
    }
    // No entry is chosen. Closing the display query keeps Refresh, which tests IsOpen, from
    // reading the former entry back, and makes the next selection open it anew.
    EnableEntryControls(false);
    query_report_display.Close();
    ShowQueryRow(this, query_report_display);
    if (tb_report_info)
        tb_report_info->SetText("");
    if (tb_report_filename)
        tb_report_filename->SetText("");
    // The first item is chosen only if there is one; index 0 does not exist in an empty list.
    for (WComboBox* combo : {cb_report_type, cb_report_person})
        if (combo && combo->GetCount() > 0)
            combo->SetSelected(0);
    ArmFieldControls();
    bInRefresh = false;
    return false;
}

bool ReportForm::DiscardKeptEditsOfDeleted(const RecordExists& exists)
{
    // The page keeps texts for the history entry it shows only.
    return DiscardKeptEditsOfGone("report", exists);
}

// Empties the page when there is no address to show. The timer is stopped first, so that it cannot
// fill in the company line after it has been cleared.
void ReportForm::ShowNoRecord()
{
    if (timer_company)
        timer_company->Stop();
    query_report_grid.Close();
    if (grid_report)
        grid_report->Clear();
    // The grid query is closed by now, so the handler finds no chosen entry and clears the
    // controls.
    grid_report_Select(grid_report, nullptr);
    if (lbl_report_company_value)
        lbl_report_company_value->SetText("");
}

// Runs when the page comes to the front. Without an address the user is told so, and the list is
// still reloaded, for address id 0.
void ReportForm::GotSelected()
{
    if (services_.GetAddressId() == 0)
        HMessageBox::Ask(services_.GetMainWindow(), MB_OK, GetUiText("report_caption"), GetUiText("report_noaddress2"));
    // Back on the page, the list starts anew at its newest entry, unless the page keeps a text
    // typed for the entry shown: that entry stays shown, with its text.
    if (!edits_.KeptBox())
        currentReportId_ = 0;
    // With currentReportId_ at 0 the top row is selected. With a kept text its entry is found
    // again and, being the same entry, selected without a question. The focus is set only
    // afterwards, when the list and boxes are filled.
    Reload();
    // Back on the page, the focus returns to a text kept in its box.
    if (WTextBox* kept = edits_.KeptBox())
        kept->SetFocus();
    else if (grid_report)
        grid_report->SetFocus();
    if (timer_company)
        timer_company->Start(500);
}

// Shows the company's name, or the main person's when the company has none, and changes the
// caption to match.
bool ReportForm::timer_company_Timer(WObject*, WEventData*)
{
    const WDataValue address(static_cast<std::int64_t>(services_.GetAddressId()));
    auto firstValue = [&address](WQuery& query) {
        query.SetParameter(1, address);
        // A failed query and one without a row both give an empty name, so either leads on to the
        // main person. Requery relies on ReportForm_Create having opened both queries.
        if (!query.Requery() || !query.MoveFirst())
            return std::string();
        return query.GetString(1);
    };
    std::string name = firstValue(query_report_company);
    std::string tag = "report_company";
    // True for an empty name as well as for one made of spaces only.
    if (name.find_first_not_of(' ') == std::string::npos) {
        name = firstValue(query_report_mainperson);
        tag = "report_mainperson";
    }
    if (lbl_report_company)
        lbl_report_company->SetText(GetUiText(tag));
    if (lbl_report_company_value)
        lbl_report_company_value->SetText(name);
    return false;
}

// Reacts to a change of the type list only. The list is refilled before Refresh, so that the shown
// entry's type is chosen from the new items.
void ReportForm::ResubmitQuery(int queryId)
{
    if (queryId != QID_REPTYPE)
        return;
    if (query_report_type.Requery())
        FillBoundLists(this, query_report_type);
    Refresh();
}

// language_ is set first, because the grid layout, the menus and the texts are all picked by it.
void ReportForm::UpdateLanguageText(int primaryLanguage)
{
    language_ = primaryLanguage;
    // The new layout leaves the list empty; the entries it showed are shown again.
    const bool listed = grid_report && grid_report->GetRowCount() > 0;
    // Whether entries were listed has to be noted before this call, which empties the grid. Reload
    // then binds the address again, since the probe removed the query's parameters.
    UpdateGrid();
    if (listed)
        Reload();
    // Read before SetLanguageTexts, which picks the attach button's tip by this mode.
    attachDefaultMode_ = ReadSettings().defaultMode;
    AttachLanguageMenus();
    SetLanguageTexts();
    // A renamed field's caption may need more room than its label was made with.
    FitLabelsBesideFields(*this);
}

// Reads the registry at each call, so FileReport_Init sees a changed setting when the menu opens.
// These values lie under the product key, not under the settings key that holds the grid layout.
historycore::AttachSettings ReportForm::ReadSettings() const
{
    return historycore::ReadAttachSettings(win::RegistryKey(services_.GetRegistryRoot(), services_.GetProductKey()));
}

void ReportForm::AttachLanguageMenus()
{
    const bool german = language_ == 7;
    if (grid_report)
        grid_report->SetContextMenu(german ? menu_GerViewReport.get() : menu_EngViewReport.get());
    if (cb_report_type)
        cb_report_type->SetContextMenu(german ? menu_GerEditList.get() : menu_EngEditList.get());
    // Without the hook the field counts as not renameable, and the label then gets no menu.
    // Passing null also takes away a menu set earlier.
    const bool renameable = hooks_.isFieldRenameable && hooks_.isFieldRenameable(QID_REPTYPE);
    if (lbl_report_type)
        lbl_report_type->SetContextMenu(renameable ? (german ? menu_GerRenameField.get() : menu_EngRenameField.get())
                                                   : nullptr);
    WPopupMenu* fileMenu = german ? menu_GerFileReport.get() : menu_EngFileReport.get();
    // The casts give both buttons one type, which the braced list needs.
    for (WCommandButton* button : {static_cast<WCommandButton*>(btn_report_file_attach),
                                   static_cast<WCommandButton*>(btn_report_file_advanced)})
        if (button)
            button->SetContextMenu(fileMenu);
}

bool ReportForm::FileReport_Init(WObject* source, WEventData*)
{
    // Judged as the menu opens: another user may have logged on, or the settings changed,
    // since the page was made.
    auto* menu = dynamic_cast<WMenu*>(source);
    if (!menu)
        return false;
    // Configuring is for administrators. Embedding is open to everybody unless the adminOnly
    // setting is on: then an ordinary user finds the item disabled, while an administrator can
    // still use it.
    const bool administrator = services_.CheckUserRight(apprights::RIGHT_ADMIN);
    if (WMenuItem* configure = menu->FindItem(10003))
        configure->Enable(administrator);
    if (WMenuItem* embed = menu->FindItem(10000))
        embed->Enable(administrator || !ReadSettings().adminOnly);
    return false;
}

// Works through a table of controls with the tags of their text and tip. A null tag leaves that
// part of the control as it is, as for the buttons that get only a tip.
void ReportForm::SetLanguageTexts()
{
    struct Text {
        WWindow* control;
        const char* textTag;
        const char* tipTag;
    };
    const Text texts[] = {
        {btn_report_new, "report_new", "report_new_tip"},
        {btn_report_newnextaction, nullptr, "report_newnextaction_tip"},
        {btn_report_delete, "report_delete", "report_delete_tip"},
        {btn_report_print, nullptr, "report_print_tip"},
        {btn_report_file_advanced, nullptr, "report_file_advanced_tip"},
        {btn_report_file_open, nullptr, "report_file_open_tip"},
        {btn_report_file_save, nullptr, "report_file_save_tip"},
        {btn_report_file_delete, nullptr, "report_file_delete_tip"},
        {lbl_report_attachment, "report_attachment", nullptr},
        {lbl_report_owner, "report_owner", nullptr},
        {lbl_report_created, "report_created", nullptr},
        {lbl_report_changed, "report_changed", nullptr},
        {lbl_report_report, "report_report", nullptr},
        {lbl_report_info, "report_info", nullptr},
        {lbl_report_type, "report_type", nullptr},
        {lbl_report_person, "report_person", nullptr},
        {lbl_report_company, "report_company", nullptr},
        {btn_report_created, nullptr, "report_created_tip"},
    };
    for (const Text& text : texts) {
        if (!text.control)
            continue;
        if (text.textTag)
            text.control->SetText(GetUiText(text.textTag));
        if (text.tipTag)
            text.control->SetToolTip(GetUiText(text.tipTag));
    }
    // This button's tip names what a click will do, so it depends on the default mode. An unknown
    // mode keeps the general tip and is logged.
    if (btn_report_file_attach) {
        const char* tip = "report_file_attach0_tip";
        if (attachDefaultMode_ == historycore::kModeEmbed)
            tip = "report_file_attach1_tip";
        else if (attachDefaultMode_ == historycore::kModeLink)
            tip = "report_file_attach2_tip";
        else
            WriteLog("ReportForm::UpdateLanguageText - FileAttachDefaultMode invalid", kLevelError);
        btn_report_file_attach->SetToolTip(GetUiText(tip));
    }
}

// Checks the right for records of the current owner; the other overload takes the owner from the
// caller.
bool ReportForm::CheckPriviledges(int operation, bool showMessage)
{
    return CheckPriviledges(operation, services_.GetOwner(), showMessage);
}

// Tells whether the operation is allowed and logs either outcome. The denial box is posted, not
// shown here, so the caller gets its false at once and the user sees the box afterwards.
bool ReportForm::CheckPriviledges(int operation, RecordOwner owner, bool showMessage)
{
    const bool granted = services_.CheckUserRightOn(operation, owner);
    if (granted) {
        WriteLog(win::formatMessage("ReportForm::CheckPriviledges - access granted for operation = %1!d!", {operation}),
                 kLevelTrace);
        return true;
    }
    WriteLog(win::formatMessage("ReportForm::CheckPriviledges - access denied for operation = %1!d!", {operation}),
             kLevelImportant);
    if (showMessage)
        PostMessageBox("report_caption", "report_accessdenied", 0);
    return false;
}

void ReportForm::PostMessageBox(const std::string& captionTag, const std::string& textTag, unsigned flags)
{
    PostMessageText(captionTag, GetUiText(textTag), flags);
}

// The caption is looked up now and travels with the text in the event, so the box shows the
// language in force when it was posted. ReportForm_User opens it.
void ReportForm::PostMessageText(const std::string& captionTag, std::string text, unsigned flags)
{
    auto message = std::make_unique<MessageEventData>();
    message->caption = GetUiText(captionTag);
    message->text = std::move(text);
    message->flags = flags;
    PostUserEvent(this, UE_MESSAGEBOX, message);
}

// Several calls before the event is handled lead to one reload. The flag takes the result of
// posting, so after a failed post the next call tries again.
void ReportForm::PostReload()
{
    if (!reloadPosted_)
        reloadPosted_ = PostUserEvent(this, kReloadEvent);
}

// Shows the box at once and returns when it is closed, unlike PostMessageText.
void ReportForm::ShowMessage(const std::string& captionTag, const std::string& text)
{
    HMessageBox::Message(services_.GetMainWindow(), GetUiText(captionTag), text);
}

// Receives the page's posted events: message boxes and the reload. An event with another number is
// only logged.
bool ReportForm::ReportForm_User(WObject*, WEventData* data)
{
    auto* event = dynamic_cast<WUserEventData*>(data);
    if (!event)
        return false;
    if (event->number == UE_MESSAGEBOX) {
        if (const MessageEventData* message = event->data.Get<MessageEventData>())
            HMessageBox::Ask(services_.GetMainWindow(), message->flags, message->caption, message->text);
    } else if (event->number == kReloadEvent) {
        // Cleared before Reload, so that a reload asked for while this one runs is posted again
        // and not lost.
        reloadPosted_ = false;
        Reload();
    } else {
        WriteLog("ReportForm::ReportForm_User - unhandled user event", kLevelError);
    }
    return false;
}
