// The column and sort choosers of the search grid, opened from the grid's popup menu: what they
// offer, how their lists are edited, what they store, and that the grid follows after a restart.
#include "search/tests/search_page_fixture.h"

#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "search/grid_sorting.h"
#include "search/search_columns.h"

#include <QHeaderView>
#include <QTableView>

namespace searchtest {
namespace {

std::vector<std::string> Items(const WListBox* list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list->GetCount(); ++i)
        items.push_back(list->GetItemText(i));
    return items;
}

class GridChoosersTest : public SearchPageTest {
protected:
    // Chooses the grid's popup command with a script that drives the dialog it opens.
    template <class Dialog>
    void Choose(SearchForm& page, int command, std::function<void(Dialog&)> script)
    {
        bool ran = false;
        TestDriver::QueueDialogScript([&](WDialog* dialog) {
            auto* chooser = dynamic_cast<Dialog*>(dialog);
            ASSERT_NE(chooser, nullptr);
            ran = true;
            script(*chooser);
        });
        WPopupMenu* menu = page.grid_search_address->GetContextMenu();
        ASSERT_NE(menu, nullptr);
        menu->FindItem(command)->FireEvent(WEvent::Click);
        EXPECT_TRUE(ran);
    }

    std::vector<std::string> GridTitles(SearchForm& page)
    {
        std::vector<std::string> titles;
        for (int c = 0; c < page.grid_search_address->GetColumnCount(); ++c)
            titles.push_back(page.grid_search_address->GetColumnTitle(c));
        return titles;
    }
};

TEST_F(GridChoosersTest, ChosenColumnsBecomeTheGridAndSurviveARestart)
{
    SearchForm& page = OpenPage();
    const std::string shownByDefault = page.grid_search_address->GetColumnList();
    Choose<SearchColumns>(page, 10000, [&shownByDefault](SearchColumns& dialog) {
        // With no user layout yet the chooser starts from what the grid shows: the default layout.
        std::string shown;
        for (const std::string& name : Items(dialog.lb_selected))
            shown += (shown.empty() ? "" : ";") + name;
        EXPECT_EQ(shown, shownByDefault);
        EXPECT_EQ(dialog.lb_selected->GetCount(), 15);
        EXPECT_EQ(dialog.lb_available->GetCount(), 0);
        while (dialog.lb_selected->GetCount() > 0) {
            dialog.lb_selected->SetSelected(0);
            dialog.RemoveColumn();
        }
        EXPECT_EQ(dialog.lb_available->GetCount(), 15);
        EXPECT_FALSE(dialog.Save()) << "an empty choice is refused";
        for (const char* name : {"City", "Company", "Name"}) {
            dialog.lb_available->SetSelected(dialog.lb_available->FindText(name));
            dialog.AddColumn();
        }
        EXPECT_EQ(Items(dialog.lb_selected), (std::vector<std::string>{"City", "Company", "Name"}));
        // The third selected: a fourth entry goes behind it; moving down on the last changes nothing.
        dialog.lb_available->SetSelected(dialog.lb_available->FindText("Street"));
        dialog.AddColumn();
        dialog.MoveDown();
        dialog.MoveUp();
        dialog.MoveUp();
        EXPECT_EQ(Items(dialog.lb_selected), (std::vector<std::string>{"City", "Street", "Company", "Name"}));
        dialog.lb_selected->SetSelected(1);
        dialog.RemoveColumn();
        // Given back in alphabetical place.
        const auto available = Items(dialog.lb_available);
        const auto street = std::find(available.begin(), available.end(), "Street");
        ASSERT_NE(street, available.end());
        EXPECT_LT(std::string(*(street - 1)), "Street");
        EXPECT_TRUE(dialog.Save());
    });
    EXPECT_EQ(GridTitles(page), (std::vector<std::string>{"City", "Company", "Surname"}));
    EXPECT_EQ(page.grid_search_address->GetColumnList(), "City;Company;Name");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Please select at least one column."});

    LogIn(3, false, false, true);
    TestDriver::Click(page.btn_search_search);
    page.query_search.MoveFirst();
    EXPECT_EQ(page.grid_search_address->GetCell(0, 0), page.query_search.GetString("City"));
    // The user drags the second column wider; a new search keeps it, and so does the next start.
    qobject_cast<QTableView*>(page.grid_search_address->GetWidget())->horizontalHeader()->resizeSection(1, 140);
    TestDriver::Click(page.btn_search_search);
    EXPECT_EQ(page.grid_search_address->GetChosenColumnWidth(1), 140) << "a new search keeps the width the user gave";
    ClosePage();

    SearchForm& again = OpenPage();
    EXPECT_EQ(GridTitles(again), (std::vector<std::string>{"City", "Company", "Surname"}));
    EXPECT_EQ(again.grid_search_address->GetColumnWidth(1), 140) << "the widths are stored when the page closes";
    EXPECT_EQ(again.grid_search_address->GetChosenColumnWidth(0), 0) << "a column never sized shares the grid's width";
    Choose<SearchColumns>(again, 10000, [](SearchColumns& dialog) {
        EXPECT_EQ(Items(dialog.lb_selected), (std::vector<std::string>{"City", "Company", "Name"}));
        EXPECT_EQ(dialog.lb_available->GetCount(), 12);
    });
}

TEST_F(GridChoosersTest, ChosenSortingOrdersTheSearchAndSurvivesARestart)
{
    SearchForm& page = OpenPage();
    Choose<GridSorting>(page, 10001, [](GridSorting& dialog) {
        for (const char* name : {"City", "Name"}) {
            dialog.lb_available->SetSelected(dialog.lb_available->FindText(name));
            dialog.AddColumn();
        }
        dialog.lb_selected->SetSelected(0);
        dialog.SetDescending();
        dialog.SetDescending();
        EXPECT_EQ(Items(dialog.lb_selected), (std::vector<std::string>{"City DESC", "Name ASC"}));
        EXPECT_TRUE(dialog.Save());
    });
    EXPECT_EQ(page.GetOrderByClause(), " ORDER BY City DESC, Name ASC");

    auto citiesAreDescending = [this](SearchForm& shown) {
        LogIn(3, false, false, true);
        TestDriver::Click(shown.btn_search_search);
        EXPECT_GT(shown.GetResultCount(), 1);
        std::vector<std::string> cities;
        for (bool row = shown.query_search.MoveFirst(); row; row = shown.query_search.MoveNext())
            cities.push_back(shown.query_search.GetString("City"));
        return std::is_sorted(cities.rbegin(), cities.rend());
    };
    EXPECT_TRUE(citiesAreDescending(page));
    ClosePage();

    SearchForm& again = OpenPage();
    EXPECT_EQ(again.GetOrderByClause(), " ORDER BY City DESC, Name ASC");
    EXPECT_TRUE(citiesAreDescending(again));

    // Three columns are asked about: No keeps the dialog and writes nothing, Yes stores all.
    Choose<GridSorting>(again, 10001, [](GridSorting& dialog) {
        EXPECT_EQ(Items(dialog.lb_selected), (std::vector<std::string>{"City DESC", "Name ASC"}));
        dialog.lb_available->SetSelected(dialog.lb_available->FindText("Company"));
        dialog.AddColumn();
        TestDriver::QueueMessageBoxAnswer(IDNO);
        EXPECT_FALSE(dialog.Save());
        TestDriver::QueueMessageBoxAnswer(IDYES);
        EXPECT_TRUE(dialog.Save());
    });
    // Added behind the selected first entry.
    EXPECT_EQ(again.GetOrderByClause(), " ORDER BY City DESC, Company ASC, Name ASC");

    // An empty sorting returns the grid to its default order.
    Choose<GridSorting>(again, 10001, [](GridSorting& dialog) {
        while (dialog.lb_selected->GetCount() > 0) {
            dialog.lb_selected->SetSelected(0);
            dialog.RemoveColumn();
        }
        EXPECT_TRUE(dialog.Save());
    });
    EXPECT_EQ(again.GetOrderByClause(), " order by address.addressid");
}

TEST_F(GridChoosersTest, ASortEntryThatNamesNoResultColumnNeverReachesTheStatement)
{
    win::RegistryKey sorting(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov\\SearchGrid9\\sorting");
    ASSERT_EQ(sorting.create(), win::RegStatus::Ok);
    sorting.setText("ColumnNumber", "2");
    sorting.setText("ColumnName0", "City; delete from address");
    sorting.setText("ColumnName1", "Name DESC");
    SearchForm& page = OpenPage();
    EXPECT_EQ(page.GetOrderByClause(), " ORDER BY Name DESC");
    Choose<GridSorting>(page, 10001, [](GridSorting& dialog) {
        EXPECT_EQ(Items(dialog.lb_selected), std::vector<std::string>{"Name DESC"});
        dialog.EndDialog(0);
    });
}

}  // namespace
}  // namespace searchtest
