// The person page's lifecycle and page protocol: creation hook and destroy step (which keeps the
// grid's column widths), selection of the page, reload and refresh of the person list with its
// re-entry guard, the row select, the rights test, the posted message boxes, the lookup lists
// and the grid layout from the registry.
#include "records/person/person_form.h"

#include "base/ui/hmessagebox.h"
#include "base/startup/startup_texts.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wbinding.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "records/person/core/person_statements.h"
#include "search/column_heading.h"
#include "search/terms/grid_layout.h"

namespace {

// Keeps the person list, the current person and the boxes in step. ContactServices holds the
// current address and person; Reload opens the list for that address, finds a row and passes it
// through grid_person_Select, which makes the person current and fills the boxes by
// ShowDisplayedPerson. Refresh reads the same list again without choosing another person.
// bInRefresh marks the stretches in which the code itself moves the grid, so that select events
// raised there do not count as a choice.
constexpr int kLevelError = 1;
constexpr int kLevelImportant = 3;
constexpr int kLevelTrace = 4;
constexpr const char* kGridName = "PersonGrid";
constexpr int kCompanyDelayMs = 500;

// Query ids of the lists the page shows.
constexpr int QID_RANG = 6;
constexpr int QID_FUNCTION = 7;
constexpr int QID_TITLE = 9;
constexpr int QID_SALUTATION = 10;
constexpr int QID_PERS_FREESEL1 = 44;

}  // namespace

PersonForm::PersonForm(ContactServices& services) : services_(services), edits_(MakeEdits()) {}

PersonForm::~PersonForm()
{
    // The destroy step is the page's own; it must run while the page is still whole.
    if (IsCreated())
        Destroy();
}

bool PersonForm::Create(WWindow* owner)
{
    return WModelessDialog::Create(owner);
}

void PersonForm::WriteLog(const std::string& text, int level)
{
    services_.WriteDebugLog(text, level);
}

std::string PersonForm::PersonSql() const
{
    return GetUiText("person_sql");
}

// Without a configured key the result is empty, and callers skip their registry work; the page
// then runs with its built-in order and widths.
std::optional<win::RegistryKey> PersonForm::SettingsKey() const
{
    if (services_.GetSettingsKey().empty())
        return std::nullopt;
    return win::RegistryKey(services_.GetRegistryRoot(), services_.GetSettingsKey());
}

bool PersonForm::PersonForm_Create(WObject*, WEventData*)
{
    if (hooks_.splashMessage)
        hooks_.splashMessage(startup::kSplashPersonPage);
    WriteLog("PersonForm::PersonForm_Create", kLevelTrace);
    RegisterFieldControls();
    for (WQuery* header : {&query_person_company, &query_person_mainperson}) {
        header->SetParameter(1, WDataValue());
        header->Open();
    }
    if (auto key = SettingsKey()) {
        const std::optional<std::string> stored = key->text("SortRang");
        // strtol gives 0 for text that is no number, so a missing, empty or unreadable setting
        // leaves the rank list in the order of its own statement.
        if (stored && std::strtol(stored->c_str(), nullptr, 10) != 0)
            SortRang(true);
    }
    EnableDialButtons();
    SetButtonPictures();
    return false;
}

void PersonForm::PersonForm_Destroy()
{
    auto key = SettingsKey();
    if (!key || !grid_person)
        return;
    // A grid that never received columns must not replace the stored widths with an empty list.
    if (grid_person->GetColumnCount() == 0) {
        WriteLog("PersonForm::PersonForm_Destroy - the grid has no columns, nothing to write to registry", kLevelTrace);
        return;
    }
    std::vector<int> widths;
    for (int c = 0; c < grid_person->GetColumnCount(); ++c)
        widths.push_back(grid_person->GetChosenColumnWidth(c));
    search::GridLayoutSettings settings(*key, kGridName, language_, services_.IsRegistryWritable());
    settings.StoreWidths(widths, "PersonForm::PersonForm_Destroy",
                         [this](const std::string& text, int level) { WriteLog(text, level); });
}

void PersonForm::GotSelected()
{
    // The message only informs; the page is loaded all the same, with address 0.
    if (services_.GetAddressId() == 0)
        ShowBox(services_.GetMainWindow(), MB_OK, "person_caption", GetUiText("person_noaddress2"));
    Reload();
    // Back on the page, the focus returns to a text kept in its box.
    if (!edits_.FocusKeptBox() && grid_person)
        grid_person->SetFocus();
    timer_person.Start(kCompanyDelayMs);
}

bool PersonForm::DiscardKeptEditsOfDeleted(const RecordExists& exists)
{
    // The page keeps texts for the person it shows only.
    return DiscardKeptEditsOfGone("person", exists);
}

