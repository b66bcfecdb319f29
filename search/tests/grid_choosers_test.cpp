// The column and sort choosers of the search grid, opened from the grid's popup menu: what they
// offer, how their lists are edited, what they store, and that the grid follows after a restart.
#include "search/tests/search_page_fixture.h"

#include "platform/data/text_collation.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/case_fold.h"
#include "platform/win/registry.h"
#include "search/grid_sorting.h"
#include "search/search_columns.h"
#include "tests/support/screenshot_folder.h"

#include <QPixmap>
#include <QWidget>

#include <QHeaderView>
#include <QTableView>

namespace searchtest {
namespace {

// Copies the texts a list displays, from top to bottom. These are headings in the current
// language, so tests compare them with literals such as "Surname"; the column names behind them
// come from StoredEntries().
std::vector<std::string> Items(const WListBox* list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list->GetCount(); ++i)
        items.push_back(list->GetItemText(i));
    return items;
}

// Each test plants or chooses a layout, lets the page take it over and reads the result back from
// the grid, the ORDER BY clause or the registry. A restart is played by ClosePage() followed by
// OpenPage(), so what the second page shows has to come from what was stored.
class GridChoosersTest : public SearchPageTest {
protected:
    // Chooses the grid's popup command with a script that drives the dialog it opens.
    template <class Dialog>
    void Choose(SearchForm& page, int command, std::function<void(Dialog&)> script)
    {
        // Shows that a dialog of the expected type was opened and handed to the script. The queued
        // lambda holds it and script by reference, so the dialog has to run before this method
        // returns.
        bool ran = false;
        // The script is queued before the click because the click opens the dialog and does not
        // return until it is over. A dialog of another type ends the lambda at its assertion; ran
        // then stays false and the check at the end fails as well.
        TestDriver::QueueDialogScript([&](WDialog* dialog) {
            auto* chooser = dynamic_cast<Dialog*>(dialog);
            ASSERT_NE(chooser, nullptr);
            ran = true;
            script(*chooser);
        });
        WPopupMenu* menu = page.grid_search_address->GetContextMenu();
        // A failed assertion here leaves Choose, not the calling test, which goes on with the page
        // as it was.
        ASSERT_NE(menu, nullptr);
        menu->FindItem(command)->FireEvent(WEvent::Click);
        EXPECT_TRUE(ran);
    }

