// The status flags: the counts in the whole database and in a search result, the four UPDATE
// texts, and that each update changes exactly the addresses its option's caption promised.
#include "records/address/admin/status_flags.h"

#include "records/address/core/tests/address_test_support.h"

#include <gtest/gtest.h>

using namespace addressadmin;

namespace {

// Exercises counting and changing a flag column on five addresses, whose values cover set, zero
// and NULL, and checks the statement builders without a database. CountStatus gives the numbers,
// StatusUpdateStatement gives the text, and the fixture's two id queries show which rows an update
// really reached. The update test runs its cases in turn on the same rows, so each case has to put
// the data back before the next one starts.
class StatusFlags : public ::testing::Test {
protected:
    void SetUp() override
    {
        addresstest::createAddressDatabase(folder.path() + "address.db");
        db.SetDatabaseFile(folder.path() + "address.db");
        ASSERT_TRUE(db.Connect());
        // Mailing set on 1, 2 (value 5 counts as set); reset on 3 (0) and 4, 5 (NULL).
        ASSERT_EQ(addresstest::runScript(db, R"(
            INSERT INTO ADDRESS (ADDRESSID, STATUSMAILING, DATECHANGED) VALUES (1, 1, '2020-01-01 00:00:00.000');
            INSERT INTO ADDRESS (ADDRESSID, STATUSMAILING, DATECHANGED) VALUES (2, 5, '2020-01-01 00:00:00.000');
            INSERT INTO ADDRESS (ADDRESSID, STATUSMAILING, DATECHANGED) VALUES (3, 0, '2020-01-01 00:00:00.000');
            INSERT INTO ADDRESS (ADDRESSID, STATUSMAILING, DATECHANGED) VALUES (4, NULL, '2020-01-01 00:00:00.000');
            INSERT INTO ADDRESS (ADDRESSID, STATUSMAILING, DATECHANGED) VALUES (5, NULL, '2020-01-01 00:00:00.000');
        )"),
                  "");
    }

    // Address ids whose flag is set, and those whose change date moved.
    std::vector<std::string> setIds() { return addresstest::rows(db, "select addressid from address where statusmailing <> 0 order by 1"); }
    // The fixture gives each row the same fixed change date, so a later one proves that an
    // update's now() reached that row.
    std::vector<std::string> touchedIds()
    {
        return addresstest::rows(db, "select addressid from address where datechanged > '2020-01-01 00:00:00.000' order by 1");
    }

