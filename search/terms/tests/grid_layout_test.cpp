// Grid layouts in the registry: the default layout made from the grid's statement, the user
// layout, widths, the sort subkey and the check that only result columns reach ORDER BY, each
// in a registry of the test's own.
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/registry.h"
#include "search/terms/grid_layout.h"
#include "search/terms/tests/search_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using search::AppliedGridLayout;
using search::GridLayoutSettings;

// Runs the grid layout settings against a registry in a temporary directory and checks the
// columns, widths and ORDER BY clause they give back. A first apply writes a default layout from
// the result columns; later ones take the user layout if it has columns, else the default. Every
// settings() call builds a new object, so what one step sees of an earlier one has passed through
// the registry.
const std::vector<std::string> kColumns = {"ADDRESSID", "PERSONID", "GROUPID", "USERID", "Company", "Name", "City"};
// This need not be valid SQL: apply gets the column names from the test, and the text is only
// looked for in the log line of a failed query.
const char* const kBase = "SELECT ... and address.addressid = 0";
const char* const kDefaultOrder = " order by address.addressid";

class GridLayout : public ::testing::Test {
protected:
    // The last argument, 1, overwrites the value an earlier test left in the process, so no test
    // reads another's layouts.
    void SetUp() override
    {
        ::setenv("RUR_REGISTRY_DIR", dir_.path().c_str(), 1);
        ::setenv("RUR_PROGRAM_DIR", dir_.sub("program").c_str(), 1);  // the machine hive
    }

    // The language number ends the key names of the layouts; writable false stands for a user who
    // may not store any.
    GridLayoutSettings settings(int language = 9, bool writable = true) const
    {
        return GridLayoutSettings(settingsKey_, "SearchGrid", language, writable);
    }
    // An empty optional stands for a statement that could not be opened, which differs from a
    // statement without columns.
    AppliedGridLayout apply(const GridLayoutSettings& s, const std::optional<std::vector<std::string>>& columns = kColumns)
    {
        // Emptied first, so that logged() after an apply answers for that run alone.
        log_.clear();
        return s.Apply(kBase, columns, kDefaultOrder, "SearchForm",
                       [this](const std::string& text, int level) { log_.emplace_back(text, level); });
    }
    bool logged(const std::string& text) const
    {
        for (const auto& line : log_)
            if (line.first == text)
                return true;
        return false;
    }
    static std::vector<std::string> names(const std::vector<search::GridColumn>& columns)
    {
        std::vector<std::string> out;
        for (const auto& c : columns)
            out.push_back(c.name);
        return out;
    }

    searchtest::TempDir dir_;
    win::RegistryKey settingsKey_{win::Hive::LocalMachine, "Software\\RUR\\rur.rorov\\Users\\tester"};
    std::vector<std::pair<std::string, int>> log_;
};

TEST_F(GridLayout, AFirstApplyMakesTheDefaultLayoutFromTheFifthColumnOn)
{
    const AppliedGridLayout applied = apply(settings());
    ASSERT_EQ(applied.outcome, AppliedGridLayout::Columns);
    EXPECT_EQ(names(applied.columns), (std::vector<std::string>{"Company", "Name", "City"}));
    for (const auto& column : applied.columns)
        EXPECT_EQ(column.width, 0) << "a new layout's columns share the grid's width";
    EXPECT_EQ(applied.orderBy, kDefaultOrder);
    EXPECT_FALSE(applied.orderFromSorting);
    const win::RegistryKey key = settings().DefaultLayoutKey();
    EXPECT_EQ(key.path(), "Software\\RUR\\rur.rorov\\Users\\tester\\SearchGridDefault9");
    // Seven result columns less the four leading ids leave three, numbered from 0, so ColumnName2
    // is the last.
    EXPECT_EQ(key.text("ColumnNumber"), "3");
    EXPECT_EQ(key.text("ColumnName2"), "City");
    EXPECT_TRUE(logged("SearchForm::UpdateGrid - no default folder, creating new default folder"));
    EXPECT_TRUE(logged("SearchForm::UpdateGrid - order by clause =  order by address.addressid"));
}

