// The commit mark at start-up: only a mark of the journal's own series that shows the change
// before the newest journal file takes that file back. A database replaced while journal files
// wait (a restore, another file chosen) takes nothing back, and a run killed inside its first
// change after an upload emptied the journal loses that change's file although its number was
// used before.
#include "base/journal/journal_names.h"
#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "platform/data/wtransaction.h"

#include "journal_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/wait.h>

using namespace journaltest;
using journal::SqlJournal;
using journal::WritePath;

namespace {

constexpr const char* kSchema = "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT)";

std::string insertOf(int id)
{
    return "insert into T (ID, NAME) values (" + std::to_string(id) + ", 'row " + std::to_string(id) + "')";
}

std::vector<std::string> journalNames(const std::string& sync)
{
    std::vector<std::string> names;
    for (const std::string& name : namesIn(sync))
        if (journal::journalNumberOf(name, "SQL"))
            names.push_back(name);
    return names;
}

// One program run: its own journal object and write path on the database, as a start makes them.
void runChanges(const std::string& database, const std::string& sync, const std::vector<std::string>& statements)
{
    SqlJournal journal(sync);
    journal.setEnabled(true);
    ASSERT_TRUE(journal.recoverUnfinishedEntry(database));
    journal.InitializeTempFileName();
    WTransaction connection;
    connection.SetDatabaseFile(database);
    ASSERT_TRUE(connection.Connect());
    WritePath writer(connection, journal, {});
    for (const std::string& statement : statements)
        ASSERT_TRUE(writer.UpdateDB(statement));
}

// What rur.sync leaves after a successful upload: an empty journal.
void upload(const std::string& sync)
{
    for (const std::string& name : journalNames(sync))
        std::filesystem::remove(sync + name);
}

TEST(CommitMarkTest, ADatabaseReplacedWhileJournalFilesWaitTakesNothingBack)
{
    enum class Replacement { NeverJournalled, BackupFromAnEarlierRun, OldStyleMark };
    struct Case {
        const char* name;
        Replacement replacement;
        int changes;        // journalled by the run whose files wait
        bool batchRecord;   // the run ended after a batch's commit, before its record went
    };
    const Case cases[] = {
        {"another file, never journalled", Replacement::NeverJournalled, 2, false},
        {"a backup taken after an earlier run, one change waiting", Replacement::BackupFromAnEarlierRun, 1, false},
        {"a backup taken after an earlier run, two changes waiting", Replacement::BackupFromAnEarlierRun, 2, false},
        {"a backup, the newest files a batch", Replacement::BackupFromAnEarlierRun, 2, true},
        {"a database with a mark of the old kind", Replacement::OldStyleMark, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string database = dir.path() + "local.DB";
        const std::string replacement = dir.path() + "replacement.DB";
        const std::string sync = dir.sub("Sync");
        runSql(database, kSchema);
        runSql(replacement, kSchema);
        if (c.replacement == Replacement::BackupFromAnEarlierRun) {
            // An earlier run journalled one change, which was uploaded; then the backup was taken.
            runChanges(database, sync, {insertOf(100)});
            upload(sync);
            std::filesystem::copy_file(database, replacement, std::filesystem::copy_options::overwrite_existing);
        } else if (c.replacement == Replacement::OldStyleMark) {
            runSql(replacement, "PRAGMA user_version = 12345");
        }
        std::vector<std::string> statements;
        for (int i = 1; i <= c.changes; ++i)
            statements.push_back(insertOf(i));
        runChanges(database, sync, statements);
        if (c.batchRecord)
            writeFile(sync + ".batch-pending", std::to_string(c.changes - 1));
        const std::vector<std::string> waiting = journalNames(sync);
        ASSERT_EQ(waiting.size(), static_cast<std::size_t>(c.changes));

        // The data source now names the replacement (restored over the file, or chosen instead).
        std::filesystem::copy_file(replacement, database, std::filesystem::copy_options::overwrite_existing);
        LogLines log;
        SqlJournal next(sync, "SQL", log.sink());
        EXPECT_TRUE(WritePath::recoverUnfinishedBatch(next, database, log.sink()));
        EXPECT_TRUE(next.recoverUnfinishedEntry(database));
        EXPECT_EQ(journalNames(sync), waiting);
        EXPECT_TRUE(log.containing("removed").empty()) << log.containing("removed").front().first;
    }
}

// The child: a run without a download after the upload, killed inside the commit of its first
// change, after the change's journal file got its name. Never returns.
[[noreturn]] void writeAndDieInTheCommit(const std::string& database, const std::string& sync)
{
    SqlJournal journal(sync);
    journal.setEnabled(true);
    journal.recoverUnfinishedEntry(database);
    journal.InitializeTempFileName();
    WTransaction connection;
    connection.SetDatabaseFile(database);
    if (!connection.Connect())
        ::_exit(2);
    static std::string folder;
    folder = sync;
    connection.SetCommitHook([] {
        if (!journalNames(folder).empty())
            ::_exit(9);  // dies as a killed process would: no rollback, no clean-up
    });
    WritePath writer(connection, journal, {});
    writer.UpdateDB(insertOf(1));
    ::_exit(3);
}

TEST(CommitMarkTest, AChangeKilledBeforeItsCommitLosesItsFileAlthoughNumbersStartedAgain)
{
    TempDir dir;
    const std::string database = dir.path() + "local.DB";
    const std::string sync = dir.sub("Sync");
    runSql(database, kSchema);
    // The same statement under the same number as in the run before.
    runChanges(database, sync, {insertOf(1)});
    ASSERT_EQ(journalNames(sync), std::vector<std::string>{"SQL00001.TMP"});
    upload(sync);
    // The folder's counter gone (a folder made anew): numbers start again from its names.
    std::filesystem::remove(sync + ".counter");
    runSql(database, "DELETE FROM T");  // so the next run's insert is no duplicate

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        writeAndDieInTheCommit(database, sync);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 9) << "the child did not reach the commit";
    ASSERT_EQ(journalNames(sync), std::vector<std::string>{"SQL00001.TMP"});
    EXPECT_EQ(readFile(sync + "SQL00001.TMP"), insertOf(1));

    LogLines log;
    SqlJournal next(sync, "SQL", log.sink());
    EXPECT_TRUE(next.recoverUnfinishedEntry(database));
    EXPECT_TRUE(journalNames(sync).empty()) << "the uncommitted change must not reach the server";
    EXPECT_EQ(rows(database, "SELECT COUNT(*) FROM T"), std::vector<std::string>{"0"});
    EXPECT_EQ(log.containing("removed the journal file of a change that was never committed: SQL00001.TMP").size(), 1u);
}

TEST(CommitMarkTest, AFileNamedOutsideTheWritePathIsNeverTakenBack)
{
    TempDir dir;
    const std::string database = dir.path() + "local.DB";
    const std::string sync = dir.sub("Sync");
    runSql(database, kSchema);
    SqlJournal journal(sync);
    journal.setEnabled(true);
    WTransaction connection;
    connection.SetDatabaseFile(database);
    ASSERT_TRUE(connection.Connect());
    WritePath writer(connection, journal, {});
    ASSERT_TRUE(writer.UpdateDB(insertOf(1)));
    // A writer with a path of its own names its file and writes it; it has no commit mark.
    const auto name = journal.GetJournalFileName();
    ASSERT_TRUE(name);
    writeFile(*name, insertOf(2));
    // The run ends (its writers' lock with it) and the next one starts.
    journal.releaseWriters();

    SqlJournal next(sync);
    EXPECT_TRUE(next.recoverUnfinishedEntry(database));
    EXPECT_EQ(journalNames(sync), (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP"}));
    // The write path goes on with a new series, whose changes are judged again.
    ASSERT_TRUE(writer.UpdateDB(insertOf(3)));
    writeFile(sync + "SQL00004.TMP", insertOf(4));  // killed before its commit
    journal.releaseWriters();
    EXPECT_TRUE(next.recoverUnfinishedEntry(database));
    EXPECT_EQ(journalNames(sync), (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP", "SQL00003.TMP"}));
}

}  // namespace
