// The follow-up window's life and list: creation with the stored check boxes and the show-all
// lock, the language, the grid layout, reloading with the selection kept, the display of the
// selected action with its status, the rights test and the settings written at the end.
#include "history/followup/next_action.h"

#include "base/core/contact_services.h"
#include "base/rights/login_info.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "history/followup/core/action_statements.h"
#include "platform/forms/wbinding.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "search/column_heading.h"

#include <utility>

namespace {

constexpr const char* kGridName = "NextActionGrid";
// These numbers are the only link between PostUserEvent and the dispatch in NextAction_User, so
// each has to stay distinct; a number the dispatch does not know is merely logged.
constexpr int kShowMessage = 113;
constexpr int kNewAction = 104;
constexpr int kReload = 130;

// A missing value counts as unchecked, and so does text that does not start with a number, since
// atoi yields 0 for it: "1" gives true, "0" and "abc" give false.
bool IsChecked(const std::optional<std::string>& stored)
{
    return stored && std::atoi(stored->c_str()) != 0;
}

}  // namespace

NextAction::NextAction(ContactServices& services, NextActionHooks hooks)
    : services_(services), hooks_(std::move(hooks))
{
    // NextAction_Create dereferences the grid, the buttons and the boxes, so it may only run once
    // the child controls exist.
    InsertEventHandler(WEvent::Create, 1, this, &NextAction::NextAction_Create);
    AddEventHandler(WEvent::Show, this, &NextAction::NextAction_Show);
    AddEventHandler(WEvent::User, this, &NextAction::NextAction_User);
    AddEventHandler(WEvent::Destroy, this, &NextAction::NextAction_Destroy);
    AddEventHandler(WEvent::QueryClose, this, &NextAction::NextAction_QueryClose);
}

NextAction::~NextAction() = default;

// The opener sets NewAction, AddressId and ActionId before this call, because NextAction_Create
// already acts on them. The result is the end value of the dialog, such as the 0 passed to
// EndDialog in NextAction_User.
int NextAction::Create(WForm* owner)
{
    WDialog::Create(owner);
    return GetEndValue();
}

void NextAction::Log(const std::string& text, int level) const
{
    services_.WriteDebugLog(text, level);
}

bool NextAction::IsAdministrator()
{
    return services_.CheckUserRight(6);
}