// Ties the default layout to the real search statement: a result column added, renamed or moved
// there fails this test until the list below follows.
TEST_F(GridLayout, TheSearchGridsDefaultLayoutHoldsTheFifteenColumnsOfSearchSql)
{
    WTransaction connection;
    connection.SetDatabaseFile(searchtest::copyBuiltDatabase(dir_, "qortarvo_database.DB"));
    ASSERT_TRUE(connection.Connect());
    WQuery query(&connection);
    // The added condition matches no address; the query is opened for its column names, which a
    // result without rows has too.
    ASSERT_TRUE(query.Open(searchtest::builtUiText("search_sql") + " and address.addressid = 0"));
    EXPECT_EQ(query.GetRowCount(), 0);
    std::vector<std::string> columns;
    // Query columns count from 1, while the layout's stored names count from 0.
    for (int i = 1; i <= query.GetColumnCount(); ++i)
        columns.push_back(query.GetColumnName(i));
    const AppliedGridLayout applied = apply(settings(), columns);
    EXPECT_EQ(names(applied.columns),
              (std::vector<std::string>{"Company", "Name", "First_Name", "ZIP", "City", "CountryCode", "Street",
                                        "Phone1", "Phone2", "Mobile", "Fax", "DEFAULTPERSON", "Address_Type",
                                        "Interest_1", "Interest_2"}));
}

TEST_F(GridLayout, TheUserLayoutCountsOnlyWithColumnsAndItsWidthsReadAsStored)
{
    apply(settings());
    const win::RegistryKey user = settings().UserLayoutKey();
    // The count decides, not the names: with 0 stored, ColumnName0 is ignored and the default
    // layout applies.
    user.setText("ColumnNumber", "0");
    user.setText("ColumnName0", "Name");
    EXPECT_EQ(names(apply(settings()).columns), (std::vector<std::string>{"Company", "Name", "City"}));

    user.setText("ColumnNumber", "3");
    user.setText("ColumnName1", "Company");
    user.setText("ColumnName2", "City");
    // One width for each case: 2 is too small and reads as 0, 3 is the smallest shown to be kept,
    // and a text that is no number reads as 0.
    user.setText("ColumnWidth0", "2");
    user.setText("ColumnWidth1", "3");
    user.setText("ColumnWidth2", "wide");
    const AppliedGridLayout applied = apply(settings());
    ASSERT_EQ(applied.columns.size(), 3u);
    EXPECT_EQ(names(applied.columns), (std::vector<std::string>{"Name", "Company", "City"}));
    EXPECT_EQ(applied.columns[0].width, 0) << "a column without a width shares the grid's width";
    EXPECT_EQ(applied.columns[1].width, 3);
    EXPECT_EQ(applied.columns[2].width, 0);

    user.setText("ColumnNumber", "999999999");  // damage: read up to the cap, never hang
    // Only three names are stored, yet 1000 come back: the cap bounds the count, and missing names
    // still take a place in the list.
    EXPECT_EQ(GridLayoutSettings::ReadNames(user).size(), 1000u);
}

