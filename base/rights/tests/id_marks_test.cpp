// Ids handed out by an installation never come back: not after the record with the largest id
// was deleted, not after the database copy was replaced by a server copy that lacks it, not
// after the program ended without warning, on every table that takes ids, and not for a range
// whose client number was given up and taken again. Marks are reserved in blocks.
#include "base/rights/id_mark_table.h"
#include "base/rights/id_marks.h"
#include "base/rights/next_id.h"

#include "base/text/tests/test_folders.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace {

using apprights::GetNextId;
using apprights::IdMarks;

constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";

struct IdColumn {
    const char* table;
    const char* column;
};
// Every table whose new rows take their id from GetNextId.
constexpr IdColumn kIdColumns[] = {
    {"ADDRESS", "ADDRESSID"},     {"PERSON", "PERSONID"},   {"REPORT", "REPORTID"},
    {"NEXTACTIONS", "ACTIONID"},  {"email", "emailid"},     {"EmailAdr", "EmailAdrID"},
    {"EmailHeaderField", "EmailHeaderFieldID"},             {"KONTAKTUSER", "USERID"},
    {"KONTAKTGROUP", "GROUPID"},  {"RANG", "RANGID"},
};

class IdMarksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testfolders::useSystemFolders(folder_);
        file_ = folder_.file("address.db");
        testfolders::makeAddressDatabase(file_);
        std::filesystem::copy_file(file_, folder_.file("server.db"));  // the server copy, empty
        connect();
    }
    void TearDown() override
    {
        connection_.reset();
        win::regCloseStores();
    }

    void connect()
    {
        connection_ = std::make_unique<WTransaction>();
        connection_->SetDatabaseFile(file_);
        ASSERT_TRUE(connection_->Connect());
    }
    // The download: the local copy replaced by the server's.
    void download()
    {
        connection_.reset();
        std::filesystem::copy_file(folder_.file("server.db"), file_, std::filesystem::copy_options::overwrite_existing);
        connect();
    }
    // The program started anew, as after a crash: the marks in memory are gone.
    void restart() { marks_ = std::make_unique<IdMarks>(win::Hive::LocalMachine, kProductKey); }

    std::uint32_t draw(const IdColumn& c, int client)
    {
        return GetNextId(*connection_, c.table, c.column, client, logSink(), marks_.get());
    }
    // Draws an id and stores a row with it, as the record pages do.
    std::uint32_t insert(const IdColumn& c, int client)
    {
        const std::uint32_t id = draw(c, client);
        EXPECT_TRUE(connection_->ExecuteDirect(std::string("insert into ") + c.table + " (" + c.column + ") values (" +
                                               std::to_string(id) + ")"));
        return id;
    }
    void remove(const IdColumn& c, std::uint32_t id)
    {
        ASSERT_TRUE(connection_->ExecuteDirect(std::string("delete from ") + c.table + " where " + c.column + " = " +
                                               std::to_string(id)));
    }

    apptext::LogSink logSink()
    {
        return [this](std::string_view text, int level) { log_.emplace_back(std::string(text), level); };
    }

    testfolders::TempFolder folder_;
    std::string file_;
    std::unique_ptr<WTransaction> connection_;
    std::unique_ptr<IdMarks> marks_ = std::make_unique<IdMarks>(win::Hive::LocalMachine, kProductKey);
    std::vector<std::pair<std::string, int>> log_;
};

TEST_F(IdMarksTest, AnIdOfADeletedRecordIsNeverHandedOutAgainOnAnyTable)
{
    constexpr int kClient = 2;
    constexpr std::uint32_t kFirst = kClient * apprights::kIdRangeSize + 1;
    for (const IdColumn& c : kIdColumns) {
        SCOPED_TRACE(c.table);
        const std::uint32_t first = insert(c, kClient);
        const std::uint32_t second = insert(c, kClient);
        EXPECT_EQ(first, kFirst);
        EXPECT_EQ(second, kFirst + 1);

        remove(c, second);  // the largest id of the range
        const std::uint32_t afterDelete = insert(c, kClient);
        EXPECT_EQ(afterDelete, second + 1);

        download();  // the server never had these rows
        EXPECT_EQ(insert(c, kClient), afterDelete + 1);

        // Ended without warning: the new run starts above the stored mark, which covers every id
        // handed out and skips at most the rest of the block.
        const std::uint32_t mark = marks_->StoredMark(c.table, c.column, kClient);
        EXPECT_GE(mark, afterDelete + 1);
        EXPECT_LT(mark, afterDelete + 1 + apprights::kMaxIdBlock);
        restart();
        download();
        EXPECT_EQ(insert(c, kClient), mark + 1);
    }
    EXPECT_TRUE(log_.empty());
}

TEST_F(IdMarksTest, TheMarkBelongsToTheRangeAndRowsOfTheCopyStillCount)
{
    const IdColumn address{"address", "addressid"};
    const std::uint32_t ofThree = insert(address, 3);
    EXPECT_EQ(insert(address, 4), 4 * apprights::kIdRangeSize + 1);  // another number: its own range
    remove(address, ofThree);
    restart();
    EXPECT_GT(insert(address, 3), ofThree);  // back to number 3: above what it handed out

    // A row the copy holds above the mark (made before the marks existed) still counts.
    ASSERT_TRUE(connection_->ExecuteDirect("insert into address (addressid) values (50340000)"));
    EXPECT_EQ(draw(address, 3), 50340001u);
    // Names are marked without regard to case, as the database compares them.
    EXPECT_EQ(draw({"ADDRESS", "AddressId"}, 3), 50340002u);
}

