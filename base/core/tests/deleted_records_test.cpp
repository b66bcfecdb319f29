// The rows of the records kept texts were typed for, on a database made from the address schema:
// a row of each record table found or gone, a table that is none of them and a read that fails
// keep the text; a kept text of a gone record is found among others.
#include "base/core/deleted_records.h"

#include "base/text/tests/test_folders.h"
#include "platform/data/wtransaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DeletedRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = folder_.file("address.db");
        testfolders::makeAddressDatabase(file_);
        testfolders::runStatements(file_, "insert into address (addressid) values (101);"
                                          "insert into person (personid, addressid) values (201, 101);"
                                          "insert into report (reportid, addressid, personid) values (301, 101, 201)");
        connection_.SetDatabaseFile(file_);
        ASSERT_TRUE(connection_.Connect());
    }

    testfolders::TempFolder folder_;
    std::string file_;
    WTransaction connection_;
};

TEST_F(DeletedRecordsTest, ARowIsGoneOnlyWhenItsTableIsKnownNotToHoldIt)
{
    struct RowCase {
        const char* table;
        int id;
        bool exists;
    };
    const RowCase cases[] = {
        {"address", 101, true}, {"address", 102, false}, {"person", 201, true}, {"person", 101, false},
        {"report", 301, true},  {"report", 302, false},  {"nextactions", 1, true},  // no record table: kept
        {"address; drop table address", 1, true},
    };
    for (const RowCase& c : cases)
        EXPECT_EQ(RecordRowExists(connection_, c.table, c.id), c.exists) << c.table << " " << c.id;
    EXPECT_TRUE(RecordRowExists(connection_, "address", 101)) << "the table is still there";
}

TEST_F(DeletedRecordsTest, ARowThatCannotBeReadIsNotTakenForGone)
{
    testfolders::runStatements(file_, "drop table person");
    EXPECT_TRUE(RecordRowExists(connection_, "person", 999));
}

TEST(KeptForDeletedRecord, OneKeptTextOfAGoneRecordIsEnough)
{
    const RecordExists onlyEven = [](std::string_view table, int id) { return table == "person" && id % 2 == 0; };
    struct KeptCase {
        const char* name;
        std::vector<KeptEdit> kept;
        bool gone;
    };
    const KeptCase cases[] = {
        {"none kept", {}, false},
        {"all of rows that exist", {{"phone1", 2, "a"}, {"fax", 4, "b"}}, false},
        {"one of a row gone", {{"phone1", 2, "a"}, {"fax", 3, "b"}}, true},
    };
    for (const KeptCase& c : cases)
        EXPECT_EQ(KeptForDeletedRecord(c.kept, "person", onlyEven), c.gone) << c.name;
    EXPECT_TRUE(KeptForDeletedRecord({{"info", 2, "a"}}, "report", onlyEven)) << "judged in the table named";
}

}  // namespace