// Wires the controls, fills the lists, then reads the settings and builds the list statement, in
// that order. started_ is set last: an early return leaves it false, and then NextAction_Show does
// not load the list and NextAction_Destroy does not write settings.
bool NextAction::NextAction_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    // The dates of creation and completion are shown, never saved.
    for (WTextBox* date : {tb_nextaction_datecreated, tb_nextaction_datedone})
        if (date)
            date->SetShowsStoredDates(true);
    if (NewAction) {
        // The new action is posted rather than made here, because the lists, settings and
        // statement it relies on are set up further down. Clearing the flag makes the opener's
        // request count once.
        PostUserEvent(this, kNewAction, 0);
        NewAction = false;
    }
    const std::pair<WComboBox*, const char*> lists[] = {{cb_nextaction_importance, "importance"},
                                                        {cb_nextaction_kontaktgroup, "kontaktgroup"},
                                                        {cb_nextaction_kontaktuser, "kontaktuser"},
                                                        {cb_nextaction_rythm, "rythm"}};
    // Each entry ties a control to the column its edits are written to. The stored values stay
    // empty here; ArmFieldControls takes them whenever an action is shown.
    for (const auto& [combo, column] : lists) {
        entries_.push_back(FocusEntry{combo, column, {}, 0, 0, {}});
        combo->AddEventHandler(WEvent::GotFocus, this, &NextAction::Control_GotFocus);
        combo->AddEventHandler(WEvent::SelectionChanged, this, &NextAction::Combo_Chosen);
    }
    const std::pair<WTextBox*, const char*> boxes[] = {{tb_nextaction_actiontext, "actiontext"},
                                                       {tb_nextaction_dateaction, "dateaction"}};
    for (const auto& [box, column] : boxes) {
        entries_.push_back(FocusEntry{box, column, {}, 0, 0, {}});
        box->AddEventHandler(WEvent::GotFocus, this, &NextAction::Control_GotFocus);
        // A text box needs the loss of focus to mark the end of its edit, while a list entry is
        // complete with SelectionChanged. That is why the lists above have no LostFocus handler.
        box->AddEventHandler(WEvent::LostFocus, this, &NextAction::Control_LostFocus);
    }
    for (WCheckBox* box : {ch_nextaction_showtoday, ch_nextaction_showdone, ch_nextaction_showall})
        box->AddEventHandler(WEvent::Click, this, &NextAction::Filter_Click);
    for (WCommandButton* button : {btn_nextaction_lock, btn_nextaction_date, btn_nextaction_new, btn_nextaction_delete,
                                   btn_nextaction_done, btn_nextaction_gotoaddress, btn_nextaction_deletecompleted,
                                   btn_nextaction_print, btn_nextaction_cancel})
        button->AddEventHandler(WEvent::Click, this, &NextAction::Button_Click);
    grid_nextaction->AddEventHandler(WEvent::Select, this, &NextAction::grid_nextaction_Select);
    grid_nextaction->AddEventHandler(WEvent::DoubleClick, this, &NextAction::grid_nextaction_DoubleClick);
    grid_nextaction->AddEventHandler(WEvent::KeyDown, this, &NextAction::Control_KeyDown);
    tb_nextaction_dateaction->AddEventHandler(WEvent::KeyDown, this, &NextAction::Control_KeyDown);
    tb_nextaction_dateaction->AddEventHandler(WEvent::DoubleClick, this, &NextAction::grid_nextaction_DoubleClick);
    for (WQuery* list : {&query_nextaction_rythm, &query_nextaction_importance, &query_nextaction_kontaktuser,
                         &query_nextaction_kontaktgroup}) {
        // A list whose query fails to open stays unfilled, and the window still opens.
        if (list->Open())
            FillBoundLists(this, *list);
    }
    if (services_.GetSettingsKey().empty()) {
        Log("NextAction::NextAction_Create - GetMainForm()->GetRegUserFolder().GetText() = NULL", 0);
        return false;
    }
    ReadSettings();
    const bool admin = IsAdministrator();
    btn_nextaction_lock->Show(admin);
    // Runs after ReadSettings, which supplies both the stored check box and the release flag. For
    // a user who is no administrator, a stored show-all of "1" with a release flag of "0" ends as
    // a disabled, unchecked box, so GetFilter cannot pick up the old setting.
    if (!admin) {
        ch_nextaction_showall->Enable(showAllReleased_);
        if (!showAllReleased_)
            ch_nextaction_showall->SetChecked(false);
    }
    // The opener asked for one particular action, and the filter on the due date could keep it out
    // of the list. Reload would then not find it and would select the first row instead.
    if (ActionId != 0)
        ch_nextaction_showtoday->SetChecked(false);
    // Has to follow the settings and the changes to the check boxes above: it ends in UpdateGrid,
    // which builds the list statement from their state.
    UpdateLanguageText(services_.GetPrimaryLanguage());
    started_ = true;
    return false;
}

// Without a settings key the boxes keep the state they were created with, and showAllReleased_
// stays false.
void NextAction::ReadSettings()
{
    const win::RegistryKey key(services_.GetRegistryRoot(), services_.GetSettingsKey());
    if (!key.exists())
        return;
    const std::pair<WCheckBox*, const char*> boxes[] = {{ch_nextaction_showtoday, "NextActionShowToday"},
                                                        {ch_nextaction_showdone, "NextActionShowDone"},
                                                        {ch_nextaction_showall, "NextActionShowAll"}};
    // A box changes only when its value is stored, so a single missing value keeps that box's
    // initial state. The release flag below differs: when missing, it reads as not released.
    for (const auto& [box, name] : boxes)
        if (const auto stored = key.text(name))
            box->SetChecked(IsChecked(stored));
    showAllReleased_ = IsChecked(key.text("NextActionShowAllEnabled"));
}

