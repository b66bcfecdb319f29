// Batches of the write path: several statements kept or undone as one, their journal files
// written in order only at the commit, and the start-up repair of a batch whose commit never
// happened, which says what it took back: the kind of run and how many changes.
#include "base/journal/journal_names.h"
#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "platform/data/wtransaction.h"

#include "cut_batch.h"
#include "journal_test_support.h"
#include "tests/support/ended_process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace journaltest;
using journal::SqlJournal;
using journal::WritePath;

namespace {

constexpr const char* kSchema = "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT);"
                                "INSERT INTO T VALUES (1, 'one');";

const std::vector<std::string> kStatements = {
    "insert into t values (2, 'two')",
    "insert into t values (3, 'three')",
    "update t set name = 'uno' where id = 1",
};

class WriteBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database_ = dir_.path() + "local.DB";
        runSql(database_, kSchema);
        sync_ = dir_.sub("Sync");
        connection_.SetDatabaseFile(database_);
        connection_.SetBusyTimeout(200);
        ASSERT_TRUE(connection_.Connect());
    }

    std::vector<std::string> journalNames() const
    {
        std::vector<std::string> names;
        for (const std::string& name : namesIn(sync_))
            if (name.rfind("SQL", 0) == 0)
                names.push_back(name);
        return names;
    }
    std::vector<std::string> table() const { return rows(database_, "SELECT ID, NAME FROM T ORDER BY ID"); }

    TempDir dir_;
    std::string database_;
    std::string sync_;
    LogLines log_;
    WTransaction connection_;
    SqlJournal journal_{dir_.path() + "Sync", "SQL", log_.sink()};
    WritePath writer_{connection_, journal_, log_.sink()};
};

const std::vector<std::string> kOriginal = {"1|one"};
const std::vector<std::string> kChanged = {"1|uno", "2|two", "3|three"};

