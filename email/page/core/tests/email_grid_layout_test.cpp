// The stored layout of the e-mail grid read back with every value range-checked: a column
// count outside 1 to 4, widths beyond the page or too small (a column without a width shares
// the grid's width), sort codes outside 0 to 9; and the missing key that is made as the default.
#include "email/page/core/email_grid_layout.h"
#include "email/page/core/email_sortable.h"
#include "records/address/core/tests/address_test_support.h"

#include <gtest/gtest.h>

namespace {

const std::string kSettings = "Software\\rur\\email-grid-test";

TEST(EmailGridLayout, StoredValuesAreRangeChecked)
{
    addresstest::TempFolder registry;
    struct Case {
        const char* columns;
        std::vector<const char*> widths;
        const char* sortType;  // null: not stored
        int expectedColumns;
        std::vector<int> expectedWidths;
        std::optional<int> expectedSort;
    } cases[] = {
        {"2", {"50", "9000"}, "5", 2, {50, 600}, 5},
        {"7", {"80", "2", "-4", "120"}, "12", 4, {80, 0, 0, 120}, emailpage::kDefaultSortCode},
        {"-1", {"1", "abc", "", "600"}, "-1", 4, {0, 0, 0, 600}, emailpage::kDefaultSortCode},
        {"1", {"601"}, "0", 1, {600}, 0},
        {"4", {"10", "20", "30", "40"}, nullptr, 4, {10, 20, 30, 40}, std::nullopt},
    };
    int language = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        const win::RegistryKey key(win::Hive::CurrentUser, kSettings + "\\EmailGrid" + std::to_string(++language));
        ASSERT_EQ(key.create(), win::RegStatus::Ok);
        key.setText("ColumnNumber", c.columns);
        for (std::size_t i = 0; i < c.widths.size(); ++i)
            key.setText("ColumnWidth" + std::to_string(i), c.widths[i]);
        if (c.sortType)
            key.setText("SortType", c.sortType);
        const auto layout = emailpage::ReadGridLayout(win::Hive::CurrentUser, kSettings, language, 600, {});
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->columns, c.expectedColumns);
        EXPECT_EQ(layout->widths, c.expectedWidths);
        EXPECT_EQ(layout->sortCode, c.expectedSort);
    }
}

TEST(EmailGridLayout, MissingKeyIsMadeAsTheDefaultAndSavedWidthsComeBack)
{
    addresstest::TempFolder registry;
    std::vector<std::string> log;
    const auto sink = [&log](std::string_view text, int) { log.emplace_back(text); };
    const auto layout = emailpage::ReadGridLayout(win::Hive::CurrentUser, kSettings, 7, 800, sink);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->columns, 4);
    EXPECT_EQ(layout->widths, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(win::RegistryKey(win::Hive::CurrentUser, kSettings + "\\EmailGridDefault7").exists());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "EmailForm::UpdateGrid - no default folder, creating new default folder");

    emailpage::SaveGridLayout(win::Hive::CurrentUser, kSettings, 7, {120, 3, 250, 90}, 8, sink);
    const auto saved = emailpage::ReadGridLayout(win::Hive::CurrentUser, kSettings, 7, 800, sink);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->widths, (std::vector<int>{120, 5, 250, 90}));
    EXPECT_EQ(saved->sortCode, 8);

    // A column that shares the grid's width keeps no width: it shares again at the next start.
    emailpage::SaveGridLayout(win::Hive::CurrentUser, kSettings, 7, {0, 3, 0, 90}, 8, sink);
    const auto shared = emailpage::ReadGridLayout(win::Hive::CurrentUser, kSettings, 7, 800, sink);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->widths, (std::vector<int>{0, 5, 0, 90}));
}

}  // namespace