void NextAction::WriteSettings()
{
    const win::RegistryKey key(services_.GetRegistryRoot(), services_.GetSettingsKey());
    // The key is created only when the registry may be written, as the first test ends the
    // condition. If either fails, neither check boxes nor widths are stored.
    if (!services_.IsRegistryWritable() || key.create() != win::RegStatus::Ok) {
        Log("NextAction::NextAction_Destroy - creating registry folder failed", 1);
        return;
    }
    key.setText("NextActionShowToday", ch_nextaction_showtoday->GetChecked() ? "1" : "0");
    key.setText("NextActionShowDone", ch_nextaction_showdone->GetChecked() ? "1" : "0");
    key.setText("NextActionShowAll", ch_nextaction_showall->GetChecked() ? "1" : "0");
    std::vector<int> widths;
    // The widths are collected by position, so their order is the column order of the grid, the
    // same order in which Reload applies the layout's widths.
    for (int column = 0; column < grid_nextaction->GetColumnCount(); ++column)
        widths.push_back(grid_nextaction->GetChosenColumnWidth(column));
    if (widths.empty()) {
        Log("NextAction::NextAction_Destroy - the grid has no columns, nothing to write to registry", 4);
        return;
    }
    if (auto settings = GridSettings())
        settings->StoreWidths(widths, "NextAction::NextAction_Destroy",
                              [this](const std::string& text, int level) { Log(text, level); });
}

bool NextAction::NextAction_Show(WObject*, WEventData*)
{
    // The Show event can come more than once. The size at the first one becomes the minimum, so a
    // later enlargement by the user does not raise it.
    if (!firstShown_) {
        firstShown_ = true;
        const WRect rect = GetRect();
        SetMinimumSize(rect.width, rect.height);
        if (cb_nextaction_kontaktuser->FindValue("") < 0)
            cb_nextaction_kontaktuser->InsertItem(0, " ", "");
    }
    // Without started_ the list query has not been given its statement, so there is nothing to
    // load.
    if (started_)
        Reload();
    return false;
}

bool NextAction::NextAction_Destroy(WObject*, WEventData*)
{
    // The settings are read from the check boxes and the grid, so they are written while this
    // event still runs, before the list query is closed.
    services_.UnregisterPopup(this);
    if (started_)
        WriteSettings();
    query_nextaction_grid.Close();
    return false;
}

// Handles work that was put off until the event that caused it had ended: making the opener's
// action, reloading the list and showing a message.
bool NextAction::NextAction_User(WObject*, WEventData* data)
{
    auto* user = dynamic_cast<WUserEventData*>(data);
    if (!user)
        return false;
    if (user->number == kNewAction) {
        // The action the opener asked for is what the window was opened for: when it cannot be
        // made, its box has told why; the window stays for the actions it lists, and goes rather
        // than stay open empty.
        if (!CreateNewAction(0)) {
            Reload();
            if (grid_nextaction->GetRowCount() <= 0)
                EndDialog(0);
        }
    } else if (user->number == kReload) {
        // Cleared before the reload, not after it: an edit saved during Reload may call PostReload
        // again, and that request would be dropped while the flag was still set.
        reloadPosted_ = false;
        Reload();
    } else if (user->number == kShowMessage) {
        if (const std::string* tag = user->data.Get<std::string>())
            HMessageBox::Ask(this, MB_TASKMODAL, GetText(), GetUiText(*tag));
    } else {
        Log("NextAction::NextAction_User - unknown user event", 1);
    }
    return false;
}

// The tag is copied into its own record because the box appears only when the event is handled,
// after the caller's string may be gone. The text is looked up at that time, in NextAction_User.
void NextAction::PostMessageBox(const std::string& tag)
{
    auto record = std::make_unique<std::string>(tag);
    PostUserEvent(this, kShowMessage, record);
}

// Several requests before the event is handled lead to one reload. The flag takes the result of
// the post, so after a failed post the next call tries again.
void NextAction::PostReload()
{
    if (!reloadPosted_)
        reloadPosted_ = PostUserEvent(this, kReload);
}

