// Ids of new records within the client's range, on a database made from the address schema:
// empty tables, existing ids, ids of other ranges, the exhausted range and refused input.
#include "base/rights/next_id.h"

#include "base/text/tests/test_folders.h"
#include "platform/data/wtransaction.h"

#include <gtest/gtest.h>

namespace {

using apprights::GetNextId;

class NextIdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = folder_.file("address.db");
        testfolders::makeAddressDatabase(file_);
        connection_.SetDatabaseFile(file_);
        ASSERT_TRUE(connection_.Connect());
    }

    void insertAddressIds(std::initializer_list<std::int64_t> ids)
    {
        std::string sql;
        for (std::int64_t id : ids)
            sql += "insert into address (addressid) values (" + std::to_string(id) + ");";
        testfolders::runStatements(file_, sql);
    }

    std::uint32_t nextAddressId(int client)
    {
        return GetNextId(connection_, "address", "addressid", client, logSink());
    }

    apptext::LogSink logSink()
    {
        return [this](std::string_view text, int level) { log_.emplace_back(std::string(text), level); };
    }

    testfolders::TempFolder folder_;
    std::string file_;
    WTransaction connection_;
    std::vector<std::pair<std::string, int>> log_;
};

TEST_F(NextIdTest, EmptyTablesStartAtTheFirstIdOfTheRange)
{
    const std::pair<int, std::uint32_t> cases[] = {{0, 1}, {1, 16777217}, {3, 50331649}, {120, 2013265921u}};
    for (const auto& [client, first] : cases)
        EXPECT_EQ(nextAddressId(client), first) << client;
    EXPECT_TRUE(log_.empty());
}

TEST_F(NextIdTest, FollowsTheLargestIdOfTheOwnRangeOnly)
{
    insertAddressIds({0, 5, 16777220, 50331700, 50331699, 67108865, 67108900});
    const std::pair<int, std::uint32_t> cases[] = {
        {0, 6},          // row 0 of a lookup list and rows of other copies do not matter
        {1, 16777221},
        {2, 33554433},   // an empty range between used ones
        {3, 50331701},   // copy 4's higher ids do not count
        {4, 67108901},
    };
    for (const auto& [client, next] : cases)
        EXPECT_EQ(nextAddressId(client), next) << client;
}

TEST_F(NextIdTest, AnExhaustedRangeIsAnErrorNeverAnIdOutsideIt)
{
    insertAddressIds({16777214});
    EXPECT_EQ(nextAddressId(0), 16777215u);  // the last id of the range is handed out once
    insertAddressIds({16777215});
    EXPECT_EQ(nextAddressId(0), 0u);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].first.find("used up"), std::string::npos);
    EXPECT_EQ(log_[0].second, 1);

    insertAddressIds({3 * 16777216LL + 16777215});
    EXPECT_EQ(nextAddressId(3), 0u);
    EXPECT_EQ(nextAddressId(4), 67108865u);
}

TEST_F(NextIdTest, FailedQueriesAndUnsafeNamesGiveZeroAndAreLogged)
{
    struct Refused {
        const char* table;
        const char* column;
        int client;
    };
    const Refused cases[] = {
        {"nosuchtable", "id", 0},
        {"address", "nosuchcolumn", 0},
        {"address; delete from kontaktuser", "addressid", 0},
        {"address", "addressid) from address --", 0},
        {"", "addressid", 0},
        {"address", "addressid", -1},
        {"address", "addressid", 121},
        {"address", "addressid", 300},
    };
    for (const Refused& c : cases) {
        log_.clear();
        EXPECT_EQ(GetNextId(connection_, c.table, c.column, c.client, logSink()), 0u) << c.table << "." << c.column;
        ASSERT_EQ(log_.size(), 1u) << c.table << "." << c.column;
        EXPECT_EQ(log_[0].second, 1);
    }
    EXPECT_EQ(GetNextId(connection_, "kontaktuser", "userid", 0, {}), 1u);
}

}  // namespace
