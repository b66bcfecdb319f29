// The birthday list: its controls and menus, the reminder days and day of the year read at
// opening, the period filter with the owner condition, the grid layout and the row that
// becomes the main window's current record.
#include "history/birthday/birthdate_list.h"

#include "base/core/contact_services.h"
#include "base/ui/ui_text.h"
#include "history/followup/core/birthday_periods.h"
#include "history/pickers/core/picker_rules.h"
#include "platform/forms/wbinding.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"
#include "records/address/core/birthday_days.h"

namespace {

// The layout settings and the column chooser both get this name, so the columns chosen in one are
// looked up under the same grid in the other.
constexpr const char* kGridName = "BirthdateGrid";
constexpr int kEnterKey = 13;
constexpr int kTabKey = 9;
constexpr int kPersonPage = 2;

const WResizeRule kGrowBoth{0, 0, 100, 100};
const WResizeRule kBottom{0, 100, 0, 0};
const WResizeRule kBottomRight{100, 100, 0, 0};

}  // namespace

// Only the form and the query are described here. The controls and menus come into being in the
// Create event, so their pointers are null until then.
__Birthdate_Base::__Birthdate_Base()
{
    SetName("Birthdate");
    WFormResource resource;
    resource.caption = "Birthdate";
    resource.dialogRect = {0, 0, 340, 220};
    resource.font = "8.MS Sans Serif";
    resource.sizable = true;
    SetFormResource(resource);
    query_birthdate_grid.SetName("Birthdate::query_birthdate_grid");
    query_birthdate_grid.SetTransactionName("Contact::transaction_1");
    AddEventHandler(WEvent::Create, this, &__Birthdate_Base::CreateChildren);
}

// Defined here and not in the header, where WPopupMenu is only forward declared: destroying the
// unique_ptr members needs the complete type.
__Birthdate_Base::~__Birthdate_Base() = default;

bool __Birthdate_Base::CreateChildren(WObject*, WEventData*)
{
    // Each slot names the member pointer that receives the control. The texts given here are
    // provisional, since Birthdate_Create sets those of all three buttons in the user's language.
    CreateControls(this, {
        {.slot = W_MEMBER(cb_daterange), .id = 105, .rect = {4, 4, 120, 120}},
        {.slot = W_MEMBER(btn_config), .id = 106, .rect = {130, 3, 64, 14}, .text = "Einstellungen"},
        {.slot = W_MEMBER(grid_birthdate), .id = 109, .rect = {4, 22, 332, 172}, .style = WStyle::Border,
         .resize = kGrowBoth},
        {.slot = W_MEMBER(lbl_birthdate_count), .id = 110, .rect = {4, 202, 200, 8}, .resize = kBottom},
        {.slot = W_MEMBER(btn_birthdate_print), .id = 111, .rect = {218, 200, 56, 14}, .resize = kBottomRight},
        {.slot = W_MEMBER(btn_close), .id = 108, .rect = {280, 200, 56, 14}, .style = WStyle::DefaultButton,
         .text = "Close", .resize = kBottomRight},
    });
    // View and print menus use the same ids, 10000 and 10001, so an id alone does not say which
    // command was meant. Menu_Click therefore also checks which menu owns the item.
    auto make = [this](bool german, bool print) {
        auto menu = std::make_unique<WPopupMenu>();
        if (print)
            menu->Create({WMenuEntry::Item(1, 10000, german ? "Drucken, alphabetisch" : "Print, alphabetical"),
                          WMenuEntry::Item(1, 10001, german ? "Drucken, Kalender" : "Print, Calendar")});
        else
            menu->Create({WMenuEntry::Item(1, 10000, german ? "&Spalten wählen" : "&Select columns"),
                          WMenuEntry::Item(1, 10001, german ? "&Erinnerung konfigurieren" : "&Configure reminder")});
        menu->SetOwnerForm(this);
        // The handler is a pure virtual method of this base, so the click arrives in
        // Birthdate::Menu_Click.
        for (int id : {10000, 10001})
            if (WMenuItem* item = menu->FindItem(id))
                item->AddEventHandler(WEvent::Click, this, &__Birthdate_Base::Menu_Click);
        return menu;
    };
    menu_GerViewPerson = make(true, false);
    menu_EngViewPerson = make(false, false);
    menu_GerPrint = make(true, true);
    menu_EngPrint = make(false, true);
    return false;
}

Birthdate::Birthdate(ContactServices& services, BirthdateHooks hooks) : services_(services), hooks_(std::move(hooks))
{
    // Birthdate_Create works on the controls and menus that CreateChildren makes, so it has to run
    // after that handler, which the base constructor has already registered.
    InsertEventHandler(WEvent::Create, 1, this, &Birthdate::Birthdate_Create);
    AddEventHandler(WEvent::Destroy, this, &Birthdate::Birthdate_Destroy);
}