TEST_F(GridLayout, WidthsAreStoredAtLeastFiveIntoTheLayoutInUse)
{
    const auto store = [this](const std::vector<int>& widths) {
        return settings().StoreWidths(widths, "SearchForm::SearchForm_Destroy",
                                      [this](const std::string& text, int level) { log_.emplace_back(text, level); });
    };
    // No user layout exists yet, so the widths go to the default layout; 1 is raised to 5 and 250
    // stays.
    ASSERT_TRUE(store({1, 250}));
    EXPECT_EQ(settings().DefaultLayoutKey().text("ColumnWidth0"), "5");
    EXPECT_EQ(settings().DefaultLayoutKey().text("ColumnWidth1"), "250");

    // With a column of its own the user layout is the one in use, so the next width goes there and
    // the default keeps its 5.
    settings().SaveUserColumns({"City"}, {});
    ASSERT_TRUE(store({80}));
    EXPECT_EQ(settings().UserLayoutKey().text("ColumnWidth0"), "80");
    EXPECT_EQ(settings().DefaultLayoutKey().text("ColumnWidth0"), "5");

    // An empty list and settings that may not write are both refused, and the stored 80 stays.
    EXPECT_FALSE(store({}));
    EXPECT_FALSE(settings(9, false).StoreWidths({50}, "SearchForm::SearchForm_Destroy", {}));
    EXPECT_EQ(settings().UserLayoutKey().text("ColumnWidth0"), "80");

    // A column sharing the grid's width keeps no width, so it shares again at the next start.
    ASSERT_TRUE(store({0}));
    EXPECT_FALSE(settings().UserLayoutKey().text("ColumnWidth0").has_value());
}

TEST_F(GridLayout, ChoosersReplaceTheUserLayoutAndTheSortSubkey)
{
    const win::RegistryKey user = settings().UserLayoutKey();
    // A width for a fifth column, left from a wider layout; saving three columns must remove it,
    // or it would apply to whichever column later takes that place.
    user.setText("ColumnWidth4", "300");
    // Stored before the columns are replaced, to show that replacing them keeps the sort order.
    settings().SaveSortEntries({"City DESC"}, {});
    ASSERT_TRUE(settings().SaveUserColumns({"Name", "City", "Company"}, {}));
    EXPECT_EQ(settings().ReadUserColumnNames(), (std::vector<std::string>{"Name", "City", "Company"}));
    EXPECT_FALSE(user.text("ColumnWidth4").has_value());
    EXPECT_EQ(settings().ReadSortEntries(), (std::vector<std::string>{"City DESC"}));
    // Choosing no columns is refused and the three stored names stay.
    EXPECT_FALSE(settings().SaveUserColumns({}, {}));
    EXPECT_EQ(settings().ReadUserColumnNames().size(), 3u);

    // Unlike the columns, an empty sort list is a valid choice: it is stored as count 0 and brings
    // back the default order.
    ASSERT_TRUE(settings().SaveSortEntries({}, {}));
    EXPECT_EQ(settings().SortingKey().text("ColumnNumber"), "0");
    EXPECT_EQ(apply(settings()).orderBy, kDefaultOrder);
    EXPECT_FALSE(settings(9, false).SaveUserColumns({"Name"}, {}));
}

TEST_F(GridLayout, SortEntriesBecomeTheOrderByClauseInTheirOrder)
{
    apply(settings());
    settings().SaveSortEntries({"City DESC", "Name ASC"}, {});
    const AppliedGridLayout applied = apply(settings());
    // The first entry is the main sort key and Name only orders rows of the same city. The
    // collation has to stand between column and direction.
    EXPECT_EQ(applied.orderBy, " ORDER BY City COLLATE LOCALE DESC, Name COLLATE LOCALE ASC");
    EXPECT_TRUE(applied.orderFromSorting);
}

