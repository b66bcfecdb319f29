// The address picker's window-free rules: the grid layout statement, the column widths and the
// type-ahead search; and the grant dialogs' name and group order.
#include "records/address/admin/address_picker.h"
#include "records/address/admin/grant_queries.h"

#include <gtest/gtest.h>

using namespace addressadmin;

namespace {

TEST(PickerLayout, CutsBeforeOrderByInAnyCaseAndAsksForNoRows)
{
    EXPECT_EQ(PickerLayoutStatement("select a.addressid, 1, 2, 3, companyname from address where 1 = 1 order by companyname"),
              "select a.addressid, 1, 2, 3, companyname from address where 1 = 1  and address.addressid = 0");
    EXPECT_EQ(PickerLayoutStatement("select * from address where x = 1"),
              "select * from address where x = 1 and address.addressid = 0");
}

TEST(PickerLayout, ColumnsShareTheGridWidthEqually)
{
    EXPECT_EQ(PickerColumnWidth(310, 3), 100);
    EXPECT_EQ(PickerColumnWidth(311, 3), 100);
    EXPECT_EQ(PickerColumnWidth(310, 0), 0);
}

TEST(PickerTypeAhead, FindsTheNextLongerRowBeginningWithTheTypedLetters)
{
    const std::vector<std::string> values = {"Meyer", "me", "Abel", "mEtzger", "Me", "Meier"};
    struct Case {
        std::size_t current;
        const char* typed;
        std::optional<std::size_t> found;
    };
    const Case cases[] = {
        {0, "ME", 3},             // "me" is passed over: not longer than the typed text
        {3, "ME", 5},             // the search starts after the current row
        {5, "ME", std::nullopt},  // nothing after the last row
        {0, "AB", 2},
        {0, "Z", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindTypeAheadRow(values, c.current, c.typed), c.found) << c.current << " " << c.typed;
    EXPECT_EQ(FindTypeAheadRow({"x", "Ärzte", "übel"}, 0, "ÄR"), 1u);
    EXPECT_EQ(TypeAheadCharacter('m'), 'M');
    EXPECT_EQ(TypeAheadCharacter('5'), '5');
}

TEST(GrantRules, NameOfTheAddressAndGroupOrderByDatabaseVersion)
{
    EXPECT_EQ(GrantAddressName("Acme", "Smith", "John"), "Acme");
    EXPECT_EQ(GrantAddressName("", "Smith", "John"), "Smith, John");
    EXPECT_EQ(GroupsOfUserStatement(kGrantGroupsQuery, 3), kGrantGroupsQuery);
    EXPECT_EQ(GroupsOfUserStatement(kGrantGroupsQuery, 4), std::string(kGrantGroupsQuery) + " ORDER BY primgroup ASC");
}

}  // namespace