Birthdate::~Birthdate() = default;

// The dialog is modal, so the end value is read only after it has closed. It is the period that
// Button_Click or ToPersonPage passed to EndDialog.
int Birthdate::Create(WForm* owner)
{
    WDialog::Create(owner);
    return GetEndValue();
}

// The order matters: day, reminder days and language first, then the period entries and their
// selection, then the filter, then the grid that reads with it. The handlers come last, so that
// filling the controls does not run them.
bool Birthdate::Birthdate_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    // Taken once at opening, so a list left open past midnight keeps counting from the day it was
    // opened.
    dayOfYear_ = addresscore::BirthdayYearOf(pickers::TodayLocal()).dayOfYear;
    inSearch_ = false;
    const win::RegistryKey key(services_.GetRegistryRoot(), services_.GetSettingsKey());
    // A missing settings key and a missing value both arrive as nullopt, and ListReminderDays
    // decides what then applies.
    reminderDays_ = followup::ListReminderDays(key.exists() ? key.text("Birthdate_Remind_Days") : std::nullopt);
    // 7 is the primary language id of German and 9 that of English. Every other language falls
    // back to 9, so a French system (12) gets the English menus.
    language_ = services_.GetPrimaryLanguage() == 7 ? 7 : 9;
    const bool german = language_ == 7;
    grid_birthdate->SetContextMenu(german ? menu_GerViewPerson.get() : menu_EngViewPerson.get());
    btn_birthdate_print->SetContextMenu(german ? menu_GerPrint.get() : menu_EngPrint.get());
    btn_config->SetText(GetUiText("birthdate_config"));
    btn_config->SetToolTip(GetUiText("birthdate_config_tip"));
    btn_close->SetText(GetUiText("birthdate_close"));
    btn_birthdate_print->SetText(GetUiText("nextaction_print"));
    btn_birthdate_print->SetToolTip(GetUiText("birthdate_print_tip"));
    cb_daterange->SetToolTip(GetUiText("birthdate_daterange_tip"));
    grid_birthdate->SetToolTip(GetUiText("birthdate_grid_tip"));
    SetText(GetUiText("birthdate_caption"));
    cb_daterange->Clear();
    // The period number is both the value of the entry and the end of its text key: period 3 shows
    // the text "birthdate_month3".
    for (int period = 0; period < followup::kPeriodCount; ++period)
        cb_daterange->AddItem(GetUiText("birthdate_month" + std::to_string(period)), std::to_string(period));
    // StartPeriod is set from outside, so a number beyond the known periods selects no entry
    // instead of a wrong one.
    cb_daterange->SetSelected(StartPeriod >= 0 && StartPeriod < followup::kPeriodCount ? StartPeriod : -1);
    // Must come before UpdateGrid, whose ReadList appends filter_ to the statement.
    BuildFilter();
    UpdateGrid();
    cb_daterange->AddEventHandler(WEvent::SelectionChanged, this, &Birthdate::cb_daterange_Change);
    for (WCommandButton* button : {btn_config, btn_close, btn_birthdate_print})
        button->AddEventHandler(WEvent::Click, this, &Birthdate::Button_Click);
    grid_birthdate->AddEventHandler(WEvent::Select, this, &Birthdate::grid_birthdate_Select);
    grid_birthdate->AddEventHandler(WEvent::DoubleClick, this, &Birthdate::grid_birthdate_DoubleClick);
    grid_birthdate->AddEventHandler(WEvent::KeyDown, this, &Birthdate::grid_birthdate_KeyDown);
    return false;
}

bool Birthdate::Birthdate_Destroy(WObject*, WEventData*)
{
    // The counterpart of RegisterPopup in Birthdate_Create. The query stays open as long as the
    // list is shown, because choosing a row reads from it, and is closed here.
    services_.UnregisterPopup(this);
    query_birthdate_grid.Close();
    return false;
}

void Birthdate::BuildFilter()
{
    filter_ = followup::PeriodFilter(cb_daterange->GetSelected(), dayOfYear_, reminderDays_);
    // The flag tells OwnerCondition whether it is the first condition or follows a period
    // condition, as the two texts are simply joined.
    filter_ += followup::OwnerCondition(services_.GetCurrentLogin(), filter_.empty());
}

void Birthdate::SelectPeriod(int period)
{
    cb_daterange->PickEntry(period);
}

