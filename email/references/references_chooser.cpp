// The choosers' grid set-up from a probe of the query, the positioning on an id, the
// selection label and the type-ahead search. The grid reads its cells from the open query when
// it shows them, so a long list costs no copy; the walks move the query alone and the grid
// follows once at their end.
#include "email/references/references_chooser.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "email/references/core/reference_lists.h"
#include "platform/forms/wcursor.h"
#include "platform/forms/wdatanavigator.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlayout.h"

#include <cctype>

namespace {

// Keeps three things in step on a chooser page: the query's current row, the grid's current row
// and the selection label. SetUpGrid has to come before Position, since it probes the columns,
// opens the query and gives the grid its cell source and row follower. After that the query's
// position decides: Position and the type-ahead search move it between freeze and unfreeze, and
// unfreeze carries the result to grid and label. Query rows count from 1 and grid rows from 0, so
// each crossing adds or takes away one.
constexpr int kLevelError = 1;
constexpr int kLevelWarning = 2;
// The query's columns before the shown ones: the shown columns begin with the fifth.
constexpr int kHiddenColumns = 4;
// Query columns count from 1 and grid columns from 0, so a grid column plus this value gives the
// query column: grid column 2 reads query column 7.
constexpr int kFirstShownColumn = kHiddenColumns + 1;
constexpr int kVkSpace = 32;

// Puts the query back on the row it stood on, or on none as it was.
class KeepPosition {
public:
    // The end flag is kept beside the row number because a query without a current row may stand
    // before the first row or after the last, and the number alone does not tell which.
    explicit KeepPosition(WQuery& query) : query_(query), row_(query.GetRowNumber()), eof_(query.IsEOF()) {}
    ~KeepPosition()
    {
        if (row_ > 0) {
            query_.MoveTo(row_);
        } else if (eof_) {
            // The end is reached by stepping off the last row, the start below by stepping back
            // off the first.
            query_.MoveLast();
            query_.MoveNext();
        } else {
            query_.MoveFirst();
            query_.MovePrevious();
        }
    }
    KeepPosition(const KeepPosition&) = delete;
    KeepPosition& operator=(const KeepPosition&) = delete;

private:
    WQuery& query_;
    std::int64_t row_;
    bool eof_;
};

// After the last row: no row is current.
void moveAfterEnd(WQuery& query)
{
    query.MoveLast();
    query.MoveNext();
}

}  // namespace

// Only registers handlers: the control pointers stay null until Create has run. The design is held
// by reference and must outlive the page, which the constants further down do.
EmailArchiveReferencesChooser::EmailArchiveReferencesChooser(ContactServices& services,
                                                             const ReferencesChooserDesign& design, win::Clock& clock)
    : EmailArchiveReferencesPageBase(design.name), design_(design), services_(services), typeAhead_(clock)
{
    // One tick for each start, so a search runs once and the handler itself starts the timer again
    // when it was woken too early.
    searchTimer.SetSingleShot(true);
    searchTimer.SetInterval(static_cast<int>(emailref::TypeAhead::kRest.count()));
    searchTimer.AddEventHandler(WEvent::Timer, this, [this](WObject*, WObject*, WEventData*) {
        SearchTimer_Timer();
        return true;
    });
    AddEventHandler(WEvent::Create, this, [this](WObject*, WObject*, WEventData*) {
        CreateControls(this, {
            {.slot = WControlSlot(&lbl_explanation, "lbl_explanation"), .id = 101, .rect = {7, 7, 290, 26},
             .style = WStyle::MultiLineCaption},
            {.slot = W_MEMBER(lbl_emailaddr), .id = 102, .rect = {7, 35, 290, 10}, .font = "10.MS Sans Serif.Bold"},
            {.slot = W_MEMBER(dn_persons), .id = design_.navigatorId, .rect = {7, 48, 64, 13}},
            {.slot = W_MEMBER(grid_persons), .id = design_.gridId, .rect = {7, 63, 290, 112}},
            {.slot = WControlSlot(&lbl_caption, design_.captionName), .id = design_.captionId,
             .rect = {7, 180, 60, 9}},
            {.slot = WControlSlot(&lbl_selected, design_.selectedName), .id = 108, .rect = {70, 180, 227, 22},
             .style = WStyle::MultiLineCaption},
        });
        setTexts({{lbl_explanation, design_.explanationTag}, {lbl_caption, design_.captionTag}});
        query_persons.SetName(std::string(design_.name) + "::query_persons");
        query_persons.SetSQL(GetUiText(design_.sqlTag));
        dn_persons->SetQuery(&query_persons);
        dn_persons->AddEventHandler(WEvent::Select, this, &EmailArchiveReferencesChooser::dn_persons_Select);
        grid_persons->AddEventHandler(WEvent::KeyDown, this, &EmailArchiveReferencesChooser::grid_persons_KeyDown);
        grid_persons->AddEventHandler(WEvent::Select, this, &EmailArchiveReferencesChooser::grid_persons_Select);
        return false;
    });
    AddEventHandler(WEvent::Destroy, this, [this](WObject*, WObject*, WEventData*) {
        // The timer stops and the grid lets go of its two callbacks before the query closes,
        // because both callbacks hold a plain pointer to the query.
        searchTimer.Stop();
        if (grid_persons) {
            grid_persons->SetRowFollower({});
            grid_persons->SetCellSource({});
        }
        query_persons.Close();
        return false;
    });
}