// Language 7 selects German and every other number falls back to 9, English. Ends with UpdateGrid,
// which closes the list query and sets a new statement, so the caller has to call Reload before
// rows appear again.
void NextAction::UpdateLanguageText(int language)
{
    language_ = language == 7 ? 7 : 9;
    const bool german = language_ == 7;
    // The window keeps ownership of both language variants of each menu; only the pointer to the
    // matching one is handed to the control.
    grid_nextaction->SetContextMenu(german ? menu_GerViewPerson.get() : menu_EngViewPerson.get());
    tb_nextaction_dateaction->SetContextMenu(german ? menu_GerDate.get() : menu_EngDate.get());
    btn_nextaction_print->SetContextMenu(german ? menu_GerPrint.get() : menu_EngPrint.get());
    const std::pair<WCommandButton*, const char*> buttons[] = {
        {btn_nextaction_cancel, "nextaction_cancel"}, {btn_nextaction_delete, "nextaction_delete"},
        {btn_nextaction_deletecompleted, "nextaction_deletecompleted"}, {btn_nextaction_done, "nextaction_done"},
        {btn_nextaction_lock, "nextaction_lock"}, {btn_nextaction_new, "nextaction_new"},
        {btn_nextaction_print, "nextaction_print"}, {btn_nextaction_gotoaddress, "nextaction_gotoaddress"}};
    // The tool tip's tag is derived from the caption's: "nextaction_new" also needs a text under
    // "nextaction_new_tip".
    for (const auto& [button, tag] : buttons) {
        button->SetText(GetUiText(tag));
        button->SetToolTip(GetUiText(std::string(tag) + "_tip"));
    }
    btn_nextaction_gotoaddress->SetToolTip(GetUiText("nextaction_gotoaddress_tip"));
    const std::pair<WCheckBox*, const char*> checks[] = {{ch_nextaction_showall, "nextaction_showall"},
                                                         {ch_nextaction_showdone, "nextaction_showdone"},
                                                         {ch_nextaction_showtoday, "nextaction_showtoday"}};
    for (const auto& [box, tag] : checks) {
        box->SetText(GetUiText(tag));
        box->SetToolTip(GetUiText(std::string(tag) + "_tip"));
    }
    const std::pair<WLabel*, const char*> labels[] = {
        {lbl_nextaction_address, "nextaction_address"},       {lbl_nextaction_info, "nextaction_info"},
        {lbl_nextaction_user, "nextaction_user"},             {lbl_nextaction_status, "nextaction_status"},
        {lbl_nextaction_companyname, "nextaction_companyname"}, {lbl_nextaction_firstname, "nextaction_firstname"},
        {lbl_nextaction_surname, "nextaction_surname"},       {lbl_nextaction_importance, "nextaction_importance"},
        {lbl_nextaction_rythm, "nextaction_rythm"},           {lbl_nextaction_dateaction, "nextaction_dateaction"},
        {lbl_nextaction_kontaktuser, "nextaction_kontaktuser"}, {lbl_nextaction_kontaktgroup, "nextaction_kontaktgroup"},
        {lbl_nextaction_datedone, "nextaction_datedone"},     {lbl_nextaction_datecreated, "nextaction_datecreated"},
        {lbl_nextaction_donebyuser, "nextaction_donebyuser"}, {lbl_nextaction_nextaction, "nextaction_nextaction"}};
    for (const auto& [label, tag] : labels)
        label->SetText(GetUiText(tag));
    tb_nextaction_dateaction->SetToolTip(GetUiText("nextaction_dateaction_tip"));
    // The lists show the text column of the language.
    const std::string textColumn = german ? "text_d" : "text_e";
    // The value column comes first and the shown text second, for German "importance;text_d". Both
    // queries were opened in NextAction_Create, so a change of language needs only a new fill.
    FillComboFromQuery(cb_nextaction_importance, query_nextaction_importance, "importance;" + textColumn);
    FillComboFromQuery(cb_nextaction_rythm, query_nextaction_rythm, "rythmid;" + textColumn);
    SetText(GetUiText("nextaction_caption"));
    UpdateGrid();
}