// Reloads the list for the newly chosen period. inSearch_ is set meanwhile, so that row changes
// caused by the filling are not taken for a choice by the user.
bool Birthdate::cb_daterange_Change(WObject*, WEventData*)
{
    inSearch_ = true;
    const std::string before = filter_;
    BuildFilter();
    // Picking an entry that yields the same condition again leaves the list as it is and saves the
    // query.
    if (filter_ != before)
        ReadList();
    inSearch_ = false;
    // An empty list does not take the focus, so the user can go on to another period at once.
    if (grid_birthdate->GetRowCount() > 0)
        grid_birthdate->SetFocus();
    return false;
}

// Without a settings key there is nowhere to read a layout from. UpdateGrid then keeps the columns
// it has.
std::optional<search::GridLayoutSettings> Birthdate::GridSettings() const
{
    if (services_.GetSettingsKey().empty())
        return std::nullopt;
    return search::GridLayoutSettings(win::RegistryKey(services_.GetRegistryRoot(), services_.GetSettingsKey()),
                                      kGridName, language_, services_.IsRegistryWritable());
}

// Settles the columns and then reads the rows. It runs at opening and again after the user has
// chosen other columns; a change of period needs only ReadList.
void Birthdate::UpdateGrid()
{
    baseSql_ = GetUiText("birthdate_sql");
    // This statement is opened only to learn the column names of the result; its rows are never
    // read.
    const std::string probe = baseSql_ + followup::kNoPersons;
    std::optional<std::vector<std::string>> resultColumns;
    query_birthdate_grid.Close();
    if (query_birthdate_grid.Open(probe)) {
        std::vector<std::string> names;
        // Query columns count from 1, whereas the grid columns in ReadList count from 0.
        for (int c = 1; c <= query_birthdate_grid.GetColumnCount(); ++c)
            names.push_back(query_birthdate_grid.GetColumnName(c));
        // Stays nullopt when the probe could not be opened, so Apply can tell an unknown result
        // from one without columns.
        resultColumns = std::move(names);
    }
    query_birthdate_grid.Close();
    if (auto settings = GridSettings()) {
        const auto layout = settings->Apply(probe, resultColumns, "", "Birthdate",
                                            [this](const std::string& text, int level) {
                                                services_.WriteDebugLog(text, level);
                                            });
        // With any other outcome the previous columns stay in force; at the first opening that is
        // an empty list.
        if (layout.outcome == search::AppliedGridLayout::Columns)
            gridColumns_ = layout.columns;
    }
    // Joins the names with semicolons and none at the ends: surname and city become
    // "surname;city".
    std::string columnList;
    for (const search::GridColumn& column : gridColumns_)
        columnList += (columnList.empty() ? "" : ";") + column.name;
    grid_birthdate->SetColumnList(columnList);
    ReadList();
}

// Runs the statement with the current filter and fills the grid. The query remains open
// afterwards, since grid_birthdate_Select and ShowRowOfCurrentRecord take the ids from it.
void Birthdate::ReadList()
{
    const std::string statement = baseSql_ + filter_ + followup::kBirthdayOrder;
    services_.WriteDebugLog("Birthdate::UpdateGrid - SQL = " + statement, 4);
    query_birthdate_grid.Close();
    if (query_birthdate_grid.Open(statement))
        FillGridFromQuery(grid_birthdate, query_birthdate_grid);
    else
        grid_birthdate->Clear();
    // Bounded by both counts, as layout and grid may differ: with five stored columns and three in
    // the grid, only the first three widths are set.
    for (std::size_t c = 0; c < gridColumns_.size() && static_cast<int>(c) < grid_birthdate->GetColumnCount(); ++c)
        grid_birthdate->SetColumnWidth(static_cast<int>(c), gridColumns_[c].width);
    // The list stands on the person the pages show, or on no row: neither filling it nor giving
    // it the focus chooses another person.
    ShowRowOfCurrentRecord();
    const int count = grid_birthdate->GetRowCount();
    // A negative row count is shown as 0. The number also selects the text, so that the wording
    // can fit the count.
    const int shown = count < 0 ? 0 : count;
    lbl_birthdate_count->SetText(win::formatMessage(GetUiText(UiCountTag("birthdate_count", shown)), {shown}));
}

bool Birthdate::grid_birthdate_Select(WObject*, WEventData*)
{
    services_.WriteDebugLog(win::formatMessage("birthdate::grid_birthdate_Select - bInSearch = %1!d!", {inSearch_ ? 1 : 0}),
                            4);
    // Nothing is chosen while the program itself moves the row, when no row is current, or when
    // the query stands on no record, whose columns could not be read.
    if (inSearch_ || grid_birthdate->GetCurrentRow() < 0 || query_birthdate_grid.GetRowNumber() <= 0)
        return false;
    // The page behind the list shows the chosen person at once, so its commands act on it.
    if (!services_.ShowRecord(static_cast<int>(query_birthdate_grid.GetLong(1)),
                              static_cast<int>(query_birthdate_grid.GetLong(2)),
                              {static_cast<int>(query_birthdate_grid.GetLong(4)),
                               static_cast<int>(query_birthdate_grid.GetLong(3))}))
        ShowRowOfCurrentRecord();  // the user stays on the record the pages show
    return false;
}