// A column name in ORDER BY cannot be passed as a bound value, so each stored entry is matched
// against the result columns before it becomes part of the statement.
TEST_F(GridLayout, OnlyResultColumnsWithOptionalDirectionReachOrderBy)
{
    struct Case {
        std::vector<std::string> entries;
        std::string clause;
    };
    // An entry is a column with an optional ASC or DESC. Case and extra spaces do not matter, and
    // the result column's own spelling is written, so "city desc" gives City and DESC. Other
    // entries are dropped one by one: of the last case's three, Name DESC remains. "1" is refused
    // too, though SQL would read it as a column position.
    const std::vector<Case> cases = {
        {{"City DESC"}, " ORDER BY City COLLATE LOCALE DESC"},
        {{"city desc", "NAME"}, " ORDER BY City COLLATE LOCALE DESC, Name COLLATE LOCALE"},
        {{"  Name   ASC "}, " ORDER BY Name COLLATE LOCALE ASC"},
        {{"ADDRESSID"}, " ORDER BY ADDRESSID COLLATE LOCALE"},
        {{"Town DESC"}, ""},
        {{"City DESC, (select password from kontaktuser)"}, ""},
        {{"City; drop table address"}, ""},
        {{"City DESC LIMIT 1"}, ""},
        {{"City UP"}, ""},
        {{"1"}, ""},
        {{"", "Name DESC", "Company) --"}, " ORDER BY Name COLLATE LOCALE DESC"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> refused;
        const std::string clause = search::SortClause(c.entries, kColumns, "SearchForm",
                                                      [&](const std::string& text, int) { refused.push_back(text); });
        EXPECT_EQ(clause, c.clause) << c.entries.back();
    }
    // A name with a space gives no clause even though the result has that column; one with letters
    // outside ASCII is accepted but has to be quoted.
    EXPECT_EQ(search::SortClause({"Odd Name DESC"}, {"Odd Name"}, "SearchForm", {}), "");
    EXPECT_EQ(search::SortClause({"Größe DESC"}, {"Größe"}, "SearchForm", {}), " ORDER BY \"Größe\" COLLATE LOCALE DESC");
    EXPECT_EQ(search::SortEntryColumn("City DESC"), "City");
}

TEST_F(GridLayout, EachLanguageKeepsItsOwnLayout)
{
    // Only language 9 gets a user layout, so language 7 falls back to a default layout, made by
    // its own first apply.
    settings(9).SaveUserColumns({"City"}, {});
    EXPECT_EQ(names(apply(settings(7)).columns), (std::vector<std::string>{"Company", "Name", "City"}));
    EXPECT_TRUE(settings(7).DefaultLayoutKey().exists());
    EXPECT_EQ(settings(7).UserLayoutKey().path(), "Software\\RUR\\rur.rorov\\Users\\tester\\SearchGrid7");
    EXPECT_EQ(names(apply(settings(9)).columns), (std::vector<std::string>{"City"}));
}

TEST_F(GridLayout, AnUnusableDefaultLayoutIsRemovedAndNothingChanges)
{
    // Made from a statement of four columns: it holds ColumnNumber 0.
    const AppliedGridLayout fourColumns =
        apply(settings(), std::vector<std::string>{"ADDRESSID", "PERSONID", "GROUPID", "USERID"});
    EXPECT_EQ(fourColumns.outcome, AppliedGridLayout::RestartNeeded);
    // If the layout stayed, a later apply would find it with no columns; once it is gone, the next
    // one makes it anew.
    EXPECT_FALSE(settings().DefaultLayoutKey().exists());

    // Without column names there is nothing to make a layout from, so none is stored and the
    // caller still gets the default order.
    const AppliedGridLayout failed = apply(settings(), std::nullopt);
    EXPECT_EQ(failed.outcome, AppliedGridLayout::Unchanged);
    EXPECT_EQ(failed.orderBy, kDefaultOrder);
    EXPECT_FALSE(settings().DefaultLayoutKey().exists());
    EXPECT_TRUE(logged(std::string("SearchForm::UpdateGrid - open query failed, sql = ") + kBase));

    // This needs the default layout to be absent, as the steps above leave it: settings that may
    // not write cannot create it, and the grid stays as it is.
    const AppliedGridLayout readOnly = apply(settings(9, false));
    EXPECT_EQ(readOnly.outcome, AppliedGridLayout::Unchanged);
    EXPECT_TRUE(logged("SearchForm::UpdateGrid - creating folder failed, cannot initialize grid"));
}

}  // namespace