    // The headings from left to right, as displayed. GetColumnList() gives the column names
    // instead: the column headed "Surname" is "Name" there.
    std::vector<std::string> GridTitles(SearchForm& page)
    {
        std::vector<std::string> titles;
        for (int c = 0; c < page.grid_search_address->GetColumnCount(); ++c)
            titles.push_back(page.grid_search_address->GetColumnTitle(c));
        return titles;
    }
};

// Goes through the whole life of a column layout: default, edited in the chooser, taken over by
// the open grid, filled by a search, resized and found again after a restart.
TEST_F(GridChoosersTest, ChosenColumnsBecomeTheGridAndSurviveARestart)
{
    SearchForm& page = OpenPage();
    const std::string shownByDefault = page.grid_search_address->GetColumnList();
    Choose<SearchColumns>(page, 10000, [&shownByDefault](SearchColumns& dialog) {
        // With no user layout yet the chooser starts from what the grid shows: the default layout.
        std::string shown;
        // Joined with semicolons, the form GetColumnList() uses, so that one comparison covers
        // both the names and their order.
        for (const std::string& name : dialog.StoredEntries())
            shown += (shown.empty() ? "" : ";") + name;
        EXPECT_EQ(shown, shownByDefault);
        EXPECT_EQ(dialog.lb_selected->GetCount(), 15);
        EXPECT_EQ(dialog.lb_available->GetCount(), 0);
        // The first entry is selected anew on each pass, so the loop does not depend on what
        // RemoveColumn() leaves selected. It ends because each removal shortens the list by one.
        while (dialog.lb_selected->GetCount() > 0) {
            dialog.lb_selected->SetSelected(0);
            dialog.RemoveColumn();
        }
        EXPECT_EQ(dialog.lb_available->GetCount(), 15);
        // The refusal leaves the dialog usable: the steps below go on with the same lists, and the
        // second Save() succeeds.
        EXPECT_FALSE(dialog.Save()) << "an empty choice is refused";
        for (const char* heading : {"City", "Company", "Surname"}) {
            dialog.lb_available->SetSelected(dialog.lb_available->FindText(heading));
            dialog.AddColumn();
        }
        EXPECT_EQ(Items(dialog.lb_selected), (std::vector<std::string>{"City", "Company", "Surname"}));
        // The third selected: a fourth entry goes behind it; moving down on the last changes nothing.
        dialog.lb_available->SetSelected(dialog.lb_available->FindText("Street"));
        dialog.AddColumn();
        // From City, Company, Surname, Street the move down changes nothing; the first move up
        // gives City, Company, Street, Surname and the second puts Street at index 1. No entry is
        // selected in between, so this also shows that the new entry is the selected one and stays
        // selected while it moves.
        dialog.MoveDown();
        dialog.MoveUp();
        dialog.MoveUp();
        EXPECT_EQ(Items(dialog.lb_selected), (std::vector<std::string>{"City", "Street", "Company", "Surname"}));
        // Index 1 is Street after the two moves up.
        dialog.lb_selected->SetSelected(1);
        dialog.RemoveColumn();
        // Given back in alphabetical place.
        const auto available = Items(dialog.lb_available);
        const auto street = std::find(available.begin(), available.end(), "Street");
        ASSERT_NE(street, available.end());
        // Compares with the neighbour above: a column merely appended to the list would stand
        // behind an entry that sorts after it.
        EXPECT_LT(std::string(*(street - 1)), "Street");
        EXPECT_TRUE(dialog.Save());
    });
    // The open page has taken the layout over without being reopened. The headings are the display
    // texts, the column list below holds the names.
    EXPECT_EQ(GridTitles(page), (std::vector<std::string>{"City", "Company", "Surname"}));
    EXPECT_EQ(page.grid_search_address->GetColumnList(), "City;Company;Name");
    // The one message comes from the refused empty choice; the successful Save() showed none.
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Please select at least one column."});

    LogIn(3, false, false, true);
    TestDriver::Click(page.btn_search_search);
    // Puts the query on its first row, the one the grid shows as row 0. City was chosen first, so
    // cell (0, 0) has to hold that row's City.
    page.query_search.MoveFirst();
    EXPECT_EQ(page.grid_search_address->GetCell(0, 0), page.query_search.GetString("City"));
    // The user drags the second column wider; a new search keeps it, and so does the next start.
    qobject_cast<QTableView*>(page.grid_search_address->GetWidget())->horizontalHeader()->resizeSection(1, 140);
    TestDriver::Click(page.btn_search_search);
    EXPECT_EQ(page.grid_search_address->GetChosenColumnWidth(1), 140) << "a new search keeps the width the user gave";
    // Closing has to come before the next OpenPage(), since it is the close that stores the
    // widths.
    ClosePage();

    SearchForm& again = OpenPage();
    EXPECT_EQ(GridTitles(again), (std::vector<std::string>{"City", "Company", "Surname"}));
    EXPECT_EQ(again.grid_search_address->GetColumnWidth(1), 140) << "the widths are stored when the page closes";
    EXPECT_EQ(again.grid_search_address->GetChosenColumnWidth(0), 0) << "a column never sized shares the grid's width";
    Choose<SearchColumns>(again, 10000, [](SearchColumns& dialog) {
        EXPECT_EQ(Items(dialog.lb_selected), (std::vector<std::string>{"City", "Company", "Surname"}));
        // 15 columns less the 3 chosen ones.
        EXPECT_EQ(dialog.lb_available->GetCount(), 12);
    });
}

// Four runs, each language at two font sizes. Every run checks that a chooser displays translated
// headings while its stored entries keep the language-independent column names, and saves a
// picture of both dialogs.
TEST_F(GridChoosersTest, ChoosersListTheGridsHeadingsInTheCurrentLanguageAndStoreTheColumnNames)
{
    struct Case {
        bool german;
        int pointSize;                      // 8 normal, 10 large: for the pictures
        std::vector<std::string> headings;  // of the columns below, as the grid heads them
    };
    // The three lists run in parallel: names[i] is headed german[i] or english[i], so
    // "DEFAULTPERSON" reads "Hauptansprechpartner" or "Main contact".
    const std::vector<std::string> names = {"Name", "First_Name", "DEFAULTPERSON", "Address_Type"};
    const std::vector<std::string> german = {"Nachname", "Vorname", "Hauptansprechpartner", "Adress-Art"};
    const std::vector<std::string> english = {"Surname", "First name", "Main contact", "Address type"};
    for (const Case& c : {Case{true, 8, german}, Case{false, 8, english}, Case{true, 10, german},
                          Case{false, 10, english}}) {
        // Gives each run its own picture names, from "_de" to "_en_large"; without it a later run
        // would overwrite the pictures of an earlier one.
        const std::string suffix = std::string(c.german ? "_de" : "_en") + (c.pointSize == 10 ? "_large" : "");
        SCOPED_TRACE(suffix);
        // Set before the page is opened, so that the page and its dialogs are built with the texts
        // of this language.
        german_ = c.german;
        SearchForm& page = OpenPage();
        const auto picture = [&](WDialog& dialog, const std::string& name) {
            if (c.pointSize != 8)
                dialog.SetFont(std::to_string(c.pointSize) + ".MS Sans Serif");
            // Lets the pending layout and paint events of the font change run before the dialog is
            // grabbed.
            ProcessPendingEvents();
            EXPECT_TRUE(dialog.GetWidget()->grab().save(
                QString::fromStdString(testsupport::screenshotFolder() + name + suffix + ".png")));
        };
        Choose<SearchColumns>(page, 10000, [&](SearchColumns& dialog) {
            const std::vector<std::string> shown = Items(dialog.lb_selected);
            const std::vector<std::string> stored = dialog.StoredEntries();
            for (std::size_t i = 0; i < names.size(); ++i) {
                // Items() and StoredEntries() describe the same rows, so the position of a name in
                // one list is the position of its heading in the other.
                const auto at = std::find(stored.begin(), stored.end(), names[i]);
                ASSERT_NE(at, stored.end()) << names[i];
                EXPECT_EQ(shown[static_cast<std::size_t>(at - stored.begin())], c.headings[i]) << names[i];
            }
            picture(dialog, "grid_columns");
            // Ends the dialog without Save(), so this run leaves no column layout behind for the
            // next one.
            dialog.EndDialog(0);
        });
        Choose<GridSorting>(page, 10001, [&](GridSorting& dialog) {
            dialog.lb_available->SetSelected(dialog.lb_available->FindText(c.headings[2]));
            dialog.AddColumn();
            // Works without selecting anything first: the column just added is the selected one.
            // Its entry reads the translated heading plus " DESC", and the stored form swaps the
            // heading for the column name.
            dialog.SetDescending();
            EXPECT_EQ(Items(dialog.lb_selected), std::vector<std::string>{c.headings[2] + " DESC"});
            EXPECT_EQ(dialog.StoredEntries(), std::vector<std::string>{"DEFAULTPERSON DESC"});
            picture(dialog, "grid_sorting");
            dialog.EndDialog(0);
        });
        ClosePage();
    }
}

// Follows a sort order from the chooser into the SQL clause and the rows found, across a restart,
// then extends it to three columns and finally clears it.
TEST_F(GridChoosersTest, ChosenSortingOrdersTheSearchAndSurvivesARestart)
{
    SearchForm& page = OpenPage();
    Choose<GridSorting>(page, 10001, [](GridSorting& dialog) {
        for (const char* heading : {"City", "Surname"}) {
            dialog.lb_available->SetSelected(dialog.lb_available->FindText(heading));
            dialog.AddColumn();
        }
        // Surname was added last and is selected, so City has to be selected before its direction
        // is changed.
        dialog.lb_selected->SetSelected(0);
        dialog.SetDescending();
        // The second call shows that the command sets the direction and does not toggle it.
        // Surname, whose direction is not touched, stays at ASC, the direction a new entry starts
        // with.
        dialog.SetDescending();
        EXPECT_EQ(Items(dialog.lb_selected), (std::vector<std::string>{"City DESC", "Surname ASC"}));
        EXPECT_EQ(dialog.StoredEntries(), (std::vector<std::string>{"City DESC", "Name ASC"}));
        EXPECT_TRUE(dialog.Save());
    });
    // Each stored entry becomes one term in list order, with the collation put between the column
    // name and its direction.
    EXPECT_EQ(page.GetOrderByClause(), " ORDER BY City COLLATE LOCALE DESC, Name COLLATE LOCALE ASC");

    // Logs in, searches and walks through the whole result. It needs more than one row, as a
    // single row would count as sorted in either direction.
    auto citiesAreDescending = [this](SearchForm& shown) {
        LogIn(3, false, false, true);
        TestDriver::Click(shown.btn_search_search);
        EXPECT_GT(shown.GetResultCount(), 1);
        std::vector<std::string> cities;
        for (bool row = shown.query_search.MoveFirst(); row; row = shown.query_search.MoveNext())
            cities.push_back(shown.query_search.GetString("City"));
        // Read from the back the cities must ascend, which means descending from the front; equal
        // neighbours are allowed. Strings compare by bytes here but by COLLATE LOCALE in the
        // query, so the test data needs city names on which both orders agree.
        return std::is_sorted(cities.rbegin(), cities.rend());
    };
    EXPECT_TRUE(citiesAreDescending(page));
    ClosePage();

    SearchForm& again = OpenPage();
    // The new page has had no chooser opened yet, so this clause was built from the stored
    // entries.
    EXPECT_EQ(again.GetOrderByClause(), " ORDER BY City COLLATE LOCALE DESC, Name COLLATE LOCALE ASC");
    EXPECT_TRUE(citiesAreDescending(again));

    // Three columns are asked about: No keeps the dialog and writes nothing, Yes stores all.
    Choose<GridSorting>(again, 10001, [](GridSorting& dialog) {
        EXPECT_EQ(Items(dialog.lb_selected), (std::vector<std::string>{"City DESC", "Surname ASC"}));
        dialog.lb_available->SetSelected(dialog.lb_available->FindText("Company"));
        dialog.AddColumn();
        // Save() asks its question while it runs, so the answer has to be queued before the call.
        // After No the same dialog can be saved again, this time with Yes.
        TestDriver::QueueMessageBoxAnswer(IDNO);
        EXPECT_FALSE(dialog.Save());
        TestDriver::QueueMessageBoxAnswer(IDYES);
        EXPECT_TRUE(dialog.Save());
    });
    // Added behind the selected first entry.
    EXPECT_EQ(again.GetOrderByClause(),
              " ORDER BY City COLLATE LOCALE DESC, Company COLLATE LOCALE ASC, Name COLLATE LOCALE ASC");

    // An empty sorting returns the grid to its default order.
    Choose<GridSorting>(again, 10001, [](GridSorting& dialog) {
        while (dialog.lb_selected->GetCount() > 0) {
            dialog.lb_selected->SetSelected(0);
            dialog.RemoveColumn();
        }
        // Unlike the column chooser, this dialog accepts an empty list.
        EXPECT_TRUE(dialog.Save());
    });
    EXPECT_EQ(again.GetOrderByClause(), " order by address.addressid");
}

// The sort chooser's columns stand in alphabetical order, and columns taken back with Remove go
// back into that order: the list is the same as before, in either language.
TEST_F(GridChoosersTest, TheSortChoosersColumnsComeBackInTheirOwnOrderAfterRemove)
{
    // Uses the comparison win::compareFolded rather than plain bytes, which would put an accented
    // capital behind Z. Neighbours that compare equal are accepted.
    const auto alphabetical = [](const std::vector<std::string>& items) {
        return std::is_sorted(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
            return win::compareFolded(a, b) < 0;
        });
    };
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "de" : "en");
        german_ = german;
        SearchForm& page = OpenPage();
        Choose<GridSorting>(page, 10001, [&alphabetical](GridSorting& dialog) {
            const std::vector<std::string> offered = Items(dialog.lb_available);
            // The loop below takes two entries from the end and one from the front, and something
            // has to remain between them.
            ASSERT_GT(offered.size(), 3u);
            EXPECT_TRUE(alphabetical(offered)) << testing::PrintToString(offered);
            for (int i = 0; i < 3; ++i) {
                // Takes the last entry, then the new last one, then the first. Of A B C D E this
                // moves E, D and A and leaves B C.
                dialog.lb_available->SetSelected(i == 2 ? 0 : static_cast<int>(offered.size()) - 1 - i);
                TestDriver::Click(dialog.btn_add);
            }
            // Gives them back in the order E, D, A. Sorted insertion rebuilds A B C D E, whereas
            // appending would leave B C E D A, so the comparison below tells the two apart.
            while (dialog.lb_selected->GetCount() > 0) {
                dialog.lb_selected->SetSelected(0);
                TestDriver::Click(dialog.btn_remove);  // "Entfernen"
            }
            EXPECT_EQ(Items(dialog.lb_available), offered);
            dialog.EndDialog(0);
        });
        ClosePage();
    }
}