EmailArchiveReferencesChooser::~EmailArchiveReferencesChooser() = default;

bool EmailArchiveReferencesChooser::SetUpGrid()
{
    if (gridReady_)
        return true;
    // Set before the work, so a failed attempt is not repeated. A later call returns true even
    // then: it means that the set-up was tried, not that the grid has rows.
    gridReady_ = true;
    query_persons.SetTransaction(services_.GetTransaction());
    // The probe takes the place of the page's own SQL for a while; each way out from here on puts
    // this text back.
    const std::string sql = query_persons.GetSQL();
    const std::string head = design_.name + std::string("::UpdateGrid - ");
    query_persons.SetSQL(emailref::ProbeSql(sql));
    if (!query_persons.Open()) {
        log(head + "query open failed, SQL = " + query_persons.GetSQL(), kLevelError);
        query_persons.SetSQL(sql);
        return false;
    }
    const int columns = query_persons.GetColumnCount();
    // At least five columns are needed. The test also keeps the division for the width below from
    // dividing by zero.
    if (columns <= kHiddenColumns) {
        log(head + "invalid SQL, not enough fields, SQL = " + query_persons.GetSQL(), kLevelError);
        query_persons.Close();
        query_persons.SetSQL(sql);
        return false;
    }
    const int shown = columns - kHiddenColumns;
    // Equal shares after holding back 10: a grid 290 wide with 5 shown columns gives (290 - 10) /
    // 5 = 56 each.
    const int width = (grid_persons->GetRect().width - 10) / shown;
    std::string names;
    grid_persons->SetColumnCount(shown);
    for (int i = 0; i < shown; ++i) {
        const std::string name = query_persons.GetColumnName(i + kFirstShownColumn);
        grid_persons->SetColumnTitle(i, name);
        grid_persons->SetColumnWidth(i, width);
        names += (i > 0 ? ";" : "") + name;
    }
    grid_persons->SetColumnList(names);
    query_persons.Close();
    query_persons.SetSQL(sql);
    // Titles and widths are already set when this open fails, but no cell source is. This failure
    // is shown to the user as well, while the two probe failures are only logged.
    if (!query_persons.Open()) {
        log(head + "query open failed: SQL = " + sql, kLevelError);
        message(design_.dbErrorTag);
        return false;
    }
    WQuery* query = &query_persons;
    // The grid may ask for a cell of any row, so the guard puts the query back and showing cells
    // does not change the selection. Grid row 0, column 0 reads query row 1, column 5. The value
    // is fetched before the guard moves the query back.
    grid_persons->SetCellSource([query](int row, int column) {
        KeepPosition keep(*query);
        return query->MoveTo(row + 1) ? query->GetString(column + kFirstShownColumn) : std::string();
    });
    grid_persons->SetRowCount(static_cast<int>(query_persons.GetRowCount()));
    // The opposite direction: a row chosen in the grid moves the query, grid row 3 to query row 4.
    grid_persons->SetRowFollower([query](int row) { query->MoveTo(row + 1); });
    // An empty result is a warning, not a failure: the grid is ready with no rows and the function
    // still returns true.
    if (!query_persons.MoveFirst()) {
        log(head + "no data: SQL = " + sql, kLevelWarning);
        message(design_.noDataTag);
    }
    return true;
}