void PersonForm::ShowNoRecord()
{
    timer_person.Stop();
    // Closed before FillGrid, which clears the grid when the query is not open.
    query_person_grid.Close();
    FillGrid();
    // No record is current: the person shown is none.
    ShowDisplayedPerson();
    if (lbl_person_company_value)
        lbl_person_company_value->SetText("");
}

void PersonForm::FillGrid()
{
    if (!grid_person)
        return;
    if (query_person_grid.IsOpen()) {
        FillGridFromQuery(grid_person, query_person_grid);
        ShowColumnHeadings(*grid_person);
    } else {
        grid_person->Clear();
    }
    // Stored widths wait for a fill that yields columns and are applied once; later fills leave
    // alone what the user has dragged since. Surplus widths are ignored: with eight widths and six
    // columns the first six are set.
    for (std::size_t c = 0; layoutWidthsPending_ && c < gridWidths_.size() && static_cast<int>(c) < grid_person->GetColumnCount();
         ++c)
        grid_person->SetColumnWidth(static_cast<int>(c), gridWidths_[c]);
    if (grid_person->GetColumnCount() > 0)
        layoutWidthsPending_ = false;
}

void PersonForm::Reload()
{
    WriteLog("PersonForm::Reload", kLevelTrace);
    // A pending edit belongs to the person shown before; it is saved before the list changes.
    SavePendingEdit();
    const int addressId = services_.GetAddressId();
    int personId = services_.GetPersonId();
    query_person_grid.Close();
    // Built anew on each reload so that an order clause changed by UpdateGrid takes effect. The
    // parameter is bound again too, because UpdateGrid clears the parameters.
    query_person_grid.SetSQL(personcore::PersonListStatement(PersonSql(), order_by_clause));
    query_person_grid.SetParameter(1, WDataValue(addressId));
    // Stays set through opening, row search and SetCurrentRow, so that a select event on the way
    // does not change the person. Each path has to reset it, the early return included, or Refresh
    // and later selections would be ignored.
    bInRefresh = 1;
    if (!query_person_grid.Open()) {
        WriteLog("PersonForm::Reload - Resubmit failed", kLevelError);
        bInRefresh = 0;
        FillGrid();
        WriteLog("PersonForm::Reload done", kLevelTrace);
        return;
    }
    // With no person chosen, the main person of the address is taken. If there is none, the id
    // stays 0 and the search below normally ends with position 0, the first row.
    if (personId == 0) {
        query_person_mainpersonid.SetParameter(1, WDataValue(addressId));
        if (query_person_mainpersonid.Open() && query_person_mainpersonid.MoveFirst())
            personId = static_cast<int>(query_person_mainpersonid.GetLong(1));
        query_person_mainpersonid.Close();
    }
    int position = 0;
    int row = 0;
    for (bool on = query_person_grid.MoveFirst(); on; on = query_person_grid.MoveNext(), ++row)
        if (query_person_grid.GetLong(1) == personId) {
            position = row;
            break;
        }
    FillGrid();
    // A person not in the list falls back to the first row.
    if (grid_person && grid_person->GetRowCount() > 0) {
        grid_person->SetCurrentRow(position);
        // Grid rows count from 0 and query rows from 1, so grid row 2 is query row 3. The query
        // has to stand on the row, because grid_person_Select reads the id from there.
        query_person_grid.MoveTo(position + 1);
        // Reset before the call, since grid_person_Select returns early while the flag is set and
        // the person would not become current.
        bInRefresh = 0;
        grid_person_Select(grid_person, nullptr);
    } else {
        bInRefresh = 0;
        // An address without persons has no current person; that is no way out of a record.
        services_.SetPersonId(0);
        ShowDisplayedPerson();
    }
    WriteLog("PersonForm::Reload done", kLevelTrace);
}

void PersonForm::Refresh()
{
    WriteLog(win::formatMessage("PersonForm::Refresh - bInRefresh = %1!d!", {bInRefresh}), kLevelTrace);
    // A call that arrives while the list or the boxes are being filled does nothing; the running
    // one completes the display.
    if (bInRefresh)
        return;
    bInRefresh = 1;
    // If the list is closed or cannot be read again, the grid stays as it is, but the boxes are
    // still filled from the current person.
    if (query_person_grid.IsOpen() && query_person_grid.Requery()) {
        FillGrid();
        ShowGridRowOf(services_.GetPersonId());
    }
    ShowDisplayedPerson();
    bInRefresh = 0;
}