    addresstest::TempFolder folder;
    WTransaction db;
};

TEST_F(StatusFlags, CountsTheWholeDatabaseAndTheSearchResult)
{
    // An empty id list means there is no search result: hasSelection stays false and the three Sel
    // values are 0. Set and reset add up to the total, 2 + 3 = 5, because NULL counts as reset.
    const StatusCounts all = CountStatus(db, "statusmailing", {});
    EXPECT_EQ(all.all, 5);
    EXPECT_EQ(all.allSet, 2);
    EXPECT_EQ(all.allReset, 3);
    EXPECT_FALSE(all.hasSelection);
    EXPECT_EQ(StatusCountsLogLine(all),
              "AddressStatus::Update - All = 5, AllSet = 2, AllReset = 3, Sel = 0, SelSet = 0, SelReset = 0");

    // Of the ids 2, 3 and 4, address 2 holds 5 and is set, while 3 holds 0 and 4 holds NULL, hence
    // 1 set and 2 reset. The counts of the whole database do not depend on the selection.
    const StatusCounts found = CountStatus(db, "statusmailing", {2, 3, 4});
    EXPECT_TRUE(found.hasSelection);
    EXPECT_EQ(found.selected, 3);
    EXPECT_EQ(found.selectedSet, 1);
    EXPECT_EQ(found.selectedReset, 2);
    EXPECT_EQ(StatusCountsLogLine(found),
              "AddressStatus::Update - All = 5, AllSet = 2, AllReset = 3, Sel = 3, SelSet = 1, SelReset = 2");
}

TEST_F(StatusFlags, TheFourUpdatesHaveTheirExactTextAndChangeOnlyWhatTheCountPromised)
{
    // setAfter lists each address whose flag is set after the update, touched just those the
    // update changed. With SetSelected, address 2 is in the first list but not in the second,
    // because its flag was set before.
    struct Case {
        StatusChange change;
        std::vector<std::int32_t> ids;
        std::string statement;
        std::vector<std::string> setAfter;
        std::vector<std::string> touched;
    };
    // The touched rows match the counts of the test above: SetAll changes the 3 reset ones,
    // ResetAll the 2 set ones, SetSelected the 2 reset ones of the selection and ResetSelected its
    // 1 set one.
    const Case cases[] = {
        {StatusChange::SetAll, {},
         "update address set statusmailing = 1, datechanged = now() where statusmailing = 0 or statusmailing is null",
         {"1", "2", "3", "4", "5"}, {"3", "4", "5"}},
        {StatusChange::ResetAll, {},
         "update address set statusmailing = 0, datechanged = now() where statusmailing != 0 and not statusmailing "
         "is null",
         {}, {"1", "2"}},
        {StatusChange::SetSelected, {2, 3, 4},
         "update address set statusmailing = 1, datechanged = now() where (statusmailing = 0 or statusmailing is "
         "null) and addressid in (2, 3, 4) ",
         {"1", "2", "3", "4"}, {"3", "4"}},
        {StatusChange::ResetSelected, {2, 3, 4},
         "update address set statusmailing = 0, datechanged = now() where (statusmailing != 0 and not statusmailing "
         "is null) and addressid in (2, 3, 4) ",
         {"1"}, {"2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // The savepoint gives each case the fixture's original rows. ROLLBACK TO undoes the
        // updates but keeps the savepoint, so RELEASE must follow before the next case uses the
        // name again.
        ASSERT_EQ(addresstest::runScript(db, "SAVEPOINT before"), "");
        const auto statement = StatusUpdateStatement(c.change, "statusmailing", c.ids);
        ASSERT_TRUE(statement);
        EXPECT_EQ(*statement, c.statement);
        WQuery query(&db);
        ASSERT_TRUE(query.Execute(*statement));
        EXPECT_EQ(setIds(), c.setAfter);
        EXPECT_EQ(touchedIds(), c.touched);
        // Run again, the same change finds nothing left to change.
        ASSERT_TRUE(query.Execute(*statement));
        // The WHERE clause picks only rows in the opposite state, so a second run matches none and
        // leaves their change date alone.
        EXPECT_EQ(query.GetChangedRows(), 0);
        ASSERT_EQ(addresstest::runScript(db, "ROLLBACK TO before; RELEASE before"), "");
    }
}

TEST(StatusStatements, RefuseUnknownColumnsNoChangeAndAnEmptySearchResult)
{
    // Column names become part of the statement text, so only known flag columns are accepted;
    // companyname is a real column of the table and is still refused.
    EXPECT_FALSE(StatusUpdateStatement(StatusChange::SetAll, "companyname", {}));
    EXPECT_FALSE(StatusUpdateStatement(StatusChange::SetAll, "statusnew; drop table address", {}));
    EXPECT_TRUE(StatusCountStatements("statusnew or 1=1", {}).empty());
    // Here the column is valid, and the refusal comes from the change itself or from the missing
    // ids.
    EXPECT_FALSE(StatusUpdateStatement(StatusChange::None, "statusnew", {1}));
    EXPECT_FALSE(StatusUpdateStatement(StatusChange::SetSelected, "statusnew", {}));
    // The counterpart to the refusals above: each listed flag column must yield a statement.
    for (const StatusFlag& flag : kStatusFlags)
        EXPECT_TRUE(StatusUpdateStatement(StatusChange::ResetAll, flag.column, {})) << flag.column;
}

TEST(StatusIds, AnArrayEndsAtItsFirstZero)
{
    const std::int32_t none[] = {0, 5, 6};
    const std::int32_t some[] = {7, 8, 0, 9};
    // A zero in first place hides the 5 and 6 behind it, and a null pointer counts as an empty
    // list.
    EXPECT_TRUE(IdsUpToTerminator(none).empty());
    EXPECT_TRUE(IdsUpToTerminator(nullptr).empty());
    EXPECT_EQ(IdsUpToTerminator(some), (std::vector<std::int32_t>{7, 8}));
    // 16777217 is 2 to the power of 24 plus 1, which a 32-bit float cannot hold, so the ids must
    // stay integers on their way into the text.
    EXPECT_EQ(JoinIdList({7, 8, 16777217}), "7, 8, 16777217");
}

}  // namespace