void EmailArchiveReferencesChooser::Position(std::int64_t id)
{
    WaitCursor wait;
    freeze();
    // A walk to the end leaves the query after its last row: no row is current.
    bool row = query_persons.MoveFirst();
    // The row test comes first, so no id is read when the query stands on no row. The walk is
    // linear, hence the wait cursor.
    while (row && query_persons.GetLong(design_.idColumn) != id)
        row = query_persons.MoveNext();
    unfreeze();
}

std::int64_t EmailArchiveReferencesChooser::CurrentId() const
{
    // A row whose id is 0 looks the same to the caller as no row.
    return query_persons.IsOpen() && query_persons.GetRowNumber() > 0 ? query_persons.GetLong(design_.idColumn) : 0;
}

std::string EmailArchiveReferencesChooser::SelectedText() const { return lbl_selected ? lbl_selected->GetText() : ""; }

void EmailArchiveReferencesChooser::TypeCharacter(std::string_view characters)
{
    typeAhead_.Type(characters);
    // Each character starts the wait afresh, so fast typing leads to one search after the last key
    // and not to one for each key.
    searchTimer.Stop();
    searchTimer.Start(static_cast<int>(emailref::TypeAhead::kRest.count()));
}

void EmailArchiveReferencesChooser::SearchTimer_Timer()
{
    if (typeAhead_.Text().empty())
        return;
    // The added one keeps the new interval above zero when the remaining time comes out as 0.
    if (!typeAhead_.Due()) {
        // Woken before the rest has passed: wait for the rest of it.
        searchTimer.Start(static_cast<int>(typeAhead_.Remaining().count()) + 1);
        return;
    }
    const int column = grid_persons->GetCurrentColumn() + kFirstShownColumn;
    WaitCursor wait;
    freeze();
    // Taken before the search, because reading the candidate rows moves the query away from here.
    const std::int64_t current = query_persons.GetRowNumber();
    WQuery& query = query_persons;
    // FindNextRow counts rows from 0, so the callback adds one and the start takes one off: query
    // row 8 is passed as 7, and no current row as nullopt.
    const std::optional<std::size_t> found = emailref::FindNextRow(
        [&query, column](std::size_t row) {
            query.MoveTo(static_cast<std::int64_t>(row) + 1);
            return query.GetString(column);
        },
        static_cast<std::size_t>(query.GetRowCount()),
        current > 0 ? std::optional<std::size_t>(static_cast<std::size_t>(current - 1)) : std::nullopt,
        typeAhead_.Take());
    // A hit at 11 makes query row 12 current. A miss that began on a row steps past the end, so
    // the selection is dropped and not left on the last row read.
    if (found)
        query.MoveTo(static_cast<std::int64_t>(*found) + 1);
    else if (current > 0)
        moveAfterEnd(query);
    unfreeze();
}

