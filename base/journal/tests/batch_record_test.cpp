// The record of a batch as every reader of the journal folder sees it: a batch still written, one
// whose writer died before its commit and one whose writer died after it, each told apart by the
// record's lock and the database's proof of the commit, never by other programs that write; the
// files of the first two are no changes for any count, and only the last one's are.
#include "base/journal/batch_record.h"
#include "base/journal/upload_start.h"
#include "base/journal/write_path.h"
#include "platform/data/wtransaction.h"

#include "cut_batch.h"
#include "journal_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace journaltest;

namespace {

constexpr const char* kSchema = "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT);";
const std::vector<std::string> kBatch = {"insert into t values (2, 'batch')", "insert into t values (3, 'batch')",
                                         "insert into t values (4, 'batch')"};

class BatchRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database_ = dir_.path() + "local.DB";
        runSql(database_, kSchema);
        sync_ = dir_.sub("Sync");
    }

    // One change journalled and committed before the batch: SQL00001.TMP.
    void committedChange()
    {
        WTransaction connection;
        connection.SetDatabaseFile(database_);
        ASSERT_TRUE(connection.Connect());
        journal::SqlJournal journal(sync_, "SQL");
        journal.setEnabled(true);
        journal::WritePath writer(connection, journal, {});
        ASSERT_TRUE(writer.UpdateDB("insert into t values (1, 'committed')"));
    }

    // What a writer leaves between its commit and the removal of its record: the record, its
    // files, and the database's proof of the commit. The hold stays with the caller (a live
    // writer) or goes (a writer that died).
    void batchCommittedUnder(journal::BatchRecordHold& record)
    {
        ASSERT_TRUE(record.write(sync_, 1, "import", kBatch.size()));
        for (std::size_t i = 0; i < kBatch.size(); ++i)
            writeFile(sync_ + "SQL0000" + std::to_string(i + 2) + ".TMP", kBatch[i]);
        WTransaction connection;
        connection.SetDatabaseFile(database_);
        ASSERT_TRUE(connection.Connect());
        ASSERT_TRUE(connection.BeginImmediate());
        WDataError error;
        ASSERT_TRUE(journal::writeBatchMark(connection, record.token(), &error)) << error.Message;
        ASSERT_TRUE(connection.ExecuteDirect("COMMIT"));
    }

    std::vector<std::string> journalFiles() const
    {
        std::vector<std::string> names = namesIn(sync_);
        std::erase_if(names, [](const std::string& name) { return name.rfind("SQL", 0) != 0; });
        return names;
    }

    TempDir dir_;
    std::string database_;
    std::string sync_;
};