// Moves the query and the grid to the person's row. When the person is not in the list, the grid
// keeps its row while the query has run through to its end.
void PersonForm::ShowGridRowOf(int personId)
{
    // Saved and restored instead of simply cleared, because Refresh calls with the flag already
    // set and still needs it afterwards, while grid_person_Select calls with it at 0.
    const int wasInRefresh = bInRefresh;
    bInRefresh = 1;
    int row = 0;
    for (bool on = query_person_grid.MoveFirst(); on; on = query_person_grid.MoveNext(), ++row)
        if (query_person_grid.GetLong(1) == personId) {
            if (grid_person && grid_person->GetCurrentRow() != row)
                grid_person->SetCurrentRow(row);
            break;
        }
    bInRefresh = wasInRefresh;
}

void PersonForm::ShowDisplayedPerson()
{
    const int personId = services_.GetPersonId();
    // Bound before either branch, so that an open query reads the new person as well.
    query_person_display.SetParameter(1, WDataValue(personId));
    if (query_person_display.IsOpen())
        query_person_display.Requery();
    else
        query_person_display.Open();
    ShowQueryRow(this, query_person_display);
    ShowBirthdate();
    tb_person_freefield1_Update(tb_person_freefield1, nullptr);
    if (btn_person_delete)
        btn_person_delete->Enable(personId != 0);
    ArmFieldControls();
}

void PersonForm::ShowBirthdate()
{
    if (!tb_person_birthdate)
        return;
    // The birth date is column 16 of the display query. Without a row the box is emptied, so that
    // the date of the person shown before does not remain.
    const bool onRow = query_person_display.IsOpen() && query_person_display.GetRowCount() > 0 &&
                       query_person_display.MoveFirst();
    tb_person_birthdate->SetText(onRow ? personcore::DigitsFromDate(query_person_display.GetString(16)) : "");
}

bool PersonForm::grid_person_Select(WObject*, WEventData*)
{
    if (bInRefresh) {
        // The list is filled anew: a pending edit is saved for the person it was made on.
        SavePendingEdit();
        return false;
    }
    const bool listed = query_person_grid.IsOpen() && query_person_grid.GetRowCount() > 0;
    // Column 1 is the person's id. A closed or empty list gives 0, which stands for no person.
    const int chosen = listed ? static_cast<int>(query_person_grid.GetLong(1)) : 0;
    // Another person is a way out of the person shown: the main window saves what is pending and
    // asks once about every text kept for the person and the pages after it. When the user
    // stays, the grid goes back to the person every command acts on, which the boxes still show.
    if (!services_.SetPersonId(chosen)) {
        ShowGridRowOf(services_.GetPersonId());
        return false;
    }
    // The saves may have filled the list anew; the row chosen is shown.
    ShowGridRowOf(chosen);
    // Set while the boxes are filled, so that a Refresh triggered on the way returns at once.
    bInRefresh = 1;
    WriteLog(win::formatMessage("PersonForm::grid_person_Select - bInRefresh = %1!d!", {bInRefresh}), kLevelTrace);
    ShowDisplayedPerson();
    bInRefresh = 0;
    return false;
}

// Reads one lookup list again and refills the boxes bound to it; ids without a case are ignored.
// Refresh follows even if the list could not be opened, and shows the current person's values
// again.
void PersonForm::ResubmitQuery(int queryId)
{
    WQuery* list = nullptr;
    switch (queryId) {
    case QID_RANG: list = &query_person_rang; break;
    case QID_FUNCTION: list = &query_person_func; break;
    case QID_PERS_FREESEL1: list = &query_person_freeselection; break;
    case QID_TITLE: list = &query_person_title; break;
    case QID_SALUTATION: list = &query_person_salutation; break;
    default:
        return;
    }
    list->Close();
    if (list->Open())
        FillBoundLists(this, *list);
    Refresh();
}

bool PersonForm::CheckPriviledges(int operation, RecordOwner owner, bool showMessage)
{
    if (services_.CheckUserRightOn(operation, owner)) {
        WriteLog(win::formatMessage("PersonForm::CheckPriviledges - access granted for operation = %1!d!", {operation}),
                 kLevelTrace);
        return true;
    }
    WriteLog(win::formatMessage("PersonForm::CheckPriviledges - access denied for operation = %1!d!", {operation}),
             kLevelImportant);
    // Posted and not shown here, so the box opens from the event handler PersonForm_User and not
    // in the middle of the caller's work.
    if (showMessage)
        PostMessageBox("person_caption", "person_accessdenied");
    return false;
}

void PersonForm::PostMessageBox(const std::string& captionTag, const std::string& textTag)
{
    PostMessageText(captionTag, GetUiText(textTag));
}

