// The search page reads its results on a connection it keeps between searches: a search after
// the main window wrote shows what was written, whatever was found before; its grid shows every
// value whole while it has room, in German and in English (pictures for a person to look at).
#include "app/tests/contact_fixture.h"
#include "base/core/contact_page.h"
#include "platform/forms/tests/page_layout_check.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/registry.h"
#include "search/search_form.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::ContactTest;

namespace {

class SearchSeesWritesTest : public ContactTest, public ::testing::WithParamInterface<int> {
protected:
    // The texts of one grid column, row by row.
    static std::vector<std::string> columnTexts(const WGrid& grid, int column)
    {
        std::vector<std::string> texts;
        for (int row = 0; row < grid.GetRowCount(); ++row)
            texts.push_back(grid.GetCell(row, column));
        return texts;
    }
    // The grid column that shows this text in its first row; -1 when none does.
    static int columnShowing(const WGrid& grid, const std::string& text)
    {
        for (int c = 0; grid.GetRowCount() > 0 && c < grid.GetColumnCount(); ++c)
            if (grid.GetCell(0, c) == text)
                return c;
        return -1;
    }
};

TEST_P(SearchSeesWritesTest, ASearchAfterAWriteOfTheMainWindowShowsTheWrittenRows)
{
    const int language = GetParam();
    win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setNumber("Language", static_cast<std::uint32_t>(language));
    execute("insert into address (addressid, userid, groupid, companyname, city) values (1, 1, 1, 'Alpha', 'Berlin');"
            "insert into address (addressid, userid, groupid, companyname, city) values (2, 1, 1, 'Beta', 'Berlin');"
            "insert into person (personid, addressid, defaultperson, surname) values (11, 1, 1, 'Ant');"
            "insert into person (personid, addressid, defaultperson, surname) values (21, 2, 1, 'Cat')");
    createLoggedIn();
    contact_->Show();
    contact_->GetWidget()->resize(1400, 600);  // room for every column of the grid
    ProcessPendingEvents();
    auto* page = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(page, nullptr);
    TestDriver::SetText(page->tb_search_city, "Berlin");
    ASSERT_TRUE(TestDriver::Click(page->btn_search_search));
    ProcessPendingEvents();
    const int company = columnShowing(*page->grid_search_address, "Alpha");
    ASSERT_GE(company, 0);
    EXPECT_EQ(columnTexts(*page->grid_search_address, company), (std::vector<std::string>{"Alpha", "Beta"}));

    // Written through the main window's write path, each its own transaction.
    ASSERT_TRUE(contact_->UpdateDB("insert into address (addressid, userid, groupid, companyname, city) "
                                   "values (3, 1, 1, 'Gamma', 'Berlin')"));
    ASSERT_TRUE(contact_->UpdateDB("insert into person (personid, addressid, defaultperson, surname) "
                                   "values (31, 3, 1, 'Dog')"));
    ASSERT_TRUE(contact_->UpdateDB("update address set companyname = 'Alpha Holzbau Fink GmbH' where addressid = 1"));
    ASSERT_TRUE(TestDriver::Click(page->btn_search_search));
    ProcessPendingEvents();
    EXPECT_EQ(columnTexts(*page->grid_search_address, company),
              (std::vector<std::string>{"Alpha Holzbau Fink GmbH", "Beta", "Gamma"}));
    EXPECT_EQ(page->GetResultCount(), 3);
    // The grid has room for every value: none is cut.
    for (int row = 0; row < page->grid_search_address->GetRowCount(); ++row)
        for (int c = 0; c < page->grid_search_address->GetColumnCount(); ++c)
            EXPECT_FALSE(page->grid_search_address->IsCellCut(row, c)) << row << ", " << c;
    formstest::saveScreenshot(contact_.get(), std::string("search_result_") + (language == 7 ? "de" : "en"));
}

INSTANTIATE_TEST_SUITE_P(Languages, SearchSeesWritesTest, ::testing::Values(7, 9),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 7 ? "German" : "English"; });

}  // namespace
