// A process killed at random points inside a series of journalled changes: afterwards every
// committed change has its journal file, and after the start-up repair no journal file is left
// whose change the database does not hold; temporary files never pass for journal files.
#include "base/journal/journal_names.h"
#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "platform/data/wtransaction.h"

#include "journal_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace journaltest;

namespace {

constexpr int kRounds = 30;

std::string insertOf(long id)
{
    return "insert into T (ID, NAME) values (" + std::to_string(id) + ", 'row " + std::to_string(id) + "')";
}

// The child: a program run that starts as the real one does (repair, counter start) and then
// inserts numbered rows until it is killed, writing one byte to `commits` after each commit.
// Never returns.
[[noreturn]] void writeUntilKilled(const std::string& database, const std::string& sync, int commits)
{
    journal::SqlJournal journal(sync);
    journal.setEnabled(true);
    journal.recoverUnfinishedEntry(database);
    journal.InitializeTempFileName();
    WTransaction connection;
    connection.SetDatabaseFile(database);
    if (!connection.Connect())
        ::_exit(2);
    journal::WritePath writer(connection, journal, {});
    WQuery highest(&connection);
    if (!highest.Open("select coalesce(max(ID), 0) from T"))
        ::_exit(3);
    long id = static_cast<long>(highest.GetLong(1));
    const char committed = 1;
    for (int i = 0; i < 100000; ++i) {
        if (!writer.UpdateDB(insertOf(++id)))
            ::_exit(4);
        if (::write(commits, &committed, 1) != 1)
            ::_exit(5);
    }
    ::_exit(0);
}

// Statement of each well-formed journal file, by number; other names beginning with "SQL" are
// reported in strays.
std::map<std::uint64_t, std::string> journalFiles(const std::string& sync, std::vector<std::string>& strays)
{
    std::map<std::uint64_t, std::string> files;
    for (const std::string& name : namesIn(sync)) {
        if (const auto number = journal::journalNumberOf(name, "SQL"))
            files[*number] = readFile(sync + name);
        else if (name.rfind("SQL", 0) == 0 || name.rfind("sql", 0) == 0)
            strays.push_back(name);
    }
    return files;
}

TEST(WritePathCrashTest, EveryCommittedChangeAndOnlyThoseKeepTheirJournalFiles)
{
    TempDir dir;
    const std::string database = dir.path() + "local.DB";
    const std::string sync = dir.sub("Sync");
    runSql(database, "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT)");
    std::mt19937 random(std::random_device{}());
    // The kill comes after a chosen number of commits (none in every fifth round: a kill during
    // the start) and a few microseconds more, so that it lands anywhere in the next change. The
    // commits are counted, not timed: how fast the machine runs decides nothing here.
    std::uniform_int_distribution<int> commitsBeforeKill(1, 40);
    std::uniform_int_distribution<int> delayUs(0, 2000);
    int removedByRepair = 0;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        int commits[2];
        ASSERT_EQ(::pipe(commits), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(commits[0]);
            writeUntilKilled(database, sync, commits[1]);
        }
        ::close(commits[1]);
        const int wanted = round % 5 == 0 ? 0 : commitsBeforeKill(random);
        char byte = 0;
        int seen = 0;
        while (seen < wanted && ::read(commits[0], &byte, 1) == 1)
            ++seen;
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        ::close(commits[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own with " << WEXITSTATUS(status);
        ASSERT_EQ(seen, wanted) << "the child stopped committing";

        // Straight after the kill: every committed row has its journal file.
        std::vector<std::string> strays;
        auto files = journalFiles(sync, strays);
        EXPECT_TRUE(strays.empty()) << strays.front();
        std::set<std::string> journalled;
        for (const auto& [number, statement] : files)
            journalled.insert(statement);
        const auto committed = rows(database, "SELECT ID FROM T ORDER BY ID");
        for (const std::string& id : committed)
            EXPECT_TRUE(journalled.count(insertOf(std::stol(id)))) << "row " << id << " has no journal file";

        // The next start's repair leaves exactly the committed changes, in their commit order.
        const std::size_t before = files.size();
        journal::SqlJournal next(sync);
        ASSERT_TRUE(next.recoverUnfinishedEntry(database));
        files = journalFiles(sync, strays);
        removedByRepair += static_cast<int>(before - files.size());
        ASSERT_LE(before - files.size(), 1u) << "only the change in flight can lack its commit";
        ASSERT_EQ(files.size(), committed.size());
        std::size_t k = 0;
        for (const auto& [number, statement] : files)
            EXPECT_EQ(statement, insertOf(std::stol(committed[k++]))) << "file " << number;
        for (const std::string& name : namesIn(sync))
            EXPECT_NE(name.rfind(std::string(journal::kTemporaryEntryPrefix), 0), 0u) << name << " left behind";
    }
    EXPECT_GT(std::stoi(rows(database, "SELECT COUNT(*) FROM T").at(0)), 0);
    RecordProperty("journal files removed by the repair", removedByRepair);
}

TEST(SqlJournalRecoveryTest, KeepsACommittedNewestFileAndRemovesAnUncommittedOne)
{
    TempDir dir;
    const std::string database = dir.path() + "local.DB";
    const std::string sync = dir.sub("Sync");
    runSql(database, "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT)");
    journal::SqlJournal journal(sync);
    journal.setEnabled(true);
    WTransaction connection;
    connection.SetDatabaseFile(database);
    ASSERT_TRUE(connection.Connect());
    journal::WritePath writer(connection, journal, {});
    ASSERT_TRUE(writer.UpdateDB(insertOf(1)));
    ASSERT_TRUE(writer.UpdateDB(insertOf(2)));
    // The run that wrote has ended, as far as the installation's writers' lock tells.
    journal.releaseWriters();

    LogLines log;
    journal::SqlJournal repair(sync, "SQL", log.sink());
    ASSERT_TRUE(repair.recoverUnfinishedEntry(database));
    EXPECT_EQ(journalFolderEntries(sync), (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP"}));
    EXPECT_TRUE(log.all().empty());

    // What a process killed before its commit leaves: a newer file and a temporary one.
    writeFile(sync + "SQL00003.TMP", insertOf(3));
    writeFile(sync + ".journal-Ab12Cd", insertOf(4));
    ASSERT_TRUE(repair.recoverUnfinishedEntry(database));
    EXPECT_EQ(journalFolderEntries(sync), (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP"}));
    EXPECT_EQ(log.containing("removed the journal file of a change that was never committed: SQL00003.TMP").size(), 1u);
    EXPECT_EQ(log.containing(".journal-Ab12Cd").size(), 1u);

    // A database that cannot be read decides nothing: every file stays.
    writeFile(sync + "SQL00003.TMP", insertOf(3));
    EXPECT_FALSE(repair.recoverUnfinishedEntry(dir.path() + "missing.DB"));
    EXPECT_EQ(journalFolderEntries(sync).size(), 3u);
}

}  // namespace