// Returns true just for keys taken into the search text; combinations with Ctrl or Alt are left
// alone.
bool EmailArchiveReferencesChooser::grid_persons_KeyDown(WObject*, WEventData* data)
{
    const auto* key = static_cast<WKeyEventData*>(data);
    if (key->control || key->alt)
        return false;
    // The characters the key types, whatever the keyboard's language ("ü", "é", "-").
    if (!key->text.empty()) {
        // The cast matters where char is signed: "ü" is the bytes 195 and 188 in UTF-8, which
        // would be negative and count as control characters.
        for (const char c : key->text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                return false;
        TypeCharacter(key->text);
        return true;
    }
    // A key that brings no text: its letter, digit or blank.
    const int code = key->key;
    // Codes of letters, digits and the blank equal their ASCII characters, so the code can be
    // cast: 53 gives "5". A digit with Shift is refused because it types some other sign.
    const bool letter = code >= 'A' && code <= 'Z';
    const bool digit = code >= '0' && code <= '9' && !key->shift;
    if (!letter && !digit && code != kVkSpace)
        return false;
    const char character = static_cast<char>(code);
    TypeCharacter(std::string_view(&character, 1));
    return true;
}

bool EmailArchiveReferencesChooser::grid_persons_Select(WObject*, WEventData*)
{
    // The flag starts out true, so selections made while the grid is being set up do not touch the
    // label before the first unfreeze.
    if (!frozen_)
        showLabel();
    return false;
}

bool EmailArchiveReferencesChooser::dn_persons_Select(WObject*, WEventData*)
{
    // The navigator has already moved the query; the pair only carries its row to the grid and the
    // label.
    freeze();
    unfreeze();
    return false;
}

void EmailArchiveReferencesChooser::freeze() { frozen_ = true; }

void EmailArchiveReferencesChooser::unfreeze()
{
    // The grid moves while the flag is still set, so its Select handler stays quiet and the label
    // is written once, at the end. The flag is no counter: an inner unfreeze would end an outer
    // freeze.
    const std::int64_t row = query_persons.GetRowNumber();
    if (row > 0)
        grid_persons->SetCurrentRow(static_cast<int>(row - 1));
    else
        grid_persons->ClearCurrentRow();
    frozen_ = false;
    showLabel();
}

void EmailArchiveReferencesChooser::showLabel()
{
    std::vector<std::string> parts;
    // Page 2 joins columns 5 to 7 and page 5 columns 5 to 9; later columns appear in the grid
    // alone.
    if (query_persons.IsOpen() && query_persons.GetRowNumber() > 0)
        for (int column = kFirstShownColumn; column <= design_.lastLabelColumn; ++column)
            parts.push_back(query_persons.GetString(column));
    lbl_selected->SetText(emailref::JoinNonEmpty(parts));
}

void EmailArchiveReferencesChooser::log(const std::string& text, int level)
{
    if (log_)
        log_(text, level);
}

void EmailArchiveReferencesChooser::message(const char* tag) { HMessageBox::Message(this, GetText(), GetUiText(tag)); }

// ---- page 2 and page 5 ----

namespace {

// Both designs have static lifetime, as the page keeps a reference. The id column lies among the
// four hidden ones, so the id is not shown.
const ReferencesChooserDesign kPage2{
    .name = "EmailArchiveReferencesPage2",
    .idColumn = 2,
    .lastLabelColumn = 7,
    .explanationTag = "emailref_p2_explanation",
    .captionTag = "emailref_p2_person",
    .captionName = "lbl_person",
    .selectedName = "lbl_selected_person",
    .sqlTag = "emailref_p2_sql",
    .dbErrorTag = "emailref_p2_dberror",
    .noDataTag = "emailref_p2_nodata",
    .navigatorId = 103,
    .gridId = 104,
    .captionId = 107,
};

// Navigator and grid have their control ids the other way round from page 2: 104 and 103 here.
const ReferencesChooserDesign kPage5{
    .name = "EmailArchiveReferencesPage5",
    .idColumn = 1,
    .lastLabelColumn = 9,
    .explanationTag = "emailref_p5_explanation",
    .captionTag = "emailref_p5_address",
    .captionName = "lbl_address",
    .selectedName = "lbl_selected_address",
    .sqlTag = "emailref_p5_sql",
    .dbErrorTag = "emailref_p5_dberror",
    .noDataTag = "emailref_p5_nodata",
    .navigatorId = 104,
    .gridId = 103,
    .captionId = 106,
};

}  // namespace

EmailArchiveReferencesPage2::EmailArchiveReferencesPage2(ContactServices& services, win::Clock& clock)
    : EmailArchiveReferencesChooser(services, kPage2, clock)
{
}

bool EmailArchiveReferencesPage2::SetEmailAddress(const std::string& address)
{
    // The set-up result is not passed on; the page writes the address and returns true in either
    // case.
    SetUpGrid();
    lbl_emailaddr->SetText(address);
    return true;
}

bool EmailArchiveReferencesPage2::SelectPerson(std::int64_t personId)
{
    SetUpGrid();
    Position(personId);
    return true;
}

EmailArchiveReferencesPage5::EmailArchiveReferencesPage5(ContactServices& services, win::Clock& clock)
    : EmailArchiveReferencesChooser(services, kPage5, clock)
{
}

bool EmailArchiveReferencesPage5::UpdateGrid(std::int64_t addressId)
{
    // An id without a row leaves nothing selected, so GetAddressId then gives 0.
    SetUpGrid();
    Position(addressId);
    return true;
}

bool EmailArchiveReferencesPage5::SetEmailAddress(const std::string& address)
{
    // Unlike page 2, this does not set the grid up; UpdateGrid does that.
    lbl_emailaddr->SetText(address);
    return true;
}