// Once the sort chooser was saved, a width the user drags is back at the next start: it is stored
// where the grid reads its layout. A width an earlier build left beside the sort subkey is shown
// and, at the next close, stored there too.
TEST_F(GridChoosersTest, AWidthDraggedAfterTheSortChooserWasSavedSurvivesARestart)
{
    // Two subkeys matter: SearchGrid9 holds the user's settings with the sort subkey below it, and
    // SearchGridDefault9 is where the width is expected after the page has closed.
    const win::RegistryKey settings(win::Hive::LocalMachine, services_->GetSettingsKey());
    const win::RegistryKey user = settings.subKey("SearchGrid9");
    const win::RegistryKey shown = settings.subKey("SearchGridDefault9");
    const auto header = [](SearchForm& page) {
        return qobject_cast<QTableView*>(page.grid_search_address->GetWidget())->horizontalHeader();
    };
    for (const bool leftByEarlierBuild : {false, true}) {
        SCOPED_TRACE(leftByEarlierBuild ? "left beside the sort subkey by an earlier build" : "dragged");
        // Both keys are cleared so that the second pass does not start with the sorting and the
        // width of the first.
        win::regDeleteKey(settings.hive(), user.path());
        win::regDeleteKey(settings.hive(), shown.path());
        SearchForm& page = OpenPage();
        Choose<GridSorting>(page, 10001, [](GridSorting& dialog) {
            dialog.lb_available->SetSelected(dialog.lb_available->FindText("City"));
            dialog.AddColumn();
            EXPECT_TRUE(dialog.Save());
        });
        // The passes use different widths, so a value left by the first could not satisfy the
        // second.
        const int width = leftByEarlierBuild ? 150 : 140;
        if (leftByEarlierBuild) {
            // The page is closed before the value is planted, because a close stores the widths
            // and could undo it. The page opened in the check below is the one that the
            // ClosePage() after this block closes.
            ClosePage();
            ASSERT_EQ(user.setText("ColumnWidth1", "150"), win::RegStatus::Ok);
            EXPECT_EQ(header(OpenPage())->sectionSize(1), 150) << "read where the earlier build stored it";
        } else {
            header(page)->resizeSection(1, width);
        }
        ClosePage();
        SearchForm& again = OpenPage();
        EXPECT_EQ(header(again)->sectionSize(1), width) << "the width is back after the restart";
        EXPECT_EQ(again.GetOrderByClause(), " ORDER BY City COLLATE LOCALE ASC");
        // Read from the registry itself while the page is open: the width stands under the layout
        // key, and the copy beside the sort subkey is gone.
        EXPECT_EQ(shown.text("ColumnWidth1").value_or(""), std::to_string(width));
        EXPECT_FALSE(user.value("ColumnWidth1")) << "one width, where the layout is read";
        ClosePage();
    }
}