void PersonForm::PostMessageText(const std::string& captionTag, std::string text)
{
    // Carries caption and text already looked up, so the handler can show them without knowing the
    // tags. Flags 0 is a plain box with OK.
    auto message = std::make_unique<MessageEventData>();
    message->caption = GetUiText(captionTag);
    message->text = std::move(text);
    message->flags = 0;
    PostUserEvent(this, UE_MESSAGEBOX, message);
}

void PersonForm::ShowBox(WForm* owner, unsigned flags, const std::string& captionTag, const std::string& text)
{
    HMessageBox::Ask(owner ? owner : this, flags, GetUiText(captionTag), text);
}

bool PersonForm::PersonForm_User(WObject*, WEventData* data)
{
    // Event data of another type makes the cast null, and the event is passed over.
    auto* event = dynamic_cast<WUserEventData*>(data);
    if (!event)
        return false;
    if (event->number == UE_MESSAGEBOX) {
        if (const MessageEventData* message = event->data.Get<MessageEventData>())
            HMessageBox::Ask(services_.GetMainWindow() ? services_.GetMainWindow() : this, message->flags,
                             message->caption, message->text);
    } else {
        WriteLog("PersonForm::PersonForm_User - unhandled user event", kLevelError);
    }
    return false;
}

// Takes over the stored column layout. The list statement is first opened in a probe form to learn
// its column names, the settings are applied against those names, and the order clause, column
// list and widths that result are kept for Reload and FillGrid.
void PersonForm::UpdateGrid()
{
    auto key = SettingsKey();
    if (!key)
        return;
    const std::string probe = personcore::PersonProbeStatement(PersonSql());
    // Stays without a value when the probe fails, which lets Apply tell a failed statement from a
    // list of names.
    std::optional<std::vector<std::string>> resultColumns;
    query_person_grid.Close();
    // The probe has no address parameter; the list's one would make it fail.
    query_person_grid.ClearParameters();
    if (query_person_grid.Open(probe)) {
        std::vector<std::string> names;
        for (int c = 1; c <= query_person_grid.GetColumnCount(); ++c)
            names.push_back(query_person_grid.GetColumnName(c));
        resultColumns = std::move(names);
    }
    query_person_grid.Close();
    const search::GridLayoutSettings settings(*key, kGridName, language_, services_.IsRegistryWritable());
    const search::AppliedGridLayout layout =
        settings.Apply(probe, resultColumns, personcore::kDefaultPersonOrder, "PersonForm",
                       [this](const std::string& text, int level) { WriteLog(text, level); });
    order_by_clause = layout.orderBy;
    WriteLog("PersonForm::UpdateGrid - order by clause = " + order_by_clause, kLevelTrace);
    if (layout.outcome == search::AppliedGridLayout::Columns && grid_person) {
        std::string columnList;
        gridWidths_.clear();
        for (const search::GridColumn& column : layout.columns) {
            // The separator goes in front of every name but the first: A, B and C give "A;B;C".
            // The widths are collected in the same order, so FillGrid can match them to the
            // columns by index.
            columnList += (columnList.empty() ? "" : ";") + column.name;
            gridWidths_.push_back(column.width);
        }
        layoutWidthsPending_ = true;
        grid_person->SetColumnList(columnList);
    }
    // The probe gets the order clause only when it stems from the sorting setting; order_by_clause
    // holds it in either case, and Reload uses it for the real list.
    query_person_grid.Open(layout.orderFromSorting ? probe + layout.orderBy : probe);
    FillGrid();
}

void PersonForm::SortRang(bool byText)
{
    // Derived from the SQL the query holds now, so it has to be computed before SetSQL replaces
    // that text.
    const std::string statement = personcore::RankListStatement(query_person_rang.GetSQL(), byText);
    query_person_rang.Close();
    query_person_rang.SetSQL(statement);
    if (query_person_rang.Open())
        FillBoundLists(this, query_person_rang);
    // Remembered for the next start, where PersonForm_Create reads the value; with a registry that
    // is not writable the choice lasts only as long as the page.
    if (auto key = SettingsKey(); key && services_.IsRegistryWritable())
        key->setText("SortRang", byText ? "1" : "0");
    // Both language menus are updated, so the ticks agree whichever is opened. Exactly one of the
    // two items is ticked: 10004 for the order by text, 10003 otherwise.
    for (WPopupMenu* menu : {menu_GerEditRang.get(), menu_EngEditRang.get()}) {
        if (!menu)
            continue;
        if (WMenuItem* item = menu->FindItem(10003))
            item->SetChecked(!byText);
        if (WMenuItem* item = menu->FindItem(10004))
            item->SetChecked(byText);
    }
    Refresh();
}