// Empty when there is no settings key, so callers have to test the result. The layout is addressed
// by grid name and language_, which means language_ must be set before the layout is read or
// stored.
std::optional<search::GridLayoutSettings> NextAction::GridSettings() const
{
    if (services_.GetSettingsKey().empty())
        return std::nullopt;
    return search::GridLayoutSettings(win::RegistryKey(services_.GetRegistryRoot(), services_.GetSettingsKey()),
                                      kGridName, language_, services_.IsRegistryWritable());
}

// Besides building the clauses, this shows or hides the button that deletes completed actions, so
// each rebuild of the statement also brings that button in line with the check boxes and the
// right.
std::string NextAction::GetFilter()
{
    const apprights::LoginInfo* login = services_.GetCurrentLogin();
    followup::ListFilter filter;
    filter.showToday = ch_nextaction_showtoday->GetChecked();
    filter.showDone = ch_nextaction_showdone->GetChecked();
    filter.showAll = ch_nextaction_showall->GetChecked();
    // Without a logged-in user the id is 0. The group is taken from the login record whenever
    // there is one, without the IsLoggedIn test.
    filter.userId = login && login->IsLoggedIn() ? login->UserId : 0;
    filter.groupId = login ? login->DefaultGroupId() : 0;
    btn_nextaction_deletecompleted->Show(filter.showDone && IsAdministrator());
    return followup::FilterClauses(filter);
}

// Opens the statement once with a condition that yields no rows, just to learn its column names,
// matches them with the stored layout and then sets the real statement without opening it. Reload
// does the opening.
void NextAction::UpdateGrid()
{
    baseSql_ = GetUiText("nextaction_sql");
    const std::string probe = baseSql_ + followup::kNoRows;
    std::optional<std::vector<std::string>> resultColumns;
    query_nextaction_grid.Close();
    if (query_nextaction_grid.Open(probe)) {
        std::vector<std::string> names;
        // Query columns count from 1, while the grid's columns count from 0.
        for (int c = 1; c <= query_nextaction_grid.GetColumnCount(); ++c)
            names.push_back(query_nextaction_grid.GetColumnName(c));
        resultColumns = std::move(names);
    }
    query_nextaction_grid.Close();
    if (auto settings = GridSettings()) {
        // If the probe did not open, resultColumns is empty and Apply gets no column names. With
        // any outcome other than Columns, the layout found earlier stays in gridColumns_.
        const auto layout = settings->Apply(probe, resultColumns, "", "NextAction",
                                            [this](const std::string& text, int level) { Log(text, level); });
        if (layout.outcome == search::AppliedGridLayout::Columns) {
            gridColumns_ = layout.columns;
            layoutWidthsPending_ = true;
        }
    }
    std::string columnList;
    // Joins the names with semicolons and no leading one: columns a, b and c give "a;b;c".
    for (const search::GridColumn& column : gridColumns_)
        columnList += (columnList.empty() ? "" : ";") + column.name;
    grid_nextaction->SetColumnList(columnList);
    const std::string statement = baseSql_ + GetFilter() + followup::kListOrder;
    query_nextaction_grid.SetSQL(statement);
    Log("NextAction::UpdateGrid - SQL = " + statement, 4);
}

