// The search page's grid shows every value of its result as the result holds it: each cell's
// text, the flag column's tick and the dates as the language writes them, for the rows shown
// first, for rows reached by scrolling to the end of a long result and for the first rows again.
#include "search/tests/search_page_fixture.h"

#include "platform/forms/wgrid.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/date_display.h"
#include "search/column_heading.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QTableView>

#include <sstream>

namespace searchtest {
namespace {

class SearchGridTextsTest : public SearchPageTest {
protected:
    SearchGridTextsTest() { addresses_ = 2000; }
};

// The texts of the result's column `name` in row `row` (from 0): what the grid holds for the
// cell, and what it shows.
std::pair<std::string, std::string> Expected(WQuery& query, const std::string& name, int row)
{
    std::string value = query.GetValueAt(row + 1, query.GetColumnIndex(name)).GetString();
    if (IsTickColumn(name)) {
        const std::size_t first = value.find_first_not_of(" \t\r\n");
        const bool on = first != std::string::npos && value.compare(first, value.find_last_not_of(" \t\r\n") + 1 - first, "1") == 0;
        value = on ? "\u2713" : "";
    }
    return {value, win::displayDate(value, ToolkitLanguage())};
}

TEST_F(SearchGridTextsTest, EveryCellShowsTheResultsValueAlsoAfterScrolling)
{
    SearchForm& page = OpenShownPage();
    LogIn(3, false, false, true);
    WGrid& grid = *page.grid_search_address;
    auto* view = qobject_cast<QTableView*>(grid.GetWidget());
    ASSERT_NE(view, nullptr);

    page.ExecuteSearch();
    page.FinishResult();
    ProcessPendingEvents();
    const int rows = grid.GetRowCount();
    ASSERT_GT(rows, 2000);
    std::vector<std::string> names;
    std::stringstream list(grid.GetColumnList());
    for (std::string name; std::getline(list, name, ';');)
        names.push_back(name);
    ASSERT_EQ(static_cast<int>(names.size()), grid.GetColumnCount());

    const auto compare = [&](int from, int to) {
        for (int row = from; row < to; ++row)
            for (int column = 0; column < grid.GetColumnCount(); ++column) {
                const auto [held, shown] = Expected(page.query_search, names[static_cast<std::size_t>(column)], row);
                ASSERT_EQ(grid.GetCell(row, column), held) << row << ", " << names[static_cast<std::size_t>(column)];
                ASSERT_EQ(view->model()->index(row, column).data().toString().toStdString(), shown)
                    << row << ", " << names[static_cast<std::size_t>(column)];
            }
    };
    compare(0, 300);
    view->scrollToBottom();
    ProcessPendingEvents();
    compare(rows - 300, rows);
    view->scrollToTop();
    ProcessPendingEvents();
    compare(0, rows);
}

}  // namespace
}  // namespace searchtest