TEST_F(WriteBatchTest, CommitKeepsAllStatementsAndJournalsThemInOrderOnlyThen)
{
    for (const bool syncOn : {false, true}) {
        SCOPED_TRACE(syncOn ? "sync on" : "sync off");
        runSql(database_, "DELETE FROM T; INSERT INTO T VALUES (1, 'one');");
        journal_.setEnabled(syncOn);
        ASSERT_TRUE(writer_.BeginBatch());
        EXPECT_FALSE(writer_.BeginBatch()) << "batches do not nest";
        for (const std::string& statement : kStatements)
            ASSERT_TRUE(writer_.UpdateDB(statement));
        EXPECT_TRUE(journalNames().empty()) << "nothing is journalled before the commit";
        EXPECT_EQ(table(), kOriginal) << "nothing is visible to others before the commit";
        ASSERT_TRUE(writer_.CommitBatch());
        EXPECT_FALSE(writer_.InBatch());
        EXPECT_EQ(table(), kChanged);
        if (!syncOn) {
            EXPECT_TRUE(journalNames().empty());
            continue;
        }
        ASSERT_EQ(journalNames(), (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP", "SQL00003.TMP"}));
        for (std::size_t i = 0; i < kStatements.size(); ++i)
            EXPECT_EQ(readFile(sync_ + journalNames()[i]), kStatements[i]);
        EXPECT_FALSE(std::filesystem::exists(sync_ + ".batch-pending"));
        // The batch leaves the same commit mark a single change would: a restart keeps its files.
        journal_.releaseWriters();  // the run ended, and with it its hold of the writers' lock
        EXPECT_TRUE(journal_.recoverUnfinishedEntry(database_));
        EXPECT_EQ(journalNames().size(), 3u);
    }
}

// Each journal file is flushed as it is placed; the folder is flushed once for a batch's files,
// before its commit, and once for a single change's file.
TEST_F(WriteBatchTest, TheFolderIsFlushedOnceForABatchsFiles)
{
    journal_.setEnabled(true);
    const std::uint64_t before = journal_.folderFlushes();
    ASSERT_TRUE(writer_.BeginBatch());
    for (const std::string& statement : kStatements)
        ASSERT_TRUE(writer_.UpdateDB(statement));
    ASSERT_TRUE(writer_.CommitBatch());
    ASSERT_EQ(journalNames().size(), kStatements.size());
    EXPECT_EQ(journal_.folderFlushes() - before, 1u);
    ASSERT_TRUE(writer_.UpdateDB("insert into t values (4, 'four')"));
    EXPECT_EQ(journal_.folderFlushes() - before, 2u);
    EXPECT_EQ(journalNames().size(), kStatements.size() + 1);
}

TEST_F(WriteBatchTest, RollbackAfterAFailedStatementUndoesTheWholeBatch)
{
    journal_.setEnabled(true);
    ASSERT_TRUE(writer_.BeginBatch());
    ASSERT_TRUE(writer_.UpdateDB(kStatements[0]));
    EXPECT_FALSE(writer_.UpdateDB("insert into t values (2, 'duplicate')"));
    EXPECT_TRUE(writer_.InBatch()) << "the caller decides how the batch ends";
    writer_.RollbackBatch();
    EXPECT_FALSE(writer_.InBatch());
    EXPECT_EQ(table(), kOriginal);
    EXPECT_TRUE(journalNames().empty());
    EXPECT_EQ(log_.containing("batch rolled back, 1 statement(s) dropped").size(), 1u);
    // The path works as before once the batch is gone.
    EXPECT_TRUE(writer_.UpdateDB(kStatements[1]));
    EXPECT_EQ(journalNames(), std::vector<std::string>{"SQL00001.TMP"});
}

TEST_F(WriteBatchTest, JournalThatCannotBeWrittenAtCommitUndoesTheBatch)
{
    ObeyFilePermissions obey;
    journal_.setEnabled(true);
    ASSERT_TRUE(writer_.BeginBatch());
    for (const std::string& statement : kStatements)
        ASSERT_TRUE(writer_.UpdateDB(statement));
    ASSERT_EQ(::chmod(sync_.c_str(), 0500), 0);
    EXPECT_FALSE(writer_.CommitBatch());
    ::chmod(sync_.c_str(), 0700);
    EXPECT_FALSE(writer_.InBatch());
    EXPECT_EQ(table(), kOriginal);
    EXPECT_TRUE(journalNames().empty());
    EXPECT_EQ(log_.containing("Contact::UpdateDB - CreateFile failed").size(), 1u);
}

TEST_F(WriteBatchTest, OtherThreadsWaitForTheBatchSoNumbersFollowTheCommitOrder)
{
    journal_.setEnabled(true);
    WTransaction other;
    other.SetDatabaseFile(database_);
    ASSERT_TRUE(other.Connect());
    WritePath otherWriter(other, journal_, log_.sink());

    ASSERT_TRUE(writer_.BeginBatch());
    ASSERT_TRUE(writer_.UpdateDB(kStatements[0]));
    std::thread thread([&] { EXPECT_TRUE(otherWriter.UpdateDB("insert into t values (9, 'other')")); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(journalNames().empty()) << "the other change waits for the batch";
    ASSERT_TRUE(writer_.UpdateDB(kStatements[1]));
    ASSERT_TRUE(writer_.CommitBatch());
    thread.join();
    ASSERT_EQ(journalNames(), (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP", "SQL00003.TMP"}));
    EXPECT_EQ(readFile(sync_ + "SQL00003.TMP"), "insert into t values (9, 'other')");
}

TEST_F(WriteBatchTest, StartUpRemovesTheFilesOfABatchThatWasNeverCommitted)
{
    journal_.setEnabled(true);
    ASSERT_TRUE(writer_.UpdateDB(kStatements[0]));  // SQL00001.TMP, committed
    // What a process ended between placing a batch's files and its commit leaves behind.
    writeFile(sync_ + ".batch-pending", "1");
    writeFile(sync_ + "SQL00002.TMP", kStatements[1]);
    writeFile(sync_ + "SQL00003.TMP", kStatements[2]);
    journal_.releaseWriters();  // the run ended there, and with it its hold of the writers' lock
    EXPECT_TRUE(WritePath::recoverUnfinishedBatch(journal_, database_, log_.sink()));
    EXPECT_TRUE(journal_.recoverUnfinishedEntry(database_));
    EXPECT_EQ(journalNames(), std::vector<std::string>{"SQL00001.TMP"});
    EXPECT_FALSE(std::filesystem::exists(sync_ + ".batch-pending"));
    EXPECT_EQ(log_.containing("removed the 2 journal file(s) of a batch that was never committed").size(), 1u);

    // Ended after the commit but before the record went: every file stays.
    journal_.InitializeTempFileName();
    ASSERT_TRUE(writer_.BeginBatch());
    for (const std::string& statement : {kStatements[1], kStatements[2]})
        ASSERT_TRUE(writer_.UpdateDB(statement));
    ASSERT_TRUE(writer_.CommitBatch());
    writeFile(sync_ + ".batch-pending", "1");
    journal_.releaseWriters();
    EXPECT_TRUE(WritePath::recoverUnfinishedBatch(journal_, database_, log_.sink()));
    EXPECT_EQ(journalNames(), (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP", "SQL00003.TMP"}));
    EXPECT_FALSE(std::filesystem::exists(sync_ + ".batch-pending"));

    // A record that cannot be read leaves everything for a person to look at.
    writeFile(sync_ + ".batch-pending", "garbage");
    EXPECT_FALSE(WritePath::recoverUnfinishedBatch(journal_, database_, log_.sink()));
    EXPECT_EQ(journalNames().size(), 3u);
}

TEST_F(WriteBatchTest, TemporaryRecordsOfAnEndedRunGoAtTheNextStart)
{
    // A run killed while it wrote its batch record left the record's temporary file; the next
    // start removes it, and leaves the one of a run that still goes on.
    const std::string ended = sync_ + "..batch-pending." + std::to_string(testsupport::endedProcessId()) + "-3.tmp";
    const std::string running = sync_ + "..batch-pending." + std::to_string(::getpid()) + "-4.tmp";
    writeFile(ended, "1");
    writeFile(running, "1");
    EXPECT_TRUE(WritePath::recoverUnfinishedBatch(journal_, database_, log_.sink()));
    EXPECT_TRUE(journal_.recoverUnfinishedEntry(database_));
    EXPECT_FALSE(std::filesystem::exists(ended));
    EXPECT_TRUE(std::filesystem::exists(running));
    EXPECT_EQ(log_.containing("removed temporary file of an ended write").size(), 1u);
}

// A run ended inside the commit of its batch (killed as the commit begins, in a process of its
// own), or a record an older version wrote (the number alone): the next start's take-back
// removes the batch and says what it was and how many changes it held.
TEST_F(WriteBatchTest, TheTakeBackOfACutBatchSaysItsRunAndSize)
{
    struct Case {
        const char* name;
        const char* runKind;  // nullptr: the record of an older version
        const char* kind;
        std::uint64_t records;
    };
    const Case cases[] = {
        {"serial letter", "serialletter", "serialletter", 3},
        {"run not named", "", "", 3},
        {"older record", nullptr, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runSql(database_, "DELETE FROM T; INSERT INTO T VALUES (1, 'one');");
        std::filesystem::remove_all(sync_);
        std::filesystem::create_directories(sync_);
        if (c.runKind) {
            connection_.Disconnect();
            ASSERT_NO_FATAL_FAILURE(cutBatch(database_, sync_, c.runKind, kStatements));
            ASSERT_TRUE(connection_.Connect());
        } else {
            journal_.setEnabled(true);
            ASSERT_TRUE(writer_.UpdateDB("update t set name = 'one' where id = 1"));  // SQL00001.TMP, committed
            writeFile(sync_ + ".batch-pending", "1");
            writeFile(sync_ + "SQL00002.TMP", kStatements[0]);
            writeFile(sync_ + "SQL00003.TMP", kStatements[1]);
            journal_.releaseWriters();
        }
        ASSERT_EQ(batchRecordsIn(sync_).size(), 1u);
        const std::vector<std::string> committed = c.runKind ? std::vector<std::string>{}
                                                             : std::vector<std::string>{"SQL00001.TMP"};
        SqlJournal next(sync_, "SQL", log_.sink());
        journal::TakenBack taken;
        EXPECT_TRUE(journal::recoverUnfinishedChanges(next, database_, log_.sink(), &taken));
        EXPECT_EQ(taken.kind, c.kind);
        EXPECT_EQ(taken.records, c.records);
        EXPECT_EQ(journalNames(), committed);
        EXPECT_EQ(table(), kOriginal);
    }
}

}  // namespace