// Opens the statement anew and selects the same action again, found by its id because its row may
// have changed. If opening fails, the method returns before touching the grid or ActionId.
void NextAction::Reload()
{
    Log("NextAction::Reload", 4);
    const int remembered = ActionId;
    const bool wasOpen = query_nextaction_grid.IsOpen();
    query_nextaction_grid.Close();
    if (!query_nextaction_grid.Open()) {
        Log(wasOpen ? "NextAction::Reload - Resubmit failed" : "NextAction::Reload - Open failed", 1);
        return;
    }
    // Filling the grid can raise Select events. While this flag is set, grid_nextaction_Select
    // does not ask the user and leaves ActionId alone.
    inRefresh_ = true;
    int row = 0;
    int found = -1;
    // The id is the first column of the list. With action 42 remembered and rows 17, 42 and 58,
    // found becomes 1; if 42 is no longer listed it stays -1 and row 0 is selected below.
    for (bool on = query_nextaction_grid.MoveFirst(); on; on = query_nextaction_grid.MoveNext(), ++row)
        if (found < 0 && query_nextaction_grid.GetLong(1) == remembered)
            found = row;
    FillGridFromQuery(grid_nextaction, query_nextaction_grid);
    ShowColumnHeadings(*grid_nextaction);
    // The widths apply only to the first fill after UpdateGrid, and only as far as both the layout
    // and the grid have columns. The flag is kept while the grid has no columns, so the widths are
    // not lost.
    for (std::size_t c = 0; layoutWidthsPending_ && c < gridColumns_.size() &&
                            static_cast<int>(c) < grid_nextaction->GetColumnCount();
         ++c)
        grid_nextaction->SetColumnWidth(static_cast<int>(c), gridColumns_[c].width);
    if (grid_nextaction->GetColumnCount() > 0)
        layoutWidthsPending_ = false;
    // Has to be cleared before the row is selected, otherwise the Select handler would return
    // early and the details would keep showing the old state.
    inRefresh_ = false;
    const int count = grid_nextaction->GetRowCount();
    if (count > 0)
        grid_nextaction->SetCurrentRow(found >= 0 ? found : 0);
    // Called directly so that the details are refreshed even when the current row did not change
    // or the list is empty; in an empty list ActionId becomes 0.
    grid_nextaction_Select(grid_nextaction, nullptr);
    const int shown = count < 0 ? 0 : count;
    lbl_nextaction_count->SetText(win::formatMessage(GetUiText(UiCountTag("nextaction_count", shown)), {shown}));
}

// Applies the same test as a change of row. If the user stays, the close is cancelled in the
// event's data and true is returned.
bool NextAction::NextAction_QueryClose(WObject*, WEventData* event)
{
    if (MayLeaveAction())
        return false;
    if (auto* query = dynamic_cast<WQueryCloseEventData*>(event))
        query->cancel = true;
    return true;
}

// ActionId still names the action the boxes show, while the list query already stands on the newly
// chosen row. The pending edit must be dealt with while the two differ; only then does ActionId
// move on.
bool NextAction::grid_nextaction_Select(WObject*, WEventData*)
{
    const int chosen = query_nextaction_grid.IsOpen() && query_nextaction_grid.GetRowNumber() > 0
                           ? static_cast<int>(query_nextaction_grid.GetLong(1))
                           : 0;
    if (!inRefresh_ && ActionId != 0 && chosen != ActionId && !MayLeaveAction()) {
        // The user stays: the list shows the action the boxes show again.
        inRefresh_ = true;
        int row = 0;
        // Counts the rows up to the shown action: with rows 17, 42 and 58 and action 42 shown, a
        // refused move to 58 returns to row 1. An action not in the list gives a count past the
        // last row, and the selection is then left alone. The flag keeps this change of row from
        // asking the user again.
        for (bool on = query_nextaction_grid.MoveFirst(); on && query_nextaction_grid.GetLong(1) != ActionId;
             on = query_nextaction_grid.MoveNext())
            ++row;
        if (row < grid_nextaction->GetRowCount())
            grid_nextaction->SetCurrentRow(row);
        inRefresh_ = false;
        return false;
    }
    // Must come before ActionId changes, as the typed text belongs to the action shown until now.
    SavePendingEdit();
    if (inRefresh_)
        return false;
    inRefresh_ = true;
    const int row = grid_nextaction->GetCurrentRow();
    // The id is read again after the save instead of reusing the earlier one, so it reflects the
    // row the query stands on now. Without a row it is 0, no action.
    ActionId = row >= 0 && query_nextaction_grid.IsOpen() && query_nextaction_grid.GetRowNumber() > 0
                   ? static_cast<int>(query_nextaction_grid.GetLong(1))
                   : 0;
    Log(win::formatMessage("NextAction::grid_nextaction_Select - bInRefresh = %1!d!", {0}), 4);
    ShowSelected();
    inRefresh_ = false;
    services_.ResetIdleTimer();
    return false;
}

