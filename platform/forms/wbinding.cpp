// Display binding of controls to queries.
#include "platform/forms/wbinding.h"

#include "platform/data/wquery.h"
#include "platform/forms/wform.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/date_display.h"

#include <QString>

#include <vector>

namespace {

// Copies query data into the controls of a form, matching control and query by name without regard
// to case. Single controls take the current row, while combo boxes and grids take all rows. The
// filling functions walk the query with its own cursor, so they note the row first and return to
// it afterwards; a query that stood on no row ends on its first. A grid also gets a follower that
// moves the query along with the selected row, which links the two beyond the call.
bool sameName(const std::string& a, const std::string& b) {
    return QString::compare(QString::fromStdString(a), QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Empty parts are dropped, so "A;;B;" gives A and B, and an empty list gives no columns at all.
std::vector<std::string> splitColumns(const std::string& list) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= list.size()) {
        auto end = list.find(';', start);
        std::string part = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) parts.push_back(part);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// A box that only shows stored dates shows them as the language writes them; every other box
// keeps the stored form, which its page may save back.
std::string shownValue(const WControl& control, const std::string& value) {
    const auto* box = dynamic_cast<const WTextBox*>(&control);
    if (box && box->ShowsStoredDates()) return win::displayDate(value, ToolkitLanguage());
    return value;
}

// Rows count from 1; a row number of 0 means the query stands on none.
bool onRow(const WQuery& query) { return query.IsOpen() && query.GetRowNumber() > 0; }

// A combo box shows the entry of the stored value. A column without a value shows the list's
// empty entry (its value empty, or 0 for the "none" row of a lookup list) as chosen, so the
// arrow keys go on from there to the entries after it, as from any other entry.
void showComboValue(WComboBox& combo, const std::string& value) {
    // The order matters: an entry with an empty value is preferred, and "0" is tried only when the
    // column is empty. A value the list lacks does not fall back to "0".
    if (combo.SelectValue(value) || !value.empty()) return;
    combo.SelectValue("0");
}

}  // namespace

int ShowQueryRow(WForm* form, const WQuery& query) {
    if (!form) return 0;
    int count = 0;
    bool row = onRow(query);
    for (WControl* control : form->GetControls()) {
        if (control->GetDataColumn().empty() || !sameName(control->GetDataSource(), query.GetName())) continue;
        // Without a row the value is empty, which clears texts and unchecks boxes instead of
        // leaving the former row on show.
        std::string value = row ? query.GetString(control->GetDataColumn()) : std::string();
        if (auto* combo = dynamic_cast<WComboBox*>(control)) showComboValue(*combo, value);
        else if (auto* check = dynamic_cast<WCheckBox*>(control)) check->SetChecked(value == "1");
        else control->SetText(shownValue(*control, value));
        ++count;
    }
    return count;
}

bool FillComboFromQuery(WComboBox* combo, WQuery& query, const std::string& listColumns) {
    if (!combo) return false;
    auto columns = splitColumns(listColumns);
    if (columns.empty() || !query.IsOpen()) return false;
    int valueColumn = query.GetColumnIndex(columns[0]);
    // A single listed column serves as both value and text.
    int textColumn = columns.size() > 1 ? query.GetColumnIndex(columns[1]) : valueColumn;
    // Column numbers start at 1, and 0 means the query has no such column. Checked before Clear,
    // so a wrong column list leaves the old entries in place.
    if (valueColumn == 0 || textColumn == 0) return false;
    // Taken before Clear empties the list. The flag keeps "nothing selected" apart from a selected
    // entry whose value is empty.
    std::string selected = combo->GetSelected() >= 0 ? combo->GetSelectedValue() : std::string();
    bool hadSelection = combo->GetSelected() >= 0;
    std::int64_t position = query.GetRowNumber();
    combo->Clear();
    for (bool ok = query.MoveFirst(); ok; ok = query.MoveNext())
        combo->AddItem(query.GetString(textColumn), query.GetString(valueColumn));
    if (position > 0) query.MoveTo(position);
    else query.MoveFirst();
    if (hadSelection) combo->SelectValue(selected);
    // Raised last, when the former selection is back and the query stands on its row again, so
    // handlers see the final state.
    combo->FireEvent(WEvent::ListFilled);
    return true;
}

int FillBoundLists(WForm* form, WQuery& query) {
    if (!form) return 0;
    int count = 0;
    for (WControl* control : form->GetControls()) {
        auto* combo = dynamic_cast<WComboBox*>(control);
        // The name is tested first, so boxes of other queries are not refilled, and a box whose
        // columns are unknown is not counted.
        if (combo && sameName(combo->GetListQuery(), query.GetName()) &&
            FillComboFromQuery(combo, query, combo->GetListColumns()))
            ++count;
    }
    return count;
}

namespace {

// The query columns the grid shows (0: an unknown column, shown empty) and their titles.
void gridColumns(const WGrid& grid, const WQuery& query, std::vector<int>& columns, std::vector<std::string>& titles) {
    auto names = splitColumns(grid.GetColumnList());
    if (names.empty()) {
        for (int c = 1; c <= query.GetColumnCount(); ++c) {
            columns.push_back(c);
            titles.push_back(query.GetColumnName(c));
        }
    } else {
        for (auto& name : names) {
            // An unknown name stays in the list as 0, so its titled column remains and the ones
            // after it do not shift.
            columns.push_back(query.GetColumnIndex(name));
            titles.push_back(name);
        }
    }
}

void setColumns(WGrid& grid, const std::vector<std::string>& titles) {
    grid.SetColumnCount(static_cast<int>(titles.size()));
    for (std::size_t c = 0; c < titles.size(); ++c) grid.SetColumnTitle(static_cast<int>(c), titles[c]);
}

}  // namespace

bool FillGridFromQuery(WGrid* grid, WQuery& query) {
    if (!grid || !query.IsOpen()) return false;
    std::vector<int> columns;
    std::vector<std::string> titles;
    gridColumns(*grid, query, columns, titles);
    std::int64_t position = query.GetRowNumber();
    // The old follower goes first: a selection change during the refill would otherwise move the
    // cursor that the loop below walks.
    grid->SetRowFollower({});
    grid->Clear();
    setColumns(*grid, titles);
    grid->SetRowCount(static_cast<int>(query.GetRowCount()));
    {
        WGrid::BulkFill fill(*grid);
        int row = 0;
        for (bool ok = query.MoveFirst(); ok; ok = query.MoveNext(), ++row)
            for (std::size_t c = 0; c < columns.size(); ++c)
                grid->SetCell(row, static_cast<int>(c), columns[c] ? query.GetString(columns[c]) : std::string());
    }
    if (position > 0) query.MoveTo(position);
    else query.MoveFirst();
    WQuery* source = &query;
    // Grid rows count from 0 and query rows from 1, so selecting grid row 4 moves the query to row
    // 5.
    grid->SetRowFollower([source](int r) { source->MoveTo(r + 1); });
    return true;
}

bool ShowQueryInGrid(WGrid* grid, WQuery& query) {
    if (!grid || !query.IsOpen()) return false;
    std::vector<int> columns;
    std::vector<std::string> titles;
    gridColumns(*grid, query, columns, titles);
    WQuery* source = &query;
    grid->SetRowFollower({});
    grid->Clear();
    // Reads by row number, so painting cells leaves the query's cursor alone. The column numbers
    // are captured as a copy because the local vector ends with this call.
    grid->SetCellSource([source, columns](int row, int c) {
        const int column = c >= 0 && static_cast<std::size_t>(c) < columns.size() ? columns[static_cast<std::size_t>(c)] : 0;
        return column ? source->GetValueAt(row + 1, column).GetString() : std::string();
    });
    setColumns(*grid, titles);
    grid->SetRowCount(static_cast<int>(query.GetRowCount()));
    grid->SetRowFollower([source](int r) { source->MoveTo(r + 1); });
    return true;
}
