// The statements that hand addresses to another user: their text, and what they do on a real
// address database made from the shipped schema.
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "search/terms/result_grant.h"
#include "search/terms/tests/search_test_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Checks the grant statements first as exact text, then by running them on a copied database. The
// fixture fills groups and addresses, run() executes a statement, and owner() reads back whose
// address it is and in which group. The database test chains its steps: the group found for the
// receiver goes into the first grant, and the last grant builds on the row that one left.
TEST(ResultGrant, StatementsWriteTheIdsOfReceiverAddressAndGroup)
{
    struct Case {
        std::string sql;
        std::string expected;
    };
    // In the last case 0x100000000 + 10 is 2^32 + 10. Only the low 32 bits reach the text, so it
    // reads 10, and the group reads 7 in the same way.
    const Case cases[] = {
        {search::ReceiverGroupQuery(4), "select groupid from group_user_rel where userid = 4 order by primgroup asc"},
        {search::GrantOneAddressStatement(4, 10), "update address set userid = 4 where addressid = 10"},
        {search::GrantFoundAddressStatement(4, 10, 7), "update address set userid = 4, groupid = 7 where addressid = 10"},
        {search::GrantFoundAddressStatement(4, 10, std::nullopt),
         "update address set userid = 4, groupid = NULL where addressid = 10"},
        // The result's ids are unsigned 32-bit numbers in the database.
        {search::GrantFoundAddressStatement(4, 0x100000000LL + 10, 0x100000000LL + 7),
         "update address set userid = 4, groupid = 7 where addressid = 10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sql, c.expected);
}

class ResultGrantOnDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection_.SetDatabaseFile(searchtest::copyBuiltDatabase(dir_, "qortarvo_database.DB"));
        ASSERT_TRUE(connection_.Connect());
        // User 77 gets group 6 first with PRIMGROUP 1, then group 5 with 0. Ascending order must
        // therefore return 5, which insertion order would not.
        for (const char* statement :
             {"INSERT INTO KONTAKTGROUP VALUES (5, 'Nord'), (6, 'Sued'), (7, 'West')",
              "INSERT INTO GROUP_USER_REL (GROUPID, USERID, PRIMGROUP) VALUES (6, 77, 1), (5, 77, 0)",
              "INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (10, 2, 7, 'Meier GmbH'), "
              "(11, 3, 5, 'Müller AG')"}) {
            WQuery insert(&connection_);
            ASSERT_TRUE(insert.Execute(statement)) << statement;
        }
    }

    bool run(const std::string& sql)
    {
        WQuery query(&connection_);
        return query.Execute(sql);
    }
    // Owner and group of an address; a missing group reads as -1.
    std::pair<std::int64_t, std::int64_t> owner(std::int64_t addressId)
    {
        WQuery query(&connection_);
        // Anything but exactly one row gives {0, 0}, which matches none of the expected pairs, so
        // a failed query cannot pass as a result.
        if (!query.Open("select userid, groupid from address where addressid = " + std::to_string(addressId))
            || query.GetRowCount() != 1)
            return {0, 0};
        return {query.GetLong(1), query.IsNull(2) ? -1 : query.GetLong(2)};
    }

    // Declared before the connection, so it is destroyed after it: the connection goes first, then
    // the folder with its database file.
    searchtest::TempDir dir_;
    WTransaction connection_;
};

TEST_F(ResultGrantOnDatabase, TheResultGoesToTheReceiverAndHisFirstGroupOneAddressKeepsItsGroup)
{
    WQuery groups(&connection_);
    ASSERT_TRUE(groups.Open(search::ReceiverGroupQuery(77)));
    ASSERT_EQ(groups.GetRowCount(), 2);
    const std::int64_t first = groups.GetLong(1);
    EXPECT_EQ(first, 5);
    groups.Close();

    ASSERT_TRUE(run(search::GrantFoundAddressStatement(77, 10, first)));
    ASSERT_TRUE(run(search::GrantFoundAddressStatement(77, 11, std::nullopt)));
    EXPECT_EQ(owner(10), std::make_pair(std::int64_t{77}, std::int64_t{5}));
    EXPECT_EQ(owner(11), std::make_pair(std::int64_t{77}, std::int64_t{-1}));

    // Address 10 is in group 5 since the grant above. This statement sets only the user, so the
    // pair becomes (3, 5).
    ASSERT_TRUE(run(search::GrantOneAddressStatement(3, 10)));
    EXPECT_EQ(owner(10), std::make_pair(std::int64_t{3}, std::int64_t{5}));
}

}  // namespace