// A user sorts the search grid by surname with the sort chooser and searches: the names come out
// as a reader of the program's language expects, in German and in English.
TEST_F(GridChoosersTest, SortedByNameTheGridShowsNamesInTheLanguagesOrder)
{
    const std::vector<std::string> stored = {"Zoë",    "Ärzte",   "Weiss", "Zahn",  "Özkan",  "Muller",
                                             "Éclair", "Mueller", "Weiß",  "Eder",  "Müller", "Ångström"};
    // One list serves both languages. Accented letters stand with their base letters, so "Ärzte"
    // comes before "Éclair"; by UTF-8 bytes it would come after "Zoë". Where only the accent or
    // the ß differs, the plain spelling comes first: "Muller" before "Müller", "Weiss" before
    // "Weiß".
    const std::vector<std::string> expected = {"Ångström", "Ärzte", "Éclair", "Eder", "Mueller", "Muller",
                                               "Müller",   "Özkan", "Weiss",  "Weiß", "Zahn",    "Zoë"};
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        // The shared company name lets the search below find just these twelve addresses; the
        // surname goes to every person of the address.
        ASSERT_TRUE(connection_.ExecuteDirect("update address set companyname = 'Sortierprobe' where addressid = " + id));
        ASSERT_TRUE(connection_.ExecuteDirect("update person set surname = '" + stored[i] + "' where addressid = " + id));
    }
    LogIn(3, false, false, true);
    for (int language : {7, 9}) {
        // Changes the collation alone: german_ is left as it is, so the headings stay English and
        // "Surname" is found in both passes.
        data::SetTextCollationLanguage(language);
        SearchForm& page = OpenPage();
        if (language == 7) {  // the first run chooses the sort; the second finds it stored
            Choose<GridSorting>(page, 10001, [](GridSorting& dialog) {
                dialog.lb_available->SetSelected(dialog.lb_available->FindText("Surname"));  // the "Name" column
                dialog.AddColumn();
                EXPECT_TRUE(dialog.Save());
            });
        }
        TestDriver::SetText(page.tb_search_company, "Sortierprobe");
        TestDriver::Click(page.btn_search_search);
        WGrid* grid = page.grid_search_address;
        // The column is looked up by its heading, so the test does not depend on its place in the
        // layout.
        int nameColumn = -1;
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            if (grid->GetColumnTitle(c) == "Surname")
                nameColumn = c;
        ASSERT_GE(nameColumn, 0);
        ASSERT_GE(grid->GetRowCount(), static_cast<int>(expected.size()));
        // Each address has two persons, so each name comes twice in a row.
        std::vector<std::string> shown;
        // Drops a name that equals the one before it. A name whose rows were not adjacent would
        // appear twice in the list and fail the comparison.
        for (int row = 0; row < grid->GetRowCount(); ++row)
            if (shown.empty() || shown.back() != grid->GetCell(row, nameColumn))
                shown.push_back(grid->GetCell(row, nameColumn));
        EXPECT_EQ(shown, expected) << language;
        ClosePage();
    }
}

// The sort entries are written straight into the registry, past the chooser, to show that a stored
// entry is checked against the result columns before it becomes part of the SQL text.
TEST_F(GridChoosersTest, ASortEntryThatNamesNoResultColumnNeverReachesTheStatement)
{
    win::RegistryKey sorting(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov\\SearchGrid9\\sorting");
    ASSERT_EQ(sorting.create(), win::RegStatus::Ok);
    // The number of entries; their names are counted from 0. The values are in place before
    // OpenPage(), which reads them.
    sorting.setText("ColumnNumber", "2");
    sorting.setText("ColumnName0", "City; delete from address");
    sorting.setText("ColumnName1", "Name DESC");
    SearchForm& page = OpenPage();
    // The unknown entry is dropped on its own: the valid one behind it still takes effect, and the
    // chooser below lists it alone.
    EXPECT_EQ(page.GetOrderByClause(), " ORDER BY Name COLLATE LOCALE DESC");
    Choose<GridSorting>(page, 10001, [](GridSorting& dialog) {
        EXPECT_EQ(Items(dialog.lb_selected), std::vector<std::string>{"Surname DESC"});
        dialog.EndDialog(0);
    });
}

}  // namespace
}  // namespace searchtest