TEST_F(IdMarksTest, BulkDrawsWriteTheRegistryOncePerGrowingBlock)
{
    const IdColumn report{"report", "reportid"};
    std::uint32_t last = 0;
    std::vector<std::uint32_t> marks;
    for (int i = 0; i < 20000; ++i) {  // ids of rows not yet written, as in a batch
        const std::uint32_t id = draw(report, 0);
        ASSERT_EQ(id, last + 1);
        last = id;
        const std::uint32_t mark = marks_->StoredMark("report", "reportid", 0);
        if (marks.empty() || marks.back() != mark)
            marks.push_back(mark);
    }
    // 16, 32, ... 4096, then 4096 at a time: few durable writes.
    EXPECT_LE(marks.size(), 12u);
    EXPECT_EQ(marks.front(), apprights::kFirstIdBlock);
    EXPECT_LT(marks.back() - last, apprights::kMaxIdBlock);
}

// A batch draws one run of ids for inserts that are not in the table yet: every id of the run
// is covered by the stored mark, so neither the next draw nor a restart hands one out again,
// and a run the range has no room for gives none.
TEST_F(IdMarksTest, ARunOfIdsForABatchIsCoveredWhole)
{
    const auto run = [this](int client, std::uint32_t count) {
        return GetNextId(*connection_, "report", "reportid", client, logSink(), marks_.get(), count);
    };
    const IdColumn report{"report", "reportid"};
    EXPECT_EQ(run(0, 1000), 1u);
    EXPECT_GE(marks_->StoredMark("report", "reportid", 0), 1000u);
    EXPECT_EQ(draw(report, 0), 1001u);
    restart();
    EXPECT_GT(draw(report, 0), 1001u);

    ASSERT_EQ(win::regSetValue(win::Hive::LocalMachine, marks_->KeyOf(2), "report.reportid",
                               win::RegValue::ofNumber(3 * apprights::kIdRangeSize - 10)),
              win::RegStatus::Ok);
    EXPECT_EQ(run(2, 1000), 0u);
    EXPECT_EQ(run(2, 9), 3 * apprights::kIdRangeSize - 9);  // the last nine ids of the range
    EXPECT_EQ(draw(report, 2), 0u);
}

TEST_F(IdMarksTest, AUsedUpRangeOrAMarkThatCannotBeStoredGivesNoId)
{
    const IdColumn address{"address", "addressid"};
    ASSERT_EQ(win::regSetValue(win::Hive::LocalMachine, marks_->KeyOf(1), "address.addressid",
                               win::RegValue::ofNumber(2 * apprights::kIdRangeSize - 2)),
              win::RegStatus::Ok);
    EXPECT_EQ(draw(address, 1), 2 * apprights::kIdRangeSize - 1);  // the last id of the range, once
    EXPECT_EQ(draw(address, 1), 0u);
    restart();
    EXPECT_EQ(draw(address, 1), 0u);
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_NE(log_[0].first.find("used up"), std::string::npos);

    // A mark that is no number is not guessed at.
    ASSERT_EQ(win::regSetValue(win::Hive::LocalMachine, marks_->KeyOf(5), "address.addressid",
                               win::RegValue::ofText("12")),
              win::RegStatus::Ok);
    log_.clear();
    EXPECT_EQ(draw(address, 5), 0u);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].first.find("is not a number"), std::string::npos);

    // A registry that cannot be written: no id, said in the log.
    if (::geteuid() != 0) {
        win::regCloseStores();
        ::chmod(folder_.file("program/Registry/HKLM.db").c_str(), 0400);
        log_.clear();
        EXPECT_EQ(draw(address, 6), 0u);
        ASSERT_EQ(log_.size(), 1u);
        EXPECT_NE(log_[0].first.find("cannot be stored"), std::string::npos);
        EXPECT_EQ(log_[0].second, 1);
    }
}

// The database carries the marks too, raised once a block through the writer (the write path
// in the programs), so a registry that is lost hands out no id of a deleted record again.
TEST_F(IdMarksTest, TheDatabaseCarriesTheMarksRaisedOncePerBlock)
{
    constexpr int kClient = 2;
    const IdColumn address{"address", "addressid"};
    std::vector<std::string> raised;
    const apprights::IdMarkWriter writer = [&](const std::string& statement) {
        raised.push_back(statement);
        return connection_->ExecuteDirect(statement);
    };
    const auto drawWithWriter = [&] {
        return GetNextId(*connection_, address.table, address.column, kClient, logSink(), marks_.get(), 1, writer);
    };
    const auto carried = [&] {
        WQuery query(connection_.get());
        EXPECT_TRUE(query.Open("select mark from rur_id_mark where client = 2 and id_column = 'address.addressid'"));
        return query.IsEOF() ? std::int64_t(0) : query.GetLong(1);
    };

    // A database from before the table gets it; 40 ids take two blocks, 16 and 32.
    const std::uint32_t first = 2 * apprights::kIdRangeSize + 1;
    for (std::uint32_t n = 0; n < 40; ++n)
        ASSERT_EQ(drawWithWriter(), first + n);
    EXPECT_EQ(raised.size(), 2u);
    EXPECT_EQ(carried(), first + 16 + 32 - 1);
    // The statement only ever raises the mark.
    ASSERT_TRUE(connection_->ExecuteDirect(apprights::RaiseIdMarkStatement(kClient, "ADDRESS", "AddressId", first)));
    EXPECT_EQ(carried(), first + 16 + 32 - 1);

    // The registry is lost: the database's mark still keeps the ids of the block.
    connection_.reset();
    win::regCloseStores();
    std::filesystem::remove_all(folder_.file("program/Registry"));
    std::filesystem::remove_all(folder_.file("registry"));
    connect();
    restart();
    raised.clear();
    EXPECT_EQ(drawWithWriter(), first + 16 + 32);
    EXPECT_EQ(raised.size(), 1u);
    EXPECT_TRUE(log_.empty());
}

}  // namespace