TEST_F(BatchRecordTest, EachReaderCountsOnlyTheFilesOfCommittedBatches)
{
    const std::vector<std::string> batchFiles = {"SQL00002.TMP", "SQL00003.TMP", "SQL00004.TMP"};
    struct Case {
        const char* name;
        journal::BatchState state;
        std::vector<std::string> waiting;  // of SQL00001 .. SQL00005
    };
    const Case cases[] = {
        {"being written", journal::BatchState::Writing, {"SQL00001.TMP", "SQL00005.TMP"}},
        {"writer died before its commit", journal::BatchState::NeverCommitted, {"SQL00001.TMP", "SQL00005.TMP"}},
        {"writer died after its commit", journal::BatchState::Committed,
         {"SQL00001.TMP", "SQL00002.TMP", "SQL00003.TMP", "SQL00004.TMP", "SQL00005.TMP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(sync_);
        std::filesystem::create_directories(sync_);
        runSql(database_, "DROP TABLE IF EXISTS rur_commit_batch; DELETE FROM T;");
        ASSERT_NO_FATAL_FAILURE(committedChange());
        journal::BatchRecordHold live;
        switch (c.state) {
        case journal::BatchState::Writing: {
            ASSERT_TRUE(live.write(sync_, 1, "import", kBatch.size()));
            for (std::size_t i = 0; i < kBatch.size(); ++i)
                writeFile(sync_ + batchFiles[i], kBatch[i]);
            break;
        }
        case journal::BatchState::NeverCommitted:
            ASSERT_NO_FATAL_FAILURE(cutBatch(database_, sync_, "import", kBatch));
            break;
        default: {
            journal::BatchRecordHold ended;
            ASSERT_NO_FATAL_FAILURE(batchCommittedUnder(ended));
            break;  // its writer ends here without removing the record
        }
        }
        // A later change of the same account lies above the batch: it is no file of it.
        writeFile(sync_ + "SQL00005.TMP", "insert into t values (5, 'later')");

        const std::vector<journal::OpenBatch> batches = journal::readOpenBatches(sync_, "SQL", database_);
        ASSERT_EQ(batches.size(), 1u);
        EXPECT_EQ(batches[0].state, c.state);
        EXPECT_EQ(batches[0].owner, ::geteuid());
        if (c.state != journal::BatchState::Writing) {
            EXPECT_EQ(batches[0].files, batchFiles);
            EXPECT_EQ(batches[0].kind, "import");
        }
        // The start's box of waiting changes, the retry dialog, the settings' count and the
        // database selection all count through the same rule.
        EXPECT_EQ(journal::withoutUncommittedBatches(sync_, journalFiles(), database_), c.waiting);
        EXPECT_EQ(journal::waitingUpload(sync_, {}, database_).count, c.waiting.size());
    }
}

// The take-back of the batch's own account, while another program of the installation holds the
// writers' lock: the batch that was never committed is taken back and counted, the committed
// one's record only goes, and a batch still written stays as it is.
TEST_F(BatchRecordTest, TheOwnAccountTakesBackADeadBatchWhateverElseWrites)
{
    ASSERT_NO_FATAL_FAILURE(committedChange());
    ASSERT_NO_FATAL_FAILURE(cutBatch(database_, sync_, "handover", kBatch));
    journal::SqlJournal other(sync_, "SQL");
    ASSERT_TRUE(other.holdWriters());

    LogLines log;
    journal::SqlJournal start(sync_, "SQL", log.sink());
    journal::TakenBack taken;
    EXPECT_TRUE(journal::startJournalWriting(start, database_, log.sink(), &taken));
    EXPECT_EQ(taken.kind, "handover");
    EXPECT_EQ(taken.records, kBatch.size());
    EXPECT_EQ(journalFiles(), std::vector<std::string>{"SQL00001.TMP"});
    EXPECT_TRUE(batchRecordsIn(sync_).empty());
    EXPECT_EQ(rows(database_, "SELECT ID FROM T"), std::vector<std::string>{"1"});

    // A batch whose writer died after its commit keeps its files; a batch being written stays.
    {
        journal::BatchRecordHold ended;
        ASSERT_NO_FATAL_FAILURE(batchCommittedUnder(ended));
    }  // its writer ends without removing the record
    journal::BatchRecordHold live;
    ASSERT_TRUE(live.write(sync_, 4, "import", 1));
    writeFile(sync_ + "SQL00005.TMP", "insert into t values (5, 'being written')");
    taken = {};
    EXPECT_TRUE(journal::recoverUnfinishedChanges(start, database_, log.sink(), &taken));
    EXPECT_FALSE(taken.any());
    EXPECT_EQ(journalFiles(), (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP", "SQL00003.TMP",
                                                        "SQL00004.TMP", "SQL00005.TMP"}));
    const std::vector<std::string> records = batchRecordsIn(sync_);
    ASSERT_EQ(records.size(), 1u) << "only the record of the batch being written stays";
    EXPECT_EQ(records[0], ".batch-" + live.token());
    EXPECT_EQ(rows(database_, "SELECT count(*) FROM rur_commit_batch"), std::vector<std::string>{"0"});
}

}  // namespace