// Walks the query from its first record until address and person both match, counting rows from 0:
// a person in the third record gives row 2. This relies on the grid showing the records in query
// order.
void Birthdate::ShowRowOfCurrentRecord()
{
    // The old value is restored at the end, because a caller such as cb_daterange_Change may have
    // set the flag already and still need it.
    const bool searching = inSearch_;
    inSearch_ = true;
    int row = 0;
    bool on = query_birthdate_grid.MoveFirst();
    for (; on && (query_birthdate_grid.GetLong(1) != services_.GetAddressId() ||
                  query_birthdate_grid.GetLong(2) != services_.GetPersonId());
         on = query_birthdate_grid.MoveNext())
        ++row;
    if (on && row < grid_birthdate->GetRowCount())
        grid_birthdate->SetCurrentRow(row);
    else
        grid_birthdate->ClearCurrentRow();
    inSearch_ = searching;
}

void Birthdate::ToPersonPage()
{
    // The page is selected before the dialog ends. Without the hook the dialog just closes with
    // the selected period.
    if (hooks_.selectPage)
        hooks_.selectPage(kPersonPage);
    EndDialog(cb_daterange->GetSelected());
}

bool Birthdate::grid_birthdate_DoubleClick(WObject*, WEventData*)
{
    ToPersonPage();
    return false;
}

bool Birthdate::grid_birthdate_KeyDown(WObject*, WEventData* data)
{
    auto* key = dynamic_cast<WKeyEventData*>(data);
    if (!key)
        return false;
    // Tab leads from the grid to the period box and is reported as handled.
    if (key->key == kTabKey) {
        cb_daterange->SetFocus();
        return true;
    }
    if (key->key != kEnterKey)
        return false;
    // Without a current address the list stays open.
    if (services_.GetAddressId() != 0)
        ToPersonPage();
    // Enter counts as handled even when nothing was opened.
    return true;
}

// Print goes straight to the alphabetical order, like menu entry 10000; the calendar order is
// reachable through the menu only. Without its hook the configuration button does nothing.
bool Birthdate::Button_Click(WObject* source, WEventData*)
{
    if (source == btn_close)
        EndDialog(cb_daterange->GetSelected());
    else if (source == btn_config && hooks_.configureReminder)
        hooks_.configureReminder();
    else if (source == btn_birthdate_print)
        PrintList(false);
    return false;
}

bool Birthdate::Menu_Click(WObject* source, WEventData*)
{
    auto* item = dynamic_cast<WMenuItem*>(source);
    if (!item)
        return false;
    bool print = false;
    // Compares the item itself and not its id, since both kinds of menu contain 10000 and 10001.
    // Both languages are searched, so it does not matter which menu was shown.
    for (WPopupMenu* menu : {menu_GerPrint.get(), menu_EngPrint.get()})
        print = print || menu->FindItem(item->GetId()) == item;
    if (print) {
        PrintList(item->GetId() == 10001);
    } else if (item->GetId() == 10001) {
        if (hooks_.configureReminder)
            hooks_.configureReminder();
    } else if (hooks_.chooseColumns) {
        // The chooser gets the same probe statement that UpdateGrid uses. UpdateGrid then has to
        // run to read the new layout and refill the grid.
        hooks_.chooseColumns(GetUiText("birthdate_sql") + followup::kNoPersons, kGridName, language_);
        UpdateGrid();
    }
    return false;
}

// The print covers every person the user may read, not the list's period.
void Birthdate::PrintList(bool calendar)
{
    // Without a print hook the request ends with a log entry at level 2 and no message to the
    // user.
    if (!hooks_.printList) {
        services_.WriteDebugLog("Birthdate::EngPrintBirthDate_PrintAlpha_Click - printing the birthday list is not "
                                "available in this program",
                                2);
        return;
    }
    // The flag is false because this text is appended to a statement that already has a condition.
    // The calendar order ignores the year: 3 February 1990 comes before 1 March 1950.
    hooks_.printList(followup::OwnerCondition(services_.GetCurrentLogin(), false) +
                     (calendar ? " order by month(person.birthdate), day(person.birthdate) "
                               : " order by person.surname COLLATE LOCALE "));
}