// The steps depend on their order: the query fills the boxes, the due date is then put in as
// digits for its masked box, and only then does ArmFieldControls take the contents as stored
// values. Taken earlier, the previous action's values would make untouched boxes look edited.
void NextAction::ShowSelected()
{
    query_nextaction_display.Close();
    query_nextaction_display.SetParameter(1, WDataValue(static_cast<std::int64_t>(ActionId)));
    if (!query_nextaction_display.Open())
        Log("NextAction::grid_nextaction_Select - query_nextaction_display failed", 1);
    ShowQueryRow(this, query_nextaction_display);
    // Has to follow ShowQueryRow, so that the digits are what remains in the box.
    tb_nextaction_dateaction->SetText(followup::BoxDigitsFromSqlText(DisplayedText("DateDateAction")));
    ShowStatus();
    ArmFieldControls();
}

// Sets the base against which the next edit of each control is compared, and the action it will be
// written for.
void NextAction::ArmFieldControls()
{
    for (FocusEntry& entry : entries_) {
        if (auto* combo = dynamic_cast<WComboBox*>(entry.control))
            entry.storedValue = ComboValue(combo);
        else
            entry.storedText = entry.control->GetText();
        // A text that could not be stored stays in its box while its action is shown.
        if (entry.kept && entry.forAction == ActionId)
            entry.control->SetText(*entry.kept);
        else
            entry.kept.reset();
        entry.forAction = ActionId;
    }
}

void NextAction::ShowStatus()
{
    // An action counts as done when its completion date is filled. The same button then offers to
    // reopen it; without a displayed action the label turns black and the button returns to its
    // normal text.
    const bool known = ActionId != 0 && query_nextaction_display.GetRowNumber() > 0;
    if (known && !DisplayedText("DateDateDone").empty()) {
        lbl_nextaction_nextaction->SetText(GetUiText("nextaction_nextaction_done"));
        lbl_nextaction_nextaction->SetTextColor(0, 128, 0);
        btn_nextaction_done->SetText(GetUiText("nextaction_reopen"));
    } else {
        lbl_nextaction_nextaction->SetText(GetUiText("nextaction_nextaction"));
        if (known)
            lbl_nextaction_nextaction->SetTextColor(128, 0, 0);
        else
            lbl_nextaction_nextaction->SetTextColor(0, 0, 0);
        btn_nextaction_done->SetText(GetUiText("nextaction_done"));
    }
}

// Gives an empty text both for a NULL column and when no row is displayed, so callers need no test
// of their own; DisplayedInt turns either case into 0.
std::string NextAction::DisplayedText(const char* column) const
{
    if (query_nextaction_display.GetRowNumber() <= 0 || query_nextaction_display.IsNull(column))
        return {};
    return query_nextaction_display.GetString(column);
}

int NextAction::DisplayedInt(const char* column) const
{
    return std::atoi(DisplayedText(column).c_str());
}

// The administrator right is looked up only for operation 6, since the comparison comes first.
// With ask false a refusal is only logged, and the caller has to stop on false in either case.
bool NextAction::CheckPriviledges(int operation, bool ask)
{
    if (followup::UserHasRight(services_.GetCurrentLogin(), operation, operation == 6 && IsAdministrator())) {
        Log(win::formatMessage("NextAction::CheckPriviledges - access granted for operation = %1!d!", {operation}), 4);
        return true;
    }
    if (ask)
        HMessageBox::Ask(this, MB_OK, GetUiText("nextaction_caption"), GetUiText("nextaction_accessdenied"));
    Log(win::formatMessage("NextAction::CheckPriviledges - access denied for operation = %1!d!", {operation}), 3);
    return false;
}

void NextAction::NoActionReply()
{
    HMessageBox::Ask(this, MB_OK, GetUiText("nextaction_caption"), GetUiText("nextaction_noaction"));
}

// Only the clauses change here: baseSql_, the columns and their widths stay as UpdateGrid left
// them. Reload then keeps the shown action selected if the new filter still lists it, and
// otherwise goes to the first row.
bool NextAction::Filter_Click(WObject*, WEventData*)
{
    const std::string statement = baseSql_ + GetFilter() + followup::kListOrder;
    Log("NextAction::ch_nextaction_show_Click - SQL = " + statement, 4);
    query_nextaction_grid.Close();
    query_nextaction_grid.SetSQL(statement);
    Reload();
    return false;
}
